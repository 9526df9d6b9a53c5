#pragma once
// The line grid: a table model over a record set whose columns are the editor's grid columns
// (title, width, visibility, read-only, edit button), and the view that shows it. The current row of
// the view and of the record set move together; a cell edit assigns the field, so its validation runs.
// Over the bill's lines the keys are the line grid's (views/GridKeys.h): the view asks there where the
// cursor goes and then shows the record set's row in the column kept there.
#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "entry/Controls.h"
#include "platform/recordset/RecordSet.h"

namespace morvel {
class Editor;

namespace ui {

class LineGridModel : public QAbstractTableModel, public RecordSetListener {
    Q_OBJECT
public:
    /// `columns` is read at every reset; `editable` says whether cells may be edited now.
    LineGridModel(Editor& editor, RecordSet& set, const std::vector<GridColumn>& columns,
                  std::function<bool()> editable, QObject* parent = nullptr);
    ~LineGridModel() override;
    void detach();

    RecordSet& dataSet() const { return *set_; }
    const GridColumn& column(int c) const { return (*columns_)[static_cast<size_t>(c)]; }
    /// The field index behind a column; -1 when the record set has no such field.
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// Makes `row` the record set's current row (posting or cancelling a pending line first, as
    /// any move does); false when that was refused.
    bool moveTo(int row);
    /// Re-reads everything (columns and rows).
    void reload();
    /// Whether the last setData was refused by the field's validation.
    bool lastRefused() const { return refused_; }
    /// Before writing a cell editor that may not call setData at all (a read-only one).
    void forgetRefusal() { refused_ = false; }
    /// The model shows the bill's lines (the line grid's keys, colours and locks apply).
    bool isBillLines() const;

    void stateChanged(RecordSet&) override;
    void dataChanged(RecordSet&, Field* f) override;
    void layoutChanged(RecordSet&) override { reload(); }

signals:
    /// The record set's current row (0-based) changed; -1 when empty.
    void currentRowChanged(int row);

private:
    void syncRows();
    int currentRow() const;

    Editor& editor_;
    RecordSet* set_;
    const std::vector<GridColumn>* columns_;
    std::function<bool()> editable_;
    int rows_ = 0;
    int lastCurrent_ = -1;
    bool refused_ = false;
};

/// The cell editor of a column with an edit button: a line edit and a "…" button that runs the
/// editor's handler for that column's button.
class GridButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridButtonDelegate(Editor& editor, LineGridModel& model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    /// The cell editor's keys: Enter, Tab, F4, Esc, Up and Down are the line grid's.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Editor& editor_;
    LineGridModel& model_;
};

/// `font`, made smaller (down to a 7-pixel face) until `text` fits `width` pixels.
QFont fitFont(const QFont& font, const QString& text, int width);

class LineGridView : public QTableView {
    Q_OBJECT
public:
    LineGridView(Editor& editor, LineGridModel* model, QWidget* parent = nullptr);
    LineGridModel* gridModel() const { return model_; }
    /// Applies the columns' titles, widths and visibility.
    void syncColumns();
    /// The widest figure a column of amounts, quantities or prices may have to show: the largest
    /// amount a bill may hold, in the column's format; empty for other columns.
    QString widestFigure(int column) const;
    /// The face a number or code cell is drawn in: the grid's own, or smaller until its text fits.
    QFont figureFont(const QModelIndex& index) const;

    /// A key of the line grid pressed in the open cell editor `cell`; false leaves the key to it.
    bool cellKey(QWidget* cell, QKeyEvent* key);
    /// A key of the line grid pressed on the grid; false leaves it to the table's own handling.
    bool gridKey(QKeyEvent* key);
    /// Puts the cursor on the record set's current line in the column the grid's keys keep, with
    /// the cell editor open when the cell can be edited.
    void showCursor();
    /// The cursor to column `field` of the current line, the grid focused (the editor's request).
    void focusCell(const std::string& field);
    /// Writes what was typed in the open cell editor (a toolbar key while typing); false when refused.
    bool commitOpenCell();
    /// Runs the edit button of the cell editor's column (Ctrl+Enter).
    void pressCellButton();
    /// Whether `cell` is the cell editor open now.
    bool isOpenCell(const QWidget* cell) const { return cell && openCell() == cell; }
    /// The delegate made the cell editor now open.
    void cellOpened(QWidget* cell, const QModelIndex& index) {
        cell_ = cell;
        cellIndex_ = index;
    }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void followRecordSet(int row);
    bool billLines() const { return model_->isBillLines(); }
    /// Commits the open cell editor; false when its value was refused (the editor stays open).
    bool commitCell(QWidget* cell);
    /// Closes the open cell editor without writing it.
    void dropCell(QWidget* cell);
    /// Runs one of the grid's key steps and shows where it left the cursor.
    void step(const std::function<void()>& action);
    /// Up or Down: the line above or below, the line views following.
    void stepLine(bool down);
    QWidget* openCell() const;
    /// The width of the "…" button of a cell editor.
    int editButtonWidth() const;

    Editor& editor_;
    LineGridModel* model_;
    QPointer<QWidget> cell_;
    QPersistentModelIndex cellIndex_;
    bool following_ = false;
    bool keepFocus_ = false;
    bool keepingFocus_ = false;
    mutable int buttonWidth_ = -1;
};

}  // namespace ui
}  // namespace morvel
