#include "ui/LineGrid.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "platform/recordset/DisplayFormat.h"
#include "ui/Text.h"
#include "lines/LineState.h"
#include "views/GridKeys.h"
#include "views/history.h"
#include "views/messages.h"

namespace morvel::ui {

namespace {
/// The smallest face a figure is drawn in when its column is too narrow for it at the grid's own.
constexpr int kSmallestFigurePixels = 7;

/// Room for a cell's text: the cell less the margins the style draws text within.
int textRoom(const QWidget* view, int cellWidth) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return cellWidth - 2 * margin - 1;
}

bool isFigure(FieldType t) { return t == FieldType::Number || t == FieldType::Integer; }

/// Columns of codes (products, barcodes, warehouses): read whole as figures are, the longest code
/// the field holds included, since a code with its start or end cut off is another code.
bool isCodeColumn(const std::string& field) {
    return field == "TEMPPRODID" || field == "PROD_BARCODE" || field == "STOCK_ID";
}

/// The margin a frameless line edit keeps on either side of its text, and the cursor at its end.
constexpr int kLineEditTextMargins = 2 * 2 + 1;
}  // namespace

// ---- LineGridModel ----------------------------------------------------------------------------

LineGridModel::LineGridModel(Editor& editor, RecordSet& set, const std::vector<GridColumn>& columns,
                             std::function<bool()> editable, QObject* parent)
    : QAbstractTableModel(parent), editor_(editor), set_(&set), columns_(&columns), editable_(std::move(editable)) {
    // Paired with removeListener in detach(), which the destructor calls too, so the record set
    // keeps no pointer to a destroyed model.
    set_->addListener(this);
    rows_ = set_->active() ? set_->recordCount() : 0;
}

LineGridModel::~LineGridModel() { detach(); }

void LineGridModel::detach() {
    // A second call, such as the destructor's after an explicit detach, ends here.
    if (!set_) return;
    set_->removeListener(this);
    beginResetModel();
    set_ = nullptr;
    rows_ = 0;
    endResetModel();
}

// A detached model and a column out of range also give -1, so callers need just one test before
// fieldAt.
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
        // The value's plain text, not its display text: setData compares against this same form to
        // see whether a cell was changed.
        return qs(set_->valueAt(index.row(), fi).toText());
    case Qt::ForegroundRole:
        // A product sold to this customer for the first time is drawn red.
        if (isBillLines() && views::isFirstSaleLine(editor_, index.row())) return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole:
        // flags() uses the same lock test to withhold editing from these two columns when they
        // have no edit button.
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

// Compares addresses, so another record set with the same fields does not count, and a detached
// model answers false.
bool LineGridModel::isBillLines() const { return set_ == &editor_.CDS_SaleSub; }

Qt::ItemFlags LineGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // editable_ is asked on each call, so a change of mode takes effect without a reset. A model
    // given no such function is read-only.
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
    // Rows count from 0 and records from 1, so row 3 is record 4. When that record is already
    // current nothing moves, and a pending line stays pending.
    if (set_->recNo() == row + 1) return true;
    return editor_.run([&] { set_->setRecNo(row + 1); });
}

bool LineGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Cleared before the early returns, so that a call which writes nothing does not report an
    // older refusal.
    refused_ = false;
    if (!set_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // Not negative here, because flags() grants editing only to a column whose field was found.
    const int fi = fieldIndex(index.column());
    const GridColumn& col = column(index.column());
    // flags() lets a read-only column with an edit button open its cell, so the write itself has
    // to be stopped here.
    if (col.readOnly || set_->fieldAt(fi).readOnly) return false;
    const QString text = value.toString();
    // Leaving a cell with its text unchanged must not put the record set into edit mode. The
    // result is false, but refused_ stays false, so commitCell counts this as a success.
    if (index.row() < rows_ && qs(set_->valueAt(index.row(), fi).toText()) == text) return false;
    Field& field = set_->fieldAt(fi);
    refused_ = !editor_.run([&] {
        // The order matters: first the right record, since a move may post or cancel a pending
        // line, then edit mode, and only then the assignment.
        if (set_->recNo() != index.row() + 1) set_->setRecNo(index.row() + 1);
        if (!set_->isEditing()) set_->edit();
        // A cleared cell is stored as a default Value, not as a Value made from empty text.
        field.set(text.isEmpty() ? Value() : Value(ss(text)));
    });
    return !refused_;
}

