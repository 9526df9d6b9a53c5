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

/// One command run on a window's own controls: "type" (target, value), "button" or "click" (target),
/// "read" (target), "answer" (value: queued for the next question the window asks).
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
    /// queued for the window's question (else the control it names), and its handler.
    struct Verb {
        const char* name;
        bool takesValue;
        void (WindowScript::*run)(Window& window, const WindowCommand& command);
    };
    /// The window command of that name; null for none.
    static const Verb* findVerb(const std::string& name);

private:
    WindowVisit& building();
    void type(Window& window, const WindowCommand& command);
    void click(Window& window, const WindowCommand& command);
    void read(Window& window, const WindowCommand& command);
    void answer(Window& window, const WindowCommand& command);
    void emit(const std::string& line) {
        if (out) out(line);
    }

    std::deque<WindowVisit> visits_;
    ScriptedPrompter* prompter_ = nullptr;
};

}  // namespace morvel
