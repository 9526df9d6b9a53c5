/*
 * Makes the editor for a grid cell, moves text between that editor and the model, and paints
 * figures and codes whole by shrinking their face. The view gets its editor from createEditor,
 * fills it through setEditorData and stores the text through setModelData, where the model lets
 * the field accept or refuse it. A key pressed in a cell of the bill's lines is offered to an open
 * menu first, then to the view's key handling, and last to Qt's own. Painting and the button
 * cell's line edit share fitFont, so a long code shrinks in both.
 */
#include "ui/grid/CellDelegate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "ui/Text.h"
#include "ui/grid/GridKeyMap.h"
#include "ui/grid/LineGridModel.h"
#include "ui/grid/LineGridView.h"

namespace morvel::ui {

// With a focus margin of 2 pixels, margin is 3 and a cell 60 wide leaves 60 - 6 - 1 = 53 for text.
// The view derives the frame allowance of its column widths from this function too, so a change
// here moves both.
int textRoom(const QWidget* view, int cellWidth) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return cellWidth - 2 * margin - 1;
}

bool isCodeColumn(const std::string& field) {
    return field == "TEMPPRODID" || field == "PROD_BARCODE" || field == "STOCK_ID";
}

// Steps down a pixel at a time: a text 70 wide at 12 pixels, 65 at 11 and 59 at 10 gets 10 for a
// width of 60. The loop stops at the smallest face even when the text is still too wide, so the
// result may not fit.
QFont fitFont(const QFont& font, const QString& text, int width) {
    QFont f = font;
    // A font set in points reports a pixel size of -1; the resolved size gives the loop something
    // to count down from.
    if (f.pixelSize() <= 0) f.setPixelSize(QFontInfo(font).pixelSize());
    while (f.pixelSize() > kSmallestFigurePixels && QFontMetrics(f).horizontalAdvance(text) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

namespace {
bool isFigure(FieldType t) { return t == FieldType::Number || t == FieldType::Integer; }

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
    // Fits from face_, the font the edit was made with, and not from the current one; otherwise a
    // text once shrunk would never grow back when characters are deleted.
    void fit() {
        const QMargins m = textMargins();
        const int room = contentsRect().width() - m.left() - m.right() - kLineEditTextMargins;
        const QFont fitted = fitFont(face_, text(), room);
        if (fitted != font()) setFont(fitted);
    }
    const QFont face_;
};
}  // namespace

ButtonCellEditor::ButtonCellEditor(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit = new WholeTextEdit(this);
    edit->setFrame(false);
    button = new QToolButton(this);
    button->setText(QStringLiteral("…"));
    // Without focus of its own the button leaves the cursor in the line edit when clicked, so the
    // click is not taken for leaving the cell.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(edit, 1);
    row->addWidget(button);
    setFocusProxy(edit);
}

QLineEdit* cellLineEdit(QWidget* cell) {
    // ButtonCellEditor has no Q_OBJECT, so qobject_cast cannot be used for it.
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

CellDelegate::CellDelegate(Editor& editor, LineGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), editor_(editor), model_(model) {}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QWidget* cell = makeEditor(parent, option, index);
    if (auto* view = qobject_cast<LineGridView*>(this->parent())) view->cellOpened(cell, index);
    return cell;
}

// A pick list wins over an edit button: a column with both gets the combo box and no button. A
// column with neither gets Qt's default editor.
QWidget* CellDelegate::makeEditor(QWidget* parent, const QStyleOptionViewItem& option,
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
    cell->edit->installEventFilter(const_cast<CellDelegate*>(this));
    const int fi = model_.fieldIndex(index.column());
    // Read-only blocks typing but not the button. The check on fi keeps fieldAt from being asked
    // for a field the record set does not have (-1).
    cell->edit->setReadOnly(col.readOnly || (fi >= 0 && model_.dataSet().fieldAt(fi).readOnly));
    const std::string handler = ctl::gridButton(col.field);
    // Decided once, as the cell opens: a handler registered later enables the button only when the
    // cell is opened again.
    cell->button->setEnabled(editor_.controls.changeHandler(handler) != nullptr);
    Editor* ed = &editor_;
    // The cell is the connection's context object, so the connection ends when the cell is
    // deleted.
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

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int fi = model_.fieldIndex(index.column());
    auto* view = qobject_cast<LineGridView*>(parent());
    if (fi < 0 || !view ||
        !(isFigure(model_.dataSet().fieldAt(fi).type()) || isCodeColumn(model_.column(index.column()).field))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A figure or a code is read whole: smaller when it does not fit, never with an ellipsis.
    QStyleOptionViewItem figure(option);
    // The base paint replaces this font if the model answers Qt::FontRole; LineGridModel::data
    // returns nothing for that role, and must go on doing so for the fitted face to show.
    figure.font = view->figureFont(index);
    figure.fontMetrics = QFontMetrics(figure.font);
    figure.textElideMode = Qt::ElideNone;
    QStyledItemDelegate::paint(painter, figure, index);
}

// Also called by the view after a refused commit, to put the field's kept value back in the open
// cell.
void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* cell = dynamic_cast<ButtonCellEditor*>(editor)) {
        cell->edit->setText(index.data(Qt::EditRole).toString());
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Sets the text itself rather than choosing an item, so a value that is not in the pick
        // list is shown too.
        combo->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* cell = dynamic_cast<ButtonCellEditor*>(editor)) {
        // The model's setData is not reached here, so its refusal flag keeps its old value; the
        // view's commitCell clears the flag beforehand for this case.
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

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
    // Releases go to the menu along with presses, so it sees whole keystrokes; the grid's own keys
    // below act on the press alone.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && model_.isBillLines() &&
        toOpenMenu(event))
        return true;
    if (event->type() == QEvent::KeyPress && model_.isBillLines()) {
        auto* cell = qobject_cast<QWidget*>(object);
        // The filter sits on the inner line edit, but the view commits and closes the whole button
        // cell, so the key is passed on with the outer widget.
        if (cell && dynamic_cast<ButtonCellEditor*>(cell->parentWidget())) cell = cell->parentWidget();
        auto* view = qobject_cast<LineGridView*>(parent());
        if (cell && view && view->cellKey(cell, static_cast<QKeyEvent*>(event))) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace morvel::ui