void LineGridModel::reload() {
    beginResetModel();
    // rows_ is a cached count and changes between the begin and end calls, because Qt views must
    // be told before a model's row count changes.
    rows_ = set_ && set_->active() ? set_->recordCount() : 0;
    endResetModel();
    lastCurrent_ = -2;  // make the view follow again
    const int cur = currentRow();
    // Stored before the signal goes out, so that a syncRows call made while it is handled does not
    // announce the same row again.
    lastCurrent_ = cur;
    // Sent even when the row number is the same as before, because a model reset clears the view's
    // current index.
    emit currentRowChanged(cur);
}

int LineGridModel::currentRow() const {
    if (!set_ || !set_->active() || rows_ == 0) return -1;
    return set_->recNo() - 1;
}

void LineGridModel::syncRows() {
    const int now = set_ && set_->active() ? set_->recordCount() : 0;
    // A different count means a full reset; an equal one announces at most a new current row. With
    // 3 rows cached, a fourth record leads to reload(), while a move from record 1 to record 2
    // only emits currentRowChanged(1).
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
    // The row count is brought up to date first, since index() gives an invalid index for a row
    // beyond it.
    syncRows();
    const int cur = currentRow();
    // The signal is named with its class because this class's own dataChanged, the record set's
    // callback, hides it.
    if (cur >= 0) emit QAbstractTableModel::dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

void LineGridModel::dataChanged(RecordSet&, Field* f) {
    syncRows();
    const int cur = currentRow();
    // Without a field there is no single changed value to show, so the row check above is all that
    // is done.
    if (cur < 0 || !f) return;
    // RECID and other calculated columns may follow any field: repaint the whole row.
    emit QAbstractTableModel::dataChanged(index(cur, 0), index(cur, columnCount() - 1));
}

// ---- GridButtonDelegate -----------------------------------------------------------------------

namespace {
/// A cell's line edit that never scrolls part of its text out of sight: a text too wide for it is
/// drawn in a smaller face, as the cell shows it when the editor is closed.
class WholeTextEdit : public QLineEdit {
public:
    explicit WholeTextEdit(QWidget* parent) : QLineEdit(parent), face_(font()) {
        connect(this, &QLineEdit::textChanged, this, [this] { fit(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        const QMargins m = textMargins();
        const int room = contentsRect().width() - m.left() - m.right() - kLineEditTextMargins;
        const QFont fitted = fitFont(face_, text(), room);
        if (fitted != font()) setFont(fitted);
    }
    const QFont face_;
};

/// A cell editor with a "…" button beside the text.
class ButtonCellEditor : public QWidget {
public:
    explicit ButtonCellEditor(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        edit = new WholeTextEdit(this);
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

QLineEdit* cellLineEdit(QWidget* cell) {
    if (auto* b = dynamic_cast<ButtonCellEditor*>(cell)) return b->edit;
    if (auto* c = qobject_cast<QComboBox*>(cell)) return c->lineEdit();
    return qobject_cast<QLineEdit*>(cell);
}

QString cellText(QWidget* cell) {
    QLineEdit* edit = cellLineEdit(cell);
    return edit ? edit->text() : QString();
}

void selectCellText(QWidget* cell) {
    if (QLineEdit* edit = cellLineEdit(cell)) edit->selectAll();
}

/// Enter, also as a scanner's or a typing tool's line feed ends a code.
bool isEnter(const QKeyEvent* k) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return true;
    return k->text() == QLatin1String("\n") || k->text() == QLatin1String("\r");
}

/// A key that types a character.
bool typesCharacter(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Backspace carries a control character as its text and fails isPrint, while "5" or a space
    // passes.
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}
}  // namespace

GridButtonDelegate::GridButtonDelegate(Editor& editor, LineGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), editor_(editor), model_(model) {}

QWidget* GridButtonDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* cell = makeEditor(parent, option, index);
    if (auto* view = qobject_cast<LineGridView*>(this->parent())) view->cellOpened(cell, index);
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
    // The line edit inside takes the keys first (Ctrl+Delete would delete a word there).
    cell->edit->installEventFilter(const_cast<GridButtonDelegate*>(this));
    const int fi = model_.fieldIndex(index.column());
    cell->edit->setReadOnly(col.readOnly || (fi >= 0 && model_.dataSet().fieldAt(fi).readOnly));
    const std::string handler = ctl::gridButton(col.field);
    cell->button->setEnabled(editor_.controls.changeHandler(handler) != nullptr);
    Editor* ed = &editor_;
    QObject::connect(cell->button, &QToolButton::clicked, cell, [ed, handler, cell, this, index] {
        // The typed text goes in first, so the button's handler sees it; refused, the button does
        // nothing and the cell shows the field's value again, as Ctrl+Enter does.
        if (auto* view = qobject_cast<LineGridView*>(this->parent()); view && view->isOpenCell(cell)) {
            view->pressCellButton();
            return;
        }
        if (!cell->edit->isReadOnly()) setModelData(cell, const_cast<LineGridModel*>(&model_), index);
        ed->controls.run(*ed, handler);
    });
    return cell;
}

void GridButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int fi = model_.fieldIndex(index.column());
    auto* view = qobject_cast<LineGridView*>(parent());
    if (fi < 0 || !view ||
        !(isFigure(model_.dataSet().fieldAt(fi).type()) || isCodeColumn(model_.column(index.column()).field))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A figure or a code is read whole: smaller when it does not fit, never with an ellipsis.
    QStyleOptionViewItem figure(option);
    figure.font = view->figureFont(index);
    figure.fontMetrics = QFontMetrics(figure.font);
    figure.textElideMode = Qt::ElideNone;
    QStyledItemDelegate::paint(painter, figure, index);
}

void GridButtonDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* cell = dynamic_cast<ButtonCellEditor*>(editor)) {
        cell->edit->setText(index.data(Qt::EditRole).toString());
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Set as text rather than picked by index, because the field may hold a value that is not
        // among the choices.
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
    // Sent at once, and the key counts as used whether or not the menu wanted it; otherwise Up or
    // Enter would work the menu and move the grid's cursor as well.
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
        if (cell && dynamic_cast<ButtonCellEditor*>(cell->parentWidget())) cell = cell->parentWidget();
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
    if (billLines()) {
        QPointer<LineGridView> self(this);
        views::gridState(editor_).closeSourceList = [self] {
            if (!self) return;
            for (const QString& name : {qs(ctl::SourceId), QStringLiteral("CDS_SaleMaster.SOURCEID")})
                if (auto* box = self->window()->findChild<QComboBox*>(name)) box->hidePopup();
        };
    }
    connect(model, &LineGridModel::currentRowChanged, this, &LineGridView::followRecordSet);
    connect(model, &QAbstractItemModel::modelReset, this, &LineGridView::syncColumns);
    // Lines reloaded under an open cell (a bill cancelled or saved) take its editor away: the cursor
    // stays in the grid instead of going nowhere.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        QWidget* f = QApplication::focusWidget();
        keepFocus_ = f && (f == this || isAncestorOf(f));
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!keepFocus_) return;
        keepFocus_ = false;
        // The released cell editor still has the focus until it is deleted, and then nobody would.
        // Only kept: arriving in the grid (a first line, the code cell) is for the operator's moves.
        if (QApplication::focusWidget() != this) {
            keepingFocus_ = true;
            setFocus(Qt::OtherFocusReason);
            keepingFocus_ = false;
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!billLines()) return;
        bool sorted = false;
        editor_.run([&] { sorted = views::sortByTitle(editor_, column); });
        if (sorted) model_->reload();
    });
    syncColumns();
}

