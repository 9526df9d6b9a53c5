#include "ui/LineGrid.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "ui/Text.h"
#include "lines/LineState.h"
#include "views/GridKeys.h"
#include "views/history.h"
#include "views/messages.h"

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


bool LineGridModel::moveTo(int row) {
    if (!set_ || row < 0 || row >= rows_) return false;
    if (set_->recNo() == row + 1) return true;
    return editor_.run([&] { set_->setRecNo(row + 1); });
}

bool LineGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    refused_ = false;
    if (!set_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int fi = fieldIndex(index.column());
    const GridColumn& col = column(index.column());
    if (col.readOnly || set_->fieldAt(fi).readOnly) return false;
    const QString text = value.toString();
    if (index.row() < rows_ && qs(set_->valueAt(index.row(), fi).toText()) == text) return false;
    Field& field = set_->fieldAt(fi);
    refused_ = !editor_.run([&] {
        if (set_->recNo() != index.row() + 1) set_->setRecNo(index.row() + 1);
        if (!set_->isEditing()) set_->edit();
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

QString cellText(QWidget* cell) {
    if (auto* b = dynamic_cast<ButtonCellEditor*>(cell)) return b->edit->text();
    if (auto* c = qobject_cast<QComboBox*>(cell)) return c->currentText();
    if (auto* l = qobject_cast<QLineEdit*>(cell)) return l->text();
    return {};
}

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

/// A key that types a character (what the grid's stop-entry rule counts).
bool typesCharacter(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}
}  // namespace

GridButtonDelegate::GridButtonDelegate(Editor& editor, LineGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), editor_(editor), model_(model) {}

QWidget* GridButtonDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* cell = makeEditor(parent, option, index);
    if (auto* view = qobject_cast<LineGridView*>(this->parent())) view->cellOpened(cell);
    return cell;
}

QWidget* GridButtonDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const GridColumn& col = model_.column(index.column());
    if (!col.pickList.empty()) {
        // The column's own choices (the unit list of ITEM_UNIT); other text may still be typed.
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setFrame(false);
        for (const auto& item : col.pickList) combo->addItem(qs(item));
        return combo;
    }
    if (!col.editButton) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* cell = new ButtonCellEditor(parent);
    const int fi = model_.fieldIndex(index.column());
    cell->edit->setReadOnly(col.readOnly || (fi >= 0 && model_.dataSet().fieldAt(fi).readOnly));
    const std::string handler = ctl::gridButton(col.field);
    auto it = editor_.controls.onChange.find(handler);
    cell->button->setEnabled(it != editor_.controls.onChange.end() && it->second);
    Editor* ed = &editor_;
    QObject::connect(cell->button, &QToolButton::clicked, cell, [ed, handler, cell, this, index] {
        // The typed text goes in first, so the button's handler sees it.
        if (!cell->edit->isReadOnly()) setModelData(cell, const_cast<LineGridModel*>(&model_), index);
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
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridButtonDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* cell = dynamic_cast<ButtonCellEditor*>(editor)) {
        if (cell->edit->isReadOnly()) return;
        model->setData(index, cell->edit->text(), Qt::EditRole);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

namespace {
/// A key that reached the cell or the grid while one of the grid's menus is open belongs to the menu
/// (the code and unit menus are worked from the keyboard too).
bool toOpenMenu(QEvent* event) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return false;
    QCoreApplication::sendEvent(popup, event);
    return true;
}
}  // namespace

bool GridButtonDelegate::eventFilter(QObject* object, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && model_.isBillLines() &&
        toOpenMenu(event))
        return true;
    if (event->type() == QEvent::KeyPress && model_.isBillLines()) {
        auto* cell = qobject_cast<QWidget*>(object);
        auto* view = qobject_cast<LineGridView*>(parent());
        if (cell && view && view->cellKey(cell, static_cast<QKeyEvent*>(event))) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- LineGridView -----------------------------------------------------------------------------

LineGridView::LineGridView(Editor& editor, LineGridModel* model, QWidget* parent)
    : QTableView(parent), editor_(editor), model_(model) {
    setModel(model);
    setItemDelegate(new GridButtonDelegate(editor, *model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Tab moves the cursor between the grid's columns, not to the next control of the window.
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(model, &LineGridModel::currentRowChanged, this, &LineGridView::followRecordSet);
    connect(model, &QAbstractItemModel::modelReset, this, &LineGridView::syncColumns);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!billLines()) return;
        bool sorted = false;
        editor_.run([&] { sorted = views::sortByTitle(editor_, column); });
        if (sorted) model_->reload();
    });
    syncColumns();
}

void LineGridView::syncColumns() {
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        setColumnHidden(c, !col.visible);
        // A column without a width of its own is as wide as its title. A number column is at least as
        // wide as a five-figure amount, whatever width it is given, so that a price or a line's total
        // is read whole in this font.
        int fit = std::max(48, fontMetrics().horizontalAdvance(qs(col.title)) + 16);
        int width = col.width > 0 ? col.width : fit;
        if (const int fi = model_->fieldIndex(c); fi >= 0 && model_->dataSet().fieldAt(fi).type() == FieldType::Number)
            width = std::max(width, fontMetrics().horizontalAdvance(QStringLiteral("99,999.99")) + 10);
        if (columnWidth(c) != width) setColumnWidth(c, width);
    }
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, model_->columnCount() - 1));
}

