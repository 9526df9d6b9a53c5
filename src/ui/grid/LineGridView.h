#pragma once
// The line grid's view. Over the bill's lines the keys are the line grid's (GridKeyMap.h says which
// key does what, views/GridKeys.h where the cursor goes): the view runs the step and then shows the
// record set's row in the column kept there.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <string>

#include "ui/grid/GridKeyMap.h"

namespace morvel {
class Editor;

namespace ui {

class LineGridModel;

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
    /// After a box that ended the line being entered (a refused code cancels it): the cursor to the
    /// code cell of the line being entered, as F12 takes it, so the next scan has a line to land in.
    /// A bill not being entered, or a line still open, only gets its cursor shown.
    void resumeEntry();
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
    bool billLines() const;
    /// Runs `action` pressed in the open cell editor `cell`, or on the grid when `cell` is null;
    /// false leaves the key to the cell editor or the table.
    bool runKey(GridAction action, QWidget* cell);
    /// Commits the open cell editor; false when its value was refused (the editor stays open).
    bool commitCell(QWidget* cell);
    /// Commits the open cell editor and closes it; false when refused (the operator stays in it).
    bool leaveCell(QWidget* cell);
    /// Closes the open cell editor without writing it.
    void dropCell(QWidget* cell);
    /// F4 in the code cell: the picker, narrowed by what was typed there.
    void pickForTypedCode(QWidget* cell);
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
    /// The cursor is being put where the record set is, or the lines reloaded: no move of the operator's.
    bool following_ = false;
    bool keepFocus_ = false;
    bool keepingFocus_ = false;
    mutable int buttonWidth_ = -1;
};

}  // namespace ui
}  // namespace morvel