QFont fitFont(const QFont& font, const QString& text, int width) {
    QFont f = font;
    if (f.pixelSize() <= 0) f.setPixelSize(QFontInfo(font).pixelSize());
    while (f.pixelSize() > kSmallestFigurePixels && QFontMetrics(f).horizontalAdvance(text) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

QString LineGridView::widestFigure(int column) const {
    const int fi = model_->fieldIndex(column);
    if (fi < 0) return {};
    const Field& field = model_->dataSet().fieldAt(fi);
    if (field.type() != FieldType::Number) return {};
    // The largest amount a bill may hold (its sign included), in the column's own format, or with
    // the prices' decimals.
    constexpr double largest = -2147483647.0;
    if (!field.displayFormat.empty()) return qs(formatForDisplay(Value(largest), field.type(), field.displayFormat));
    const int decimals = std::clamp(editor_.settings.PRICE_DOT, 0, 3);
    return qs(formatNumber(largest)) + (decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('9')) : QString());
}

void LineGridView::syncColumns() {
    QFont smallest = font();
    smallest.setPixelSize(kSmallestFigurePixels);
    const QFontMetrics small(smallest);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        setColumnHidden(c, !col.visible);
        // A column without a width of its own is as wide as its title. A column of amounts is at least
        // as wide as a five-figure amount in the grid's face, and as the largest amount a bill may
        // hold in the smallest face, so that no figure is ever cut: one too wide is drawn smaller.
        int fit = std::max(48, fontMetrics().horizontalAdvance(qs(col.title)) + 16);
        int width = col.width > 0 ? col.width : fit;
        // Whole-number columns (the line number, pack counts) keep their widths and shrink instead.
        if (const int fi = model_->fieldIndex(c); fi >= 0 && model_->dataSet().fieldAt(fi).type() == FieldType::Number) {
            width = std::max(width, fontMetrics().horizontalAdvance(QStringLiteral("99,999.99")) + 10);
            const int widest = small.horizontalAdvance(widestFigure(c));
            while (widest > textRoom(this, width)) ++width;
        }
        // A code column fits the longest code its field holds in the grid's face, with the edit
        // button beside it; a wider code (of wide letters) is drawn smaller.
        if (const int fi = model_->fieldIndex(c); fi >= 0 && isCodeColumn(col.field)) {
            const QString longest(std::max(model_->dataSet().fieldAt(fi).size(), 1), QLatin1Char('0'));
            const int button = col.editButton ? editButtonWidth() : 0;
            width = std::max(width, fontMetrics().horizontalAdvance(longest) + kLineEditTextMargins + button +
                                        (width - textRoom(this, width)) + 2);
        }
        if (columnWidth(c) != width) setColumnWidth(c, width);
    }
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, model_->columnCount() - 1));
}