void LineGridView::followRecordSet(int row) {
    following_ = true;
    if (row < 0) {
        setCurrentIndex({});
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : gridcol::TEMPPRODID;
        if (billLines()) col = views::gridState(editor_).column;
        setCurrentIndex(model_->index(row, col));
    }
    following_ = false;
}

void LineGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid() && billLines() && !following_) views::gridState(editor_).column = current.column();
    if (following_ || !current.isValid() || current.row() == previous.row()) return;
    if (!model_->moveTo(current.row())) {
        // Refused (a pending line did not pass): stay on the record set's row.
        QMetaObject::invokeMethod(this, [this] { model_->reload(); }, Qt::QueuedConnection);
    }
}

QWidget* LineGridView::openCell() const {
    return state() == QAbstractItemView::EditingState ? cell_.data() : nullptr;
}

bool LineGridView::commitCell(QWidget* cell) {
    commitData(cell);
    return !model_->lastRefused();
}

bool LineGridView::commitOpenCell() {
    QWidget* cell = openCell();
    return !cell || commitCell(cell);
}

void LineGridView::dropCell(QWidget* cell) { closeEditor(cell, QAbstractItemDelegate::RevertModelCache); }

void LineGridView::showCursor() {
    RecordSet& set = model_->dataSet();
    if (!set.active() || model_->rowCount() == 0) return;
    const int row = std::clamp(set.recNo() - 1, 0, model_->rowCount() - 1);
    int column = views::gridState(editor_).column;
    if (column < 0 || column >= model_->columnCount() || isColumnHidden(column)) column = gridcol::TEMPPRODID;
    const QModelIndex target = model_->index(row, column);
    following_ = true;
    setCurrentIndex(target);
    following_ = false;
    scrollTo(target);
    if (state() != QAbstractItemView::EditingState && (model_->flags(target) & Qt::ItemIsEditable)) edit(target);
}

void LineGridView::focusCell(const std::string& field) {
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (model_->column(c).field != field) continue;
        views::gridState(editor_).column = c;
        break;
    }
    setFocus(Qt::OtherFocusReason);
    showCursor();
}

void LineGridView::step(const std::function<void()>& action) {
    editor_.run(action);
    // A dialog the step opened (the picker) hands the focus back to nobody: the grid takes it.
    QWidget* f = QApplication::focusWidget();
    if (!f) window()->activateWindow();
    if (!f || (f != this && !isAncestorOf(f) && f->window() == window())) setFocus(Qt::OtherFocusReason);
    showCursor();
}

void LineGridView::stepLine(bool down) {
    step([this, down] {
        if (down) views::lineDown(editor_);
        else views::lineUp(editor_);
        views::refreshLineViews(editor_);
    });
}

void LineGridView::pressCellButton() {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return;
    const std::string handler = ctl::gridButton(model_->column(cur.column()).field);
    auto h = editor_.controls.onChange.find(handler);
    if (h == editor_.controls.onChange.end() || !h->second) return;
    if (QWidget* cell = openCell(); cell && !commitCell(cell)) return;
    editor_.run(h->second);
}

