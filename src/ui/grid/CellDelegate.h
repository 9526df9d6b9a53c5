#pragma once
// The line grid's cells: the editor each column opens (a line edit, the column's own choices, or a
// line edit with a "…" button that runs the column's button handler), and how a cell draws a figure
// or a code: whole, in a smaller face when its column is too narrow, never cut.
#include <QFont>
#include <QStyledItemDelegate>
#include <QWidget>
#include <string>

class QLineEdit;
class QToolButton;

namespace morvel {
class Editor;

namespace ui {

class LineGridModel;

/// The smallest face a figure is drawn in when its column is too narrow for it at the grid's own.
constexpr int kSmallestFigurePixels = 7;
/// The margin a frameless line edit keeps on either side of its text, and the cursor at its end.
constexpr int kLineEditTextMargins = 2 * 2 + 1;

/// `font`, made smaller (down to a 7-pixel face) until `text` fits `width` pixels.
QFont fitFont(const QFont& font, const QString& text, int width);
/// Room for a cell's text: the cell less the margins the style draws text within.
int textRoom(const QWidget* view, int cellWidth);
/// Columns of codes (products, barcodes, warehouses): read whole as figures are, the longest code
/// the field holds included, since a code with its start or end cut off is another code.
bool isCodeColumn(const std::string& field);

/// A cell editor with a "…" button beside the text.
class ButtonCellEditor : public QWidget {
public:
    explicit ButtonCellEditor(QWidget* parent);
    QLineEdit* edit;
    QToolButton* button;
};

/// The line edit of a cell editor (its own, a button cell's or an editable list's); null if none.
QLineEdit* cellLineEdit(QWidget* cell);
QString cellText(QWidget* cell);
void selectCellText(QWidget* cell);

/// The grid's cell editors and the drawing of its figures. Made by the line grid's view, which it
/// tells of each cell editor it opens and hands the keys pressed in one.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(Editor& editor, LineGridModel& model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    /// The cell editor's keys: those of the grid's key map that apply in a cell are the line grid's.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Editor& editor_;
    LineGridModel& model_;
};

}  // namespace ui
}  // namespace morvel
