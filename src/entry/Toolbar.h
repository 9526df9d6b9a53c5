#pragma once
// The record toolbar of the bill header: its buttons with captions, shortcuts and the rights they
// check, their enabling by the header's state, the state line, the bill-copy button and the locking
// of the bill date and customer. The window shows what is registered here; the script presses it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/ActionIds.h"

namespace morvel {
class Editor;

namespace toolbar {
// Button captions, left to right, by the names the folders use for them as texts.
inline constexpr const char* New = actionCaption(ActionId::New);
inline constexpr const char* Delete = actionCaption(ActionId::Delete);
inline constexpr const char* Edit = actionCaption(ActionId::Edit);
inline constexpr const char* Save = actionCaption(ActionId::Save);
inline constexpr const char* Cancel = actionCaption(ActionId::Cancel);
inline constexpr const char* Refresh = actionCaption(ActionId::Refresh);
inline constexpr const char* First = actionCaption(ActionId::First);
inline constexpr const char* Prior = actionCaption(ActionId::Prior);
inline constexpr const char* Next = actionCaption(ActionId::Next);
inline constexpr const char* Last = actionCaption(ActionId::Last);
inline constexpr const char* Search = actionCaption(ActionId::Search);
inline constexpr const char* Print = actionCaption(ActionId::Print);
inline constexpr const char* Approve = actionCaption(ActionId::Approve);
inline constexpr const char* Close = actionCaption(ActionId::Close);
/// The bill-copy button of the header panel; enabled only while browsing.
inline constexpr const char* CopyBill = actionCaption(ActionId::CopyBill);

/// One toolbar button: what it presses, its shortcut ("" for none), the right it checks ("" for
/// none) and its name as a control.
struct Button {
    ActionId action;
    const char* shortcut;
    const char* right;
    const char* control;
};
/// The buttons in toolbar order.
const std::vector<Button>& buttons();

/// A button of the window by its name as a control ("Btn_New") and the action it presses.
struct NamedButton {
    const char* control;
    ActionId action;
    const char* caption() const { return actionCaption(action); }
};
/// The toolbar's buttons, then the caption buttons of the header and the pages.
const std::vector<NamedButton>& namedButtons();
/// The action pressed by the button of that name; none when no button has that name.
std::optional<ActionId> buttonAction(const std::string& control);
/// The name of the button that presses that action; empty when no named button does.
std::string buttonName(ActionId action);
}  // namespace toolbar

/// What the toolbar's buttons finally do, after their permission gate. The bill folder sets the
/// five bill steps (unset, they are the plain record-set steps); each folder that builds search,
/// print, approve or bill copy sets its function here, and a button whose function is unset stays
/// disabled (its shortcut still runs the permission gate). The window sets closeWindow.
struct ToolbarHooks {
    std::function<void()> newBill;
    std::function<void()> editBill;
    std::function<void()> saveBill;
    std::function<void()> cancelBill;
    std::function<void()> deleteBill;
    std::function<void()> search;
    std::function<void()> print;
    std::function<void()> approve;
    std::function<void()> copyBill;
    std::function<void()> closeWindow;
};

/// Registers the toolbar actions and follows the header record set's state (state line, enabling,
/// bill date and customer locking).
void installToolbar(Editor& editor);
/// Re-applies enabling, state line and locking from the header's current state and position.
void updateToolbar(Editor& editor);

}  // namespace morvel