bool LineGridView::cellKey(QWidget* cell, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (isEnter(key) && mods == Qt::ControlModifier) {
        pressCellButton();
        return true;
    }
    if (isEnter(key) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        if (!commitCell(cell)) return true;  // refused: the operator stays in the cell
        closeEditor(cell, QAbstractItemDelegate::NoHint);
        if (isEnter(key)) step([this] { views::enterKey(editor_); });
        else if (key->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier)) step([this] { views::tabKey(editor_); });
        else step([this] { views::backTabKey(editor_); });
        return true;
    }
    switch (key->key()) {
    case Qt::Key_F4: {
        if (views::gridState(editor_).column != gridcol::TEMPPRODID) return false;
        // What was typed so far narrows the picker; it is not a code of its own yet.
        const std::string typed = ss(cellText(cell));
        dropCell(cell);
        step([this, typed] { views::pickForCodeCell(editor_, typed); });
        // A cancelled picker leaves the code cell as the operator left it: open, the typed text in it.
        if (views::gridState(editor_).column == gridcol::TEMPPRODID && !openCell() && currentIndex().isValid())
            edit(currentIndex());
        if (QWidget* again = openCell(); again && cellText(again).isEmpty() &&
                                         views::gridState(editor_).column == gridcol::TEMPPRODID) {
            QLineEdit* box = qobject_cast<QLineEdit*>(again);
            if (auto* b = dynamic_cast<ButtonCellEditor*>(again)) box = b->edit;
            if (box) box->setText(qs(typed));
        }
        return true;
    }
    case Qt::Key_Escape:
        dropCell(cell);
        step([this] { views::cancelLine(editor_); });
        setFocus();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (qobject_cast<QComboBox*>(cell)) return false;  // the unit list's own choices
        if (!commitCell(cell)) return true;
        closeEditor(cell, QAbstractItemDelegate::NoHint);
        stepLine(key->key() == Qt::Key_Down);
        return true;
    }
    default:
        break;
    }
    if (typesCharacter(key) && views::wrapsAfterKey(views::gridState(editor_).column, views::stopColumn(editor_))) {
        // Past the stop-entry column the character goes in, then the cursor goes to the line below.
        QPointer<QWidget> guard(cell);
        QMetaObject::invokeMethod(
            this,
            [this, guard] {
                if (guard && !commitCell(guard)) return;
                if (guard) closeEditor(guard, QAbstractItemDelegate::NoHint);
                step([this] { views::afterCharacterKey(editor_); });
            },
            Qt::QueuedConnection);
    }
    return false;
}

bool LineGridView::gridKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (isEnter(key) && mods == Qt::ControlModifier) {
        pressCellButton();
        return true;
    }
    if (isEnter(key)) {
        step([this] { views::enterKey(editor_); });
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Tab:
        step([this] { views::tabKey(editor_); });
        return true;
    case Qt::Key_Backtab:
        step([this] { views::backTabKey(editor_); });
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        stepLine(key->key() == Qt::Key_Down);
        return true;
    case Qt::Key_Insert:
        step([this] { views::insertLine(editor_); });
        return true;
    case Qt::Key_Delete:
        if (mods != Qt::ControlModifier) return false;
        step([this] { views::deleteLine(editor_, views::msg::DeleteRecordQuestion); });
        return true;
    case Qt::Key_Escape:
        step([this] { views::cancelLine(editor_); });
        return true;
    case Qt::Key_F4:
        if (views::gridState(editor_).column != gridcol::TEMPPRODID) return false;
        step([this] { editor_.key("F4"); });
        return true;
    default:
        break;
    }
    if (typesCharacter(key) && !(model_->flags(currentIndex()) & Qt::ItemIsEditable)) {
        // A read-only cell takes no character, but past the stop-entry column the key still wraps.
        if (views::wrapsAfterKey(views::gridState(editor_).column, views::stopColumn(editor_)))
            step([this] { views::afterCharacterKey(editor_); });
        return true;
    }
    return false;
}

void LineGridView::keyPressEvent(QKeyEvent* event) {
    if (billLines() && toOpenMenu(event)) return;
    if (billLines() && gridKey(event)) return;
    QTableView::keyPressEvent(event);
}

void LineGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!billLines()) return;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    if (openCell()) return;
    // Arriving in the grid: an empty bill being entered gets its first line, and the cursor goes to
    // the code cell when it is on the first two columns.
    RecordSet& set = model_->dataSet();
    if (editor_.CDS_SaleMaster.isEditing() && set.active() && set.isEmpty() && !set.isEditing())
        editor_.run([&] { set.append(); });
    views::GridState& g = views::gridState(editor_);
    if (g.column <= gridcol::TEMPPRODID) g.column = gridcol::TEMPPRODID;
    QMetaObject::invokeMethod(this, [this] { if (hasFocus() && !openCell()) showCursor(); }, Qt::QueuedConnection);
}

void LineGridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    if (!billLines()) return;
    // A click in a cell shows that line's history, and its product facts while the bill is entered.
    auto& line = lines::lineState(editor_);
    editor_.run([&] {
        views::refreshRecentSales(editor_);
        if (editor_.CDS_SaleMaster.isEditing() && line.productInfoRefresh) line.productInfoRefresh(editor_);
    });
}

}  // namespace morvel::ui
