#pragma once
// What the operator script (and a test) queued for the next windows the editor opens: searches, then
// commands on the window's own controls, then the choice that closes it. Each window takes the next
// queued visit; a window with nothing queued is cancelled.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/Window.h"

namespace morvel {

class ScriptedPrompter;
namespace json {
class ObjectWriter;
}

/// What a `read` prints of a control beside its text, after the enabled state it is given: whether
/// it is shown and read-only, a check box's tick ("Chk_", "CheckBox" names), a radio group's chosen
/// position ("Rg_", "RadioGroup" names; its text is then the chosen caption), a list's entries.
void writeControlState(json::ObjectWriter& w, const std::string& name, const ControlState& state, bool enabled);
/// Whether a control of that name is a check box or a radio group.
bool isCheckBoxName(const std::string& name);
bool isRadioGroupName(const std::string& name);
/// The "columns" of a grid's read: each column's field, title and width.
struct GridColumnText {
    std::string field;
    std::string title;
    int width;
};
std::string columnsText(const std::vector<GridColumnText>& columns);
/// The columns of a record set shown as a grid: its fields, their captions, their sizes in characters.
std::vector<GridColumnText> recordSetColumns(const RecordSet& set);

/// One command run on a window's own controls: "type" (target, value), "button" or "click" (target),
/// "read" (target), "key" (target: the key), "title" (target: the field), "focus", "answer" (value:
/// queued for the next question the window asks).
struct WindowCommand {
    std::string verb;
    std::string target;
    std::string value;
};

/// How the window closes: cancelled, accepted as it stands ("OK"), or accepted on the row with this
/// key; with `several`, every listed row is marked first (multi-select).
struct WindowChoice {
    enum class Kind { Cancel, Accept, Rows } kind = Kind::Cancel;
    std::vector<WindowKey> keys;
    bool several = false;
};

struct WindowVisit {
    std::vector<WindowSearch> searches;
    std::vector<WindowCommand> commands;
    std::optional<WindowChoice> choice;
};

class WindowScript {
public:
    /// Answers the prompter's windows from this queue from now on.
    void attach(ScriptedPrompter& prompter);

    void queueSearch(const WindowSearch& search);
    void queueCommands(const std::vector<WindowCommand>& commands);
    /// Completes the visit being queued: the next choice belongs to a later window.
    void queueChoice(const WindowChoice& choice);
    bool empty() const { return visits_.empty(); }

    /// Runs the next visit on a window that has just opened: its searches, its commands, then its
    /// choice (cancel when none). Prints {"dialog":caption,"rows":n} once the searches ran.
    bool run(Window& window);

    /// Where output lines go (one JSON object each): the dialog line, reads, script notes.
    std::function<void(const std::string&)> out;

    /// One command a window runs on its own controls: its name, whether its argument is the value
    /// queued for the window's question (else the control it names), its handler, and its line of
    /// `--help` (an example and what it does).
    struct Verb {
        const char* name;
        bool takesValue;
        void (WindowScript::*run)(Window& window, const WindowCommand& command);
        const char* example;
        const char* help;
    };
    /// Every window command, in the order `--help` lists them.
    static const std::vector<Verb>& verbs();
    /// The window command of that name; null for none.
    static const Verb* findVerb(const std::string& name);

private:
    WindowVisit& building();
    void type(Window& window, const WindowCommand& command);
    void click(Window& window, const WindowCommand& command);
    void read(Window& window, const WindowCommand& command);
    void key(Window& window, const WindowCommand& command);
    void title(Window& window, const WindowCommand& command);
    void focus(Window& window, const WindowCommand& command);
    void answer(Window& window, const WindowCommand& command);
    void emit(const std::string& line) {
        if (out) out(line);
    }

    std::deque<WindowVisit> visits_;
    ScriptedPrompter* prompter_ = nullptr;
};

}  // namespace morvel
