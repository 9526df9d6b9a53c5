/*
 * Presents a record set to Qt's table views and turns its notifications into model signals.
 * setRecordSet() and setColumns() rebuild the shown columns inside a model reset; data() and
 * headerData() then look fields up through them. The row count is a cached copy, so that Qt hears
 * of new rows before rowCount() reports them. The record set is not owned: the model is registered
 * as its listener, so the set must outlive the model or be replaced by null first.
 */
#include "ui/RecordSetModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "ui/Text.h"

namespace morvel::ui {

RecordSetModel::RecordSetModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordSetModel::~RecordSetModel() {
    if (set_) set_->removeListener(this);
}

void RecordSetModel::setRecordSet(RecordSet* set) {
    // The same set again only needs a rebuild; the listener registration stays as it is.
    if (set == set_) {
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    beginResetModel();
    if (set_) set_->removeListener(this);
    set_ = set;
    if (set_) set_->addListener(this);
    rebuild();
    endResetModel();
}

void RecordSetModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    rebuild();
    endResetModel();
}

// Must run between beginResetModel() and endResetModel(). shown_ and fieldIndex_ stay parallel: if
// columns A, B, C are wanted and the set lacks B, shown_ holds A and C with the indexes of those
// two fields. columns_ keeps B, so a later set that has it shows it. An inactive set gives zero
// rows but keeps its columns.
void RecordSetModel::rebuild() {
    count_ = set_ && set_->active() ? set_->recordCount() : 0;
    shown_.clear();
    fieldIndex_.clear();
    if (!set_) return;
    if (columns_.empty()) {
        for (const auto& f : set_->fields()) {
            if (!f->visible) continue;
            shown_.push_back({f->name(), f->caption, 0});
            fieldIndex_.push_back(f->index());
        }
        return;
    }
    for (const auto& c : columns_) {
        const Field* f = set_->findField(c.field);
        if (!f) continue;
        shown_.push_back(c);
        fieldIndex_.push_back(f->index());
    }
}

int RecordSetModel::charsAt(int column) const {
    const Column& c = shown_[static_cast<size_t>(column)];
    if (c.chars > 0) return c.chars;
    const Field& f = set_->fields()[static_cast<size_t>(fieldIndex_[static_cast<size_t>(column)])].operator*();
    // A text field of size 2 gets 4 characters and one of size 60 gets 40; other types get 10.
    if (f.type() == FieldType::Text) return std::clamp(f.size(), 4, 40);
    return 10;
}

int RecordSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int RecordSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const {
    if (!set_ || !index.isValid() || index.row() >= count_) return {};
    const int fi = fieldIndex_[static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole: return qs(set_->displayTextAt(index.row(), fi));
        case Qt::TextAlignmentRole:
            if (set_->fields()[static_cast<size_t>(fi)]->type() != FieldType::Text)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (stripe.isValid() && index.row() % 2 == 1) return stripe;
            return {};
        default: return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row labels count from 1, like the set's recNo(); model rows count from 0.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= static_cast<int>(shown_.size())) return {};
    const Column& c = shown_[static_cast<size_t>(section)];
    if (!c.title.empty()) return qs(c.title);
    const Field& f = *set_->fields()[static_cast<size_t>(fieldIndex_[static_cast<size_t>(section)])];
    return qs(f.caption.empty() ? f.name() : f.caption);
}

bool RecordSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && set_ && set_->active() && !set_->allFetched();
}

void RecordSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int before = set_->recordCount();
    // The record set announces the new packet as a new layout; here it is only rows added.
    fetching_ = true;
    set_->fetchPacket();
    fetching_ = false;
    const int after = set_->recordCount();
    // Going from 100 to 150 records announces rows 100 to 149. count_ changes only between the
    // begin and end calls, as Qt requires. Inserting instead of resetting keeps the view's
    // selection and scroll position.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        count_ = after;
        endInsertRows();
    }
}

void RecordSetModel::dataChanged(RecordSet& set, Field*) {
    if (fetching_) return;
    // The whole current row is repainted, whichever field changed. A row that the cached count
    // does not cover yet is not announced as changed, but its number is still emitted.
    const int row = set.isEmpty() ? -1 : set.recNo() - 1;
    if (row >= 0 && row < rowCount())
        emit QAbstractTableModel::dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit currentRowChanged(row);
}

void RecordSetModel::layoutChanged(RecordSet&) {
    if (fetching_) return;
    beginResetModel();
    // Only the rows are counted again here; the columns stay as the last rebuild() left them.
    count_ = set_ && set_->active() ? set_->recordCount() : 0;
    endResetModel();
    if (set_) emit currentRowChanged(set_->isEmpty() ? -1 : set_->recNo() - 1);
}

void RecordSetModel::applyWidths(QTableView& view, int maxPixels) const {
    const QFontMetrics fm(view.font());
    const QFontMetrics hm(view.horizontalHeader()->font());
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < columnCount(); ++c) {
        const int title = hm.horizontalAdvance(headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16;
        const int body = charsAt(c) * digit + 12;
        // With digits 8 pixels wide, 10 characters need 92 pixels and a 40-pixel title needs 56,
        // so the column gets 92. Sixty characters would need 492 and are cut to the default cap of
        // 420.
        view.setColumnWidth(c, std::min(maxPixels, std::max(title, body)));
    }
}

}  // namespace morvel::ui
