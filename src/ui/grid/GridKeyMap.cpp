#include "ui/grid/GridKeyMap.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace morvel::ui {

namespace {
/// Which modifiers a row asks for: those under `mask` held exactly as in `held`.
struct Modifiers {
    Qt::KeyboardModifiers mask;
    Qt::KeyboardModifiers held;
    bool match(Qt::KeyboardModifiers mods) const { return (mods & mask) == held; }
};
constexpr Modifiers kAny{Qt::NoModifier, Qt::NoModifier};
constexpr Modifiers kCtrlOnly{Qt::KeyboardModifierMask, Qt::ControlModifier};
constexpr Modifiers kShiftHeld{Qt::ShiftModifier, Qt::ShiftModifier};

constexpr unsigned char kCell = static_cast<unsigned char>(KeyPlace::Cell);
constexpr unsigned char kGrid = static_cast<unsigned char>(KeyPlace::Grid);
constexpr unsigned char kBoth = kCell | kGrid;

struct GridKey {
    int key;  ///< Qt::Key_Return stands for every form of Enter
    Modifiers mods;
    GridAction action;
    unsigned char places;
};

/// The first row that matches a key is its action.
constexpr GridKey kGridKeys[] = {
    {Qt::Key_Return, kCtrlOnly, GridAction::PressCellButton, kBoth},
    {Qt::Key_Return, kAny, GridAction::Enter, kBoth},
    {Qt::Key_Tab, kShiftHeld, GridAction::BackTab, kCell},
    {Qt::Key_Tab, kAny, GridAction::Tab, kBoth},
    {Qt::Key_Backtab, kAny, GridAction::BackTab, kBoth},
    {Qt::Key_Up, kAny, GridAction::LineUp, kBoth},
    {Qt::Key_Down, kAny, GridAction::LineDown, kBoth},
    {Qt::Key_Insert, kAny, GridAction::InsertLine, kGrid},
    // Delete alone is the cell's own (the character under the cursor).
    {Qt::Key_Delete, kCtrlOnly, GridAction::DeleteLine, kBoth},
    {Qt::Key_Escape, kAny, GridAction::CancelLine, kBoth},
    {Qt::Key_F4, kAny, GridAction::PickProduct, kBoth},
};

/// Enter, also as a scanner's or a typing tool's line feed ends a code.
bool isEnter(const QKeyEvent* k) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return true;
    return k->text() == QLatin1String("\n") || k->text() == QLatin1String("\r");
}
}  // namespace

std::optional<GridAction> gridAction(const QKeyEvent* key, KeyPlace place) {
    const int code = isEnter(key) ? int(Qt::Key_Return) : key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    for (const GridKey& row : kGridKeys)
        if (row.key == code && (row.places & static_cast<unsigned char>(place)) && row.mods.match(mods))
            return row.action;
    return std::nullopt;
}

bool typesCharacter(const QKeyEvent* k) {
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

bool toOpenMenu(QEvent* event) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return false;
    QCoreApplication::sendEvent(popup, event);
    return true;
}

}  // namespace morvel::ui
