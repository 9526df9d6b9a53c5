#pragma once
// What the window shows besides the record sets: the state of every named control, every button and
// menu item by caption, the line grid's columns. The Editor changes these; the Qt window mirrors them
// and forwards the operator's input back. So everything the window does runs without the window.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace morvel {

/// A control not bound to a field (or the view state of one that is): typed date box, check boxes,
/// radio groups, drop-downs, memo, labels.
struct ControlState {
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    bool checked = false;
    int index = -1;                  // radio group / drop-down selection
    std::vector<std::string> items;  // drop-down and list entries
    /// Takes typed text; a list selects the item of that text, or else the item at the position
    /// typed (-1 for none).
    void type(const std::string& typed);
};

/// A button or menu item: its caption is its name.
struct Action {
    std::function<void()> run;
    bool enabled = true;
    bool visible = true;
    std::string shortcut;  // "F5", "Ctrl+P"
};

/// One line-grid column.
struct GridColumn {
    std::string field;  // field of CDS_SaleSub
    std::string title;
    int width = 80;     // pixels; 0: wide enough for the title
    bool visible = true;
    bool readOnly = false;
    bool editButton = false;  // an ellipsis button in the cell
    std::vector<std::string> pickList;  // drop-down choices of the cell, when not empty
};

class Controls {
public:
    ControlState& operator[](const std::string& name) { return controls_[name]; }
    bool has(const std::string& name) const { return controls_.count(name) != 0; }
    const std::map<std::string, ControlState>& all() const { return controls_; }
    /// Handler run when the operator leaves a control after typing (exit event).
    std::map<std::string, std::function<void()>> onExit;
    /// Handler run when a control's value is changed by the operator (click on a radio item, box).
    std::map<std::string, std::function<void()>> onChange;
    /// Observers of any change (the window repaints).
    std::function<void(const std::string& name)> changed;
    void notify(const std::string& name) {
        if (changed) changed(name);
    }

private:
    std::map<std::string, ControlState> controls_;
};

}  // namespace morvel
