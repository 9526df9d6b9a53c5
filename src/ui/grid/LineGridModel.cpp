/*
 * Presents a record set to Qt as a table and keeps the two in step. The model caches its row count
 * and last announced current row; the record set's notifications compare both with the set, then
 * reset the table or announce the move, and repaint the current row where needed. Moves and cell
 * edits go the other way through the editor's run, whose result tells whether they were refused.
 * Rows count from 0 and record numbers from 1, so each crossing adds or subtracts one.
 */
#include "ui/grid/LineGridModel.h"

#include <QColor>

#include "entry/Editor.h"
#include "ui/Text.h"
#include "views/GridKeys.h"

namespace morvel::ui {

// The set and the column list are kept by pointer: the columns must outlive the model, and the set
// must live until detach or the destructor.
LineGridModel::LineGridModel(Editor& editor, RecordSet& set, const std::vector<GridColumn>& columns,
                             std::function<bool()> editable, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor), set_(&set), columns_(&columns), editable_(std::move(editable)) {
    set_->addListener(this);
    rows_ = set_->active() ? set_->recordCount() : 0;
}

LineGridModel::~LineGridModel() { detach(); }

// Leaves an empty table that no longer listens. A second call, such as the destructor's, does
// nothing. dataSet() must not be used afterwards, since it dereferences set_.
void LineGridModel::detach() {
    if (!set_) return;
    set_->removeListener(this);
    beginResetModel();
    set_ = nullptr;
    rows_ = 0;
    endResetModel();
}

// Finds the field by name on each call, so grid columns need not follow the order of the record
// set's fields.
int LineGridModel::fieldIndex(int column) const {
    if (!set_ || column < 0 || column >= columnCount()) return -1;
    const Field* f = set_->findField(this->column(column).field);
    return f ? f->index() : -1;
}

int LineGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int LineGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_->size());
}

QVariant LineGridModel::data(const QModelIndex& index, int role) const {
    if (!set_ || !index.isValid() || index.row() >= rows_) return {};
    const int fi = fieldIndex(index.column());
    if (fi < 0) return {};
    switch (role) {
    case Qt::DisplayRole:
        return qs(set_->displayTextAt(index.row(), fi));
    case Qt::EditRole:
        // The plain value, not the formatted one; setData compares the typed text with this same
        // form to see whether anything changed.
        return qs(set_->valueAt(index.row(), fi).toText());
    case Qt::ForegroundRole:
        // A product sold to this customer for the first time is drawn red.
        if (isBillLines() && views::isFirstSaleLine(editor_, index.row())) return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole:
        if (isBillLines() && (index.column() == gridcol::BOX_PACKQTY || index.column() == gridcol::BOX_QTY) &&
            views::packColumnsLocked(editor_))
            return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole: {
        const FieldType t = set_->fieldAt(fi).type();
        if (t == FieldType::Number || t == FieldType::Integer)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant LineGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return qs(column(section).title);
    }
    return {};
}

// Compares addresses, so a detached model, whose set_ is null, is not the bill's lines.
bool LineGridModel::isBillLines() const { return set_ == &editor_.CDS_SaleSub; }

Qt::ItemFlags LineGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !set_ || !editable_ || !editable_()) return f;
    const int fi = fieldIndex(index.column());
    if (fi < 0) return f;
    const GridColumn& col = column(index.column());
    // A read-only column with an edit button still opens its (read-only) cell editor for the button.
    if (col.editButton && !set_->fieldAt(fi).calculated()) return f | Qt::ItemIsEditable;
    if (col.readOnly || set_->fieldAt(fi).calculated() || set_->fieldAt(fi).readOnly) return f;
    if (isBillLines() && (index.column() == gridcol::BOX_PACKQTY || index.column() == gridcol::BOX_QTY) &&
        views::packColumnsLocked(editor_))
        return f;
    return f | Qt::ItemIsEditable;
}

// Row 3 is record 4. When the set is already there nothing is run, so a pending line on that row
// stays pending.
bool LineGridModel::moveTo(int row) {
    if (!set_ || row < 0 || row >= rows_) return false;
    if (set_->recNo() == row + 1) return true;
    return editor_.run([&] { set_->setRecNo(row + 1); });
}

bool LineGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Cleared first, so that the early returns below (not editable, read-only, unchanged text)
    // answer false without counting as a refusal.
    refused_ = false;
    if (!set_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int fi = fieldIndex(index.column());
    const GridColumn& col = column(index.column());
    if (col.readOnly || set_->fieldAt(fi).readOnly) return false;
    const QString text = value.toString();
    // Leaving a cell without changing it must not put the record into edit state.
    if (index.row() < rows_ && qs(set_->valueAt(index.row(), fi).toText()) == text) return false;
    Field& field = set_->fieldAt(fi);
    refused_ = !editor_.run([&] {
        // The field belongs to the current record, so the move comes before edit() and the
        // assignment. Being inside the same run, a refused move counts as a refused edit.
        if (set_->recNo() != index.row() + 1) set_->setRecNo(index.row() + 1);
        if (!set_->isEditing()) set_->edit();
        // An emptied cell assigns a default Value, not an empty text.
        field.set(text.isEmpty() ? Value() : Value(ss(text)));
    });
    return !refused_;
}

void LineGridModel::reload() {
    beginResetModel();
    rows_ = set_ && set_->active() ? set_->recordCount() : 0;
    endResetModel();
    lastCurrent_ = -2;  // make the view follow again
    const int cur = currentRow();
    // Stored before the signal, so a notification arriving while the view follows finds no change
    // and does not announce the row again.
    lastCurrent_ = cur;
    emit currentRowChanged(cur);
}

int LineGridModel::currentRow() const {
    if (!set_ || !set_->active() || rows_ == 0) return -1;
    return set_->recNo() - 1;
}

// A changed count, say 3 rows to 4, needs a full reset, which also announces the current row. With
// the same count only a move of the current row is announced.
void LineGridModel::syncRows() {
    const int now = set_ && set_->active() ? set_->recordCount() : 0;
    if (now != rows_) {
        reload();
        return;
    }
    const int cur = currentRow();
    if (cur != lastCurrent_) {
        lastCurrent_ = cur;
        emit currentRowChanged(cur);
    }
}

void LineGridModel::stateChanged(RecordSet&) {
    syncRows();
    const int cur = currentRow();
    // The signal is named with its class because the listener's own dataChanged hides it here.
    if (cur >= 0) emit QAbstractTableModel::dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

void LineGridModel::dataChanged(RecordSet&, Field* f) {
    syncRows();
    const int cur = currentRow();
    // Without a field only the rows are synchronised and nothing is repainted.
    if (cur < 0 || !f) return;
    // RECID and other calculated columns may follow any field: repaint the whole row.
    emit QAbstractTableModel::dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

}  // namespace morvel::ui
