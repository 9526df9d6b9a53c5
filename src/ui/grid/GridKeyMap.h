#pragma once
// The line grid's keys: one table from a key and its modifiers to what it does in the grid, each row
// saying whether it applies in an open cell editor, on the grid, or in both. The view runs the
// action (views/GridKeys.h decides where the cursor goes); a key no row takes is left to the cell
// editor or to the table's own handling.
#include <optional>

class QEvent;
class QKeyEvent;

namespace morvel::ui {

/// What a key of the line grid does.
enum class GridAction {
    PressCellButton,  ///< runs the edit button of the cursor's column
    Enter,
    Tab,
    BackTab,
    LineUp,
    LineDown,
    InsertLine,
    DeleteLine,
    CancelLine,
    PickProduct,  ///< the product picker, from the code cell only
};

/// Where a key is pressed: in the open cell editor or on the grid itself.
enum class KeyPlace : unsigned char { Cell = 1, Grid = 2 };

/// The action `key` has at `place`; none when the key is not one of the grid's there.
std::optional<GridAction> gridAction(const QKeyEvent* key, KeyPlace place);

/// A key that types a character.
bool typesCharacter(const QKeyEvent* key);

/// A key that reached the cell or the grid while one of the grid's menus is open belongs to the menu
/// (the code and unit menus are worked from the keyboard too): sends it there; false when none is open.
bool toOpenMenu(QEvent* event);

}  // namespace morvel::ui
