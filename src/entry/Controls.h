#pragma once
// What the window shows besides the record sets: the state of every named control, every button and
// menu item, the line grid's columns. The Editor changes these; the Qt window mirrors them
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

/// A button or menu item: what it does and whether it can be pressed. The editor keeps its own by
/// identifier (ActionId), a window its buttons by caption.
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

using Handler = std::function<void()>;
using Handlers = std::map<std::string, Handler>;

/// The handler `handlers` holds for `name`, or null when it holds none (or an empty one).
const Handler* handlerFor(const Handlers& handlers, const std::string& name);

/// The named controls of a window. Each is declared once, where its window creates it; any other
/// use of a name that was never declared is a programming error and throws, naming it.
class Controls {
public:
    /// Creates the control `name`; throws when it exists already.
    ControlState& declare(const std::string& name);
    /// The control `name`; throws std::out_of_range naming it when no such control was declared.
    ControlState& at(const std::string& name);
    const ControlState& at(const std::string& name) const;
    bool has(const std::string& name) const { return controls_.count(name) != 0; }
    /// A declared control, or a name known only by its handlers (a button).
    bool knows(const std::string& name) const { return has(name) || onChange.count(name) || onExit.count(name); }
    const std::map<std::string, ControlState>& all() const { return controls_; }
    /// Handler run when the operator leaves a control after typing (exit event).
    Handlers onExit;
    /// Handler run when a control's value is changed by the operator (click on a radio item, box).
    Handlers onChange;
    const Handler* changeHandler(const std::string& name) const { return handlerFor(onChange, name); }
    const Handler* exitHandler(const std::string& name) const { return handlerFor(onExit, name); }
    /// Runs the onChange handler of `name`, if there is one, through `owner.run` (the editor's or the
    /// window's, which shows an error once); false only when a handler ran and ended early.
    template <class Owner>
    bool run(Owner& owner, const std::string& name) const {
        const Handler* h = changeHandler(name);
        return !h || owner.run(*h);
    }
    /// The same for the onExit handler of `name`.
    template <class Owner>
    bool runExit(Owner& owner, const std::string& name) const {
        const Handler* h = exitHandler(name);
        return !h || owner.run(*h);
    }
    /// Observers of any change (the window repaints).
    std::function<void(const std::string& name)> changed;
    void notify(const std::string& name) {
        if (changed) changed(name);
    }

private:
    std::map<std::string, ControlState> controls_;
};

}  // namespace morvel
