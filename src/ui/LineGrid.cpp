#include "ui/LineGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "ui/Text.h"

namespace morvel::ui {

// ---- LineGridModel ----------------------------------------------------------------------------

LineGridModel::LineGridModel(Editor& editor, RecordSet& set, const std::vector<GridColumn>& columns,
                             std::function<bool()> editable, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor), set_(&set), columns_(&columns), editable_(std::move(editable)) {
    set_->addListener(this);
    rows_ = set_->active() ? set_->recordCount() : 0;
}

LineGridModel::~LineGridModel() { detach(); }

void LineGridModel::detach() {
    if (!set_) return;
    set_->removeListener(this);
    beginResetModel();
    set_ = nullptr;
    rows_ = 0;
    endResetModel();
}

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
        return qs(set_->valueAt(index.row(), fi).toText());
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

Qt::ItemFlags LineGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !set_) return f;
    const int fi = fieldIndex(index.column());
    if (fi >= 0 && !column(index.column()).readOnly && !set_->fieldAt(fi).calculated() &&
        !set_->fieldAt(fi).readOnly && editable_ && editable_())
        f |= Qt::ItemIsEditable;
    return f;
}

bool LineGridModel::moveTo(int row) {
    if (!set_ || row < 0 || row >= rows_) return false;
    if (set_->recNo() == row + 1) return true;
    return editor_.run([&] { set_->setRecNo(row + 1); });
}

bool LineGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!set_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int fi = fieldIndex(index.column());
    const QString text = value.toString();
    if (qs(set_->valueAt(index.row(), fi).toText()) == text) return false;
    Field& field = set_->fieldAt(fi);
    return editor_.run([&] {
        if (set_->recNo() != index.row() + 1) set_->setRecNo(index.row() + 1);
        if (!set_->isEditing()) set_->edit();
        field.set(text.isEmpty() ? Value() : Value(ss(text)));
    });
}

void LineGridModel::reload() {
    beginResetModel();
    rows_ = set_ && set_->active() ? set_->recordCount() : 0;
    endResetModel();
    lastCurrent_ = -2;  // make the view follow again
    const int cur = currentRow();
    lastCurrent_ = cur;
    emit currentRowChanged(cur);
}

int LineGridModel::currentRow() const {
    if (!set_ || !set_->active() || rows_ == 0) return -1;
    return set_->recNo() - 1;
}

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
    if (cur >= 0) emit QAbstractTableModel::dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

void LineGridModel::dataChanged(RecordSet&, Field* f) {
    syncRows();
    const int cur = currentRow();
    if (cur < 0 || !f) return;
    // RECID and other calculated columns may follow any field: repaint the whole row.
    emit QAbstractTableModel::dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

// ---- GridButtonDelegate -----------------------------------------------------------------------

namespace {
/// A cell editor with a "…" button beside the text.
class ButtonCellEditor : public QWidget {
public:
    explicit ButtonCellEditor(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(edit, 1);
        row->addWidget(button);
        setFocusProxy(edit);
    }
    QLineEdit* edit;
    QToolButton* button;
};
}  // namespace

GridButtonDelegate::GridButtonDelegate(Editor& editor, LineGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), editor_(editor), model_(model) {}

QWidget* GridButtonDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const GridColumn& col = model_.column(index.column());
    if (!col.editButton) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* cell = new ButtonCellEditor(parent);
    const std::string handler = ctl::gridButton(col.field);
    auto it = editor_.controls.onChange.find(handler);
    cell->button->setEnabled(it != editor_.controls.onChange.end() && it->second);
    Editor* ed = &editor_;
    QObject::connect(cell->button, &QToolButton::clicked, cell, [ed, handler, cell, this, index] {
        // The typed text goes in first, so the button's handler sees it.
        setModelData(cell, const_cast<LineGridModel*>(&model_), index);
        auto h = ed->controls.onChange.find(handler);
        if (h != ed->controls.onChange.end() && h->second) ed->run(h->second);
    });
    return cell;
}

void GridButtonDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* cell = dynamic_cast<ButtonCellEditor*>(editor)) {
        cell->edit->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridButtonDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* cell = dynamic_cast<ButtonCellEditor*>(editor)) {
        model->setData(index, cell->edit->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- LineGridView -----------------------------------------------------------------------------

LineGridView::LineGridView(Editor& editor, LineGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setModel(model);
    setItemDelegate(new GridButtonDelegate(editor, *model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(model, &LineGridModel::currentRowChanged, this, &LineGridView::followRecordSet);
    connect(model, &QAbstractItemModel::modelReset, this, &LineGridView::syncColumns);
    syncColumns();
}

void LineGridView::syncColumns() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        setColumnHidden(c, !col.visible);
        if (col.width > 0 && columnWidth(c) != col.width) setColumnWidth(c, col.width);
    }
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, model_->columnCount() - 1));
}

void LineGridView::followRecordSet(int row) {
    following_ = true;
    if (row < 0) {
        setCurrentIndex({});
    } else {
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(model_->index(row, col));
    }
    following_ = false;
}

void LineGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || current.row() == previous.row()) return;
    if (!model_->moveTo(current.row())) {
        // Refused (a pending line did not pass): stay on the record set's row.
        QMetaObject::invokeMethod(this, [this] { model_->reload(); }, Qt::QueuedConnection);
    }
}

}  // namespace morvel::ui
