#pragma once
// The record toolbar of the bill header: its buttons with captions, shortcuts and the rights they
// check, their enabling by the header's state, the state line, the bill-copy button and the locking
// of the bill date and customer. The window shows what is registered here; the script presses it.
#include <functional>
#include <string>
#include <vector>

namespace morvel {
class Editor;

namespace toolbar {
// Button captions, left to right.
inline constexpr const char* New = "新增F5";
inline constexpr const char* Delete = "刪除F6";
inline constexpr const char* Edit = "修改F7";
inline constexpr const char* Save = "儲存F8";
inline constexpr const char* Cancel = "還原F9";
inline constexpr const char* Refresh = "更新";
inline constexpr const char* First = "首筆";
inline constexpr const char* Prior = "前筆";
inline constexpr const char* Next = "次筆";
inline constexpr const char* Last = "末筆";
inline constexpr const char* Search = "查詢F1";
inline constexpr const char* Print = "列印F2";
inline constexpr const char* Approve = "覆核";
inline constexpr const char* Close = "關閉";
/// The bill-copy button of the header panel; enabled only while browsing.
inline constexpr const char* CopyBill = "單據覆製";

/// One toolbar button: caption, shortcut ("" for none), the right it checks ("" for none) and its
/// name as a control.
struct Button {
    const char* caption;
    const char* shortcut;
    const char* right;
    const char* control;
};
/// The buttons in toolbar order.
const std::vector<Button>& buttons();

/// A button of the window by its name as a control ("Btn_New") and the caption of what it presses.
struct NamedButton {
    const char* control;
    const char* caption;
};
/// The toolbar's buttons, then the caption buttons of the header and the pages.
const std::vector<NamedButton>& namedButtons();
/// The caption pressed by the button of that name; null when no button has that name.
const char* buttonCaption(const std::string& control);
/// The name of the button that presses that caption; empty when no named button does.
std::string buttonName(const std::string& caption);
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