int LineGridView::editButtonWidth() const {
    if (buttonWidth_ < 0) {
        ButtonCellEditor probe(nullptr);
        probe.setFont(font());
        buttonWidth_ = probe.button->sizeHint().width();
    }
    return buttonWidth_;
}

QFont LineGridView::figureFont(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    return fitFont(font(), text, textRoom(this, columnWidth(index.column())));
}

void LineGridView::followRecordSet(int row) {
    // setCurrentIndex calls currentChanged before it returns; the flag keeps that call from moving
    // the record set again or overwriting the kept column.
    following_ = true;
    if (row < 0) {
        setCurrentIndex({});
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : gridcol::TEMPPRODID;
        // Over the bill's lines the kept column wins over the view's own, because the key steps
        // change it there without touching the view.
        if (billLines()) col = views::gridState(editor_).column;
        setCurrentIndex(model_->index(row, col));
    }
    following_ = false;
}

void LineGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Comes before the row test below, so that a move within one line is remembered too.
    if (current.isValid() && billLines() && !following_) views::gridState(editor_).column = current.column();
    if (following_ || !current.isValid() || current.row() == previous.row()) return;
    if (!model_->moveTo(current.row())) {
        // Refused (a pending line did not pass): stay on the record set's row.
        QMetaObject::invokeMethod(this, [this] { model_->reload(); }, Qt::QueuedConnection);
    }
}

