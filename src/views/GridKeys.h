#pragma once
// The line grid's keys and commands without the grid: where Enter, Tab and the stop-entry column send
// the cursor, new, deleted and cancelled lines, the product searches that fill lines, the package
// columns' lock and the title sort. The Qt grid asks these and then shows the record set's row and the
// column kept here; the operator script presses the same keys through Editor::key.
#include <functional>
#include <string>
#include <vector>

#include "entry/ControlNames.h"
#include "entry/Controls.h"
#include "entry/GridColumns.h"

namespace morvel {
class Editor;
}

namespace morvel::views {

struct GridState {
    /// The grid's current column; the window keeps it in step with the cursor.
    int column = gridcol::TEMPPRODID;
    /// Opens one of the window's menus (the code and the unit menu) where the mouse is; empty headless.
    std::function<void(Menu menu)> popupMenu;
    /// "歷史商品": the product's trade history, installed by the history window's folder.
    std::function<void(Editor&)> productHistory;
    /// Closes the drop-down list of the source-document box "訂購單號" where the window shows one;
    /// empty headless, where no list drops down.
    std::function<void()> closeSourceList;
};

GridState& gridState(Editor& editor);

/// The next visible column after `column`, read-only ones included; -1 past the last.
int nextVisibleColumn(const std::vector<GridColumn>& columns, int column);
/// The previous visible column before `column`; -1 before the first.
int priorVisibleColumn(const std::vector<GridColumn>& columns, int column);
/// Whether Enter in `column` sends the cursor to the next line's code: it is the stop-entry column or
/// one right of it. Other keys there edit the cell as anywhere else.
bool enterWraps(int column, int stopColumn);
/// The stop-entry column chosen on the page "介面設定".
int stopColumn(Editor& editor);

/// Down: the next line, or a new line below the last one (not when the last one is a new line
/// nobody has typed into yet); a new line takes the cursor to its code cell.
void lineDown(Editor& editor);
/// Up: the line above.
void lineUp(Editor& editor);
/// Enter: Tab to the next visible column; from the stop-entry column or any column right of it, to
/// the line below and there to the code column.
void enterKey(Editor& editor);
/// Tab: the next visible column, from the last one the line below's code column.
void tabKey(Editor& editor);
/// Shift+Tab: the previous visible column, stopping at the first.
void backTabKey(Editor& editor);
/// F12: the code cell of the line being entered: the last line when its code is still empty, else a
/// new line at the end. Only while a bill is entered or edited.
void toEntryLine(Editor& editor);
/// The cursor arrives in the grid (a click, Tab from the header, a script's click): a bill being
/// entered with no lines gets its first line, the cursor goes to the code cell when it is on the
/// first two columns, and the source-document list closes.
void enterGrid(Editor& editor);
/// The history and product information of the line now current (cell click, Up, Down).
void refreshLineViews(Editor& editor);

/// Insert / "新增明細": a new line at the current position.
void insertLine(Editor& editor);
/// "刪除明細" (asks its question) and Ctrl+Delete (asks the grid's own); No leaves the line.
void deleteLine(Editor& editor, const char* question);
/// The current line goes without a question (a new line is cancelled, a stored one deleted).
void removeLine(Editor& editor);
/// Esc / "取消編輯": the current line's changes are dropped.
void cancelLine(Editor& editor);

/// F4 in the code cell: the product picker over the merchandise whose code begins with `typed`;
/// collected codes become new lines, else the current line takes the picked code.
void pickForCodeCell(Editor& editor, const std::string& typed);
/// "單品查詢": the picker over all merchandise; each line is stored as it is made.
void singleProductSearch(Editor& editor);
/// "包裝查詢": a sale package's barcode becomes the current line's code.
void packageSearch(Editor& editor);
/// The edit button of BOX_PACKQTY: the packages of the line's product; only on a line of PACK_QTY 1.
void packSizePick(Editor& editor);

/// Columns BOX_PACKQTY and BOX_QTY are locked (read-only, red) on the current line: PACK_QTY is not 1.
bool packColumnsLocked(Editor& editor);
/// A line whose FR_SYN is "*" is drawn red.
bool isFirstSaleLine(Editor& editor, int row);
/// Title click on `column`: lines sorted by it (RECID by entry time); nothing while "TitleLock".
/// False when nothing was sorted.
bool sortByTitle(Editor& editor, int column);

/// Registers the grid's keys, menu items and edit buttons on the editor.
void installGrid(Editor& editor);

}  // namespace morvel::views
