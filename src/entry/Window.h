#pragma once
// A window the editor opens over its own (lookup dialog, product picker, choosers, the trade-history
// and write-back windows), as logic without Qt: a caption, named controls, buttons by caption,
// optionally a list of rows with key columns, a search, single or multi selection, accept and cancel.
// The prompter shows it: the Qt prompter opens the matching Qt dialog, the scripted prompter runs
// what the script queued for it. So every window runs and is tested without a screen.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "entry/Controls.h"
#include "platform/Value.h"
#include "platform/recordset/RecordSet.h"

namespace morvel {

class Prompter;

/// One search a window with rows runs: a column by name with a match mode (0 exact, 1 prefix,
/// 2 contains), or a query the operator typed (`sql` not empty).
struct WindowSearch {
    std::string column;
    int mode = 2;
    std::string text;
    std::string sql;
};

/// A row's key: column and value pairs. A single pair with an empty column name means the window's
/// first key column.
using WindowKey = std::vector<std::pair<std::string, Value>>;

/// Which Qt dialog shows a window. Generic: its controls as boxes, its rows as a grid, its buttons,
/// OK and Cancel.
enum class WindowKind { Generic, Lookup, Picker, History, Price };

class Window {
public:
    explicit Window(std::string caption, WindowKind kind = WindowKind::Generic);
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& caption() const { return caption_; }
    WindowKind kind() const { return kind_; }

    /// Boxes, labels, lists and drop-downs by name; their onChange/onExit handlers are the window's.
    Controls controls;
    /// Buttons by caption (or by name when a button has no caption).
    std::map<std::string, Action> buttons;
    /// Keys the window handles wherever its focus is ("F3", "Escape", "Enter"), by key name.
    std::map<std::string, std::function<void()>> keys;
    /// Keys a control handles while it has the focus (Delete in a list), by control, then key name.
    std::map<std::string, std::map<std::string, std::function<void()>>> controlKeys;

    // Rows.
    /// The rows shown now, or null for a window without rows.
    virtual RecordSet* rows() { return nullptr; }
    /// Name of the row grid as a control (`read` prints its rows).
    std::string gridName = "Grid_Rows";
    /// The columns that identify a row (the script's `choose`).
    std::vector<std::string> keyColumns;
    /// Several rows may be marked; accepting hands them all back.
    bool multiSelect = false;
    /// Run by the window when it switched to other rows (a search result, a reset): views rebind.
    std::function<void()> rowsChanged;

    /// A second grid beneath the rows (the lines of the current row), or null.
    virtual RecordSet* detailRows() { return nullptr; }
    std::string detailGridName = "Grid_Detail";
    /// Work the window does by itself while it is open (a progress window's next step); true
    /// while more is left. The view calls it whenever it is idle; the script runs it to the end.
    virtual bool idle() { return false; }

    /// Runs a search; false when this window has none.
    virtual bool search(const WindowSearch& s);
    /// A click on the title of the row grid's column showing `field`; a window whose grid does not
    /// sort by its titles does nothing.
    virtual void titleClicked(const std::string& field) { (void)field; }
    /// Moves to the first row whose key matches (fetching further packets as needed); false when
    /// none does (the current row stays).
    bool locate(const WindowKey& key);
    /// Marks the current row (multi-select: the grid's marking, the picker's collecting).
    virtual void mark();
    /// Replaces the marking (the grid's selection changed); rows as 0-based positions in rows().
    void setMarked(const std::vector<int>& rowPositions);
    /// Marked rows, as positions in rows() now, in marking order.
    std::vector<int> marked() const;
    void clearMarks() { marked_.clear(); }

    // Operator actions on named controls, as the operator would do them.
    /// Types a text into a control and leaves it: the control takes the focus, then its onChange
    /// and its onExit handler run.
    void type(const std::string& name, const std::string& text);
    /// Clicks a button by caption, a control whose onChange handler is its click, or any other
    /// named control (it takes the focus); false when the window has nothing of that name.
    bool click(const std::string& name);
    /// Presses a key where the focus is: the focused control's own key first, else the window's;
    /// false when neither handles a key of that name.
    bool key(const std::string& name);
    /// The window wants the operator's cursor in a control (by name, or gridName); views follow.
    void focus(const std::string& name) {
        focusTarget = name;
        if (onFocus) onFocus(name);
    }
    std::string focusTarget;
    std::function<void(const std::string&)> onFocus;

    // Work while open (a progress window).
    /// Whether the window works while it is open: the view then calls step() until it returns false
    /// and accepts the window; a cancel ends the work between two steps.
    virtual bool working() const { return false; }
    /// One step of the work; false when nothing is left.
    virtual bool step() { return false; }

    // Opening and closing.
    /// Shows the window through the prompter until it closes; true when the operator accepted.
    bool execute(Prompter& prompter);
    /// Accepts (the OK button, Enter in the grid): the window closes unless acceptance is refused.
    void accept();
    /// Cancels (the cancel button, Esc, closing the window in any other way).
    void cancel();
    bool accepted() const { return accepted_; }
    bool isOpen() const { return open_; }
    /// Set by the view: closes it (after accept or cancel).
    std::function<void()> closeView;

    /// Runs one operator action in the window: the silent Abort ends it quietly, another error is
    /// shown through the prompter once. False when it ended early.
    bool run(const std::function<void()>& action);
    Prompter* prompter() const { return prompter_; }

protected:
    /// Before the window shows (reading remembered choices).
    virtual void opening() {}
    /// After it closed, whatever the result (writing remembered choices).
    virtual void closing() {}
    /// The last word on an accept; false keeps the window open.
    virtual bool accepting() { return true; }

private:
    void finish(bool accepted);

    std::string caption_;
    WindowKind kind_;
    std::vector<Bookmark> marked_;
    Prompter* prompter_ = nullptr;
    bool open_ = false;
    bool accepted_ = false;
};

}  // namespace morvel