QWidget* LineGridView::openCell() const {
    // The pointer alone is not enough: Qt deletes a closed editor some time later, so cell_ can
    // still be set when no cell is being edited.
    return state() == QAbstractItemView::EditingState ? cell_.data() : nullptr;
}

bool LineGridView::commitCell(QWidget* cell) {
    model_->forgetRefusal();
    commitData(cell);
    if (!model_->lastRefused()) return true;
    // The field kept its value: the cell shows it again, selected whole, so what the clerk types next
    // replaces it instead of being added to the refused text.
    if (cellIndex_.isValid()) itemDelegate()->setEditorData(cell, cellIndex_);
    selectCellText(cell);
    return false;
}

bool LineGridView::commitOpenCell() {
    QWidget* cell = openCell();
    // Having no open cell counts as success, since nothing is left unwritten.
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
    // A cell left open when the cursor went to the header (F12 coming back) takes the cursor again.
    if (state() == QAbstractItemView::EditingState) {
        if (QWidget* cell = openCell(); cell && hasFocus()) cell->setFocus(Qt::OtherFocusReason);
    } else if (model_->flags(target) & Qt::ItemIsEditable) {
        edit(target);
    }
}

void LineGridView::focusCell(const std::string& field) {
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (model_->column(c).field != field) continue;
        views::gridState(editor_).column = c;
        break;
    }
    // The column is stored before this call because focusInEvent reads it. An unknown field name
    // leaves the kept column as it was.
    setFocus(Qt::OtherFocusReason);
    showCursor();
}

void LineGridView::step(const std::function<void()>& action) {
    editor_.run(action);
    // A dialog the step opened (the picker) hands the focus back to nobody: the grid takes it.
    QWidget* f = QApplication::focusWidget();
    if (!f) window()->activateWindow();
    // The focus is taken back from nobody or from another control of this window. A widget in a
    // different window, such as a dialog still open, keeps it.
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
    const Handler* h = editor_.controls.changeHandler(handler);
    if (!h) return;
    if (QWidget* cell = openCell(); cell && !commitCell(cell)) return;
    editor_.run(*h);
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
    case Qt::Key_Delete:
        if (mods != Qt::ControlModifier) return false;
        // The line goes whatever was being typed in it; No to the question leaves the cell as it was.
        if (!editor_.prompter.question(views::msg::DeleteRecordQuestion)) return true;
        dropCell(cell);
        step([this] { views::removeLine(editor_); });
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
    // A read-only cell takes no character.
    if (typesCharacter(key) && !(model_->flags(currentIndex()) & Qt::ItemIsEditable)) return true;
    return false;
}

void LineGridView::keyPressEvent(QKeyEvent* event) {
    if (billLines() && toOpenMenu(event)) return;
    if (billLines() && gridKey(event)) return;
    QTableView::keyPressEvent(event);
}

void LineGridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!billLines() || keepingFocus_) return;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    if (openCell()) return;
    editor_.run([this] { views::enterGrid(editor_); });
    QMetaObject::invokeMethod(this, [this] { if (hasFocus() && !openCell()) showCursor(); }, Qt::QueuedConnection);
}

void LineGridView::mousePressEvent(QMouseEvent* event) {
    // The base class goes first: it moves the current row, and with it the record set, so the
    // refresh below works on the clicked line.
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
