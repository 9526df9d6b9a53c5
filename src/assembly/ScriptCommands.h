#pragma once
// The operator script's commands as the runner and the help see them: one table row per command,
// each with its handler. Shared by the files of the script, not used outside it.
#include <iosfwd>
#include <span>
#include <string>

#include "entry/Json.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Prompter.h"

namespace morvel {
class Editor;
class WindowScript;
}  // namespace morvel

namespace morvel::script {

struct Command;

/// One command line as its handler sees it: the editor, the script's clock, prompter and output,
/// and the line itself.
struct Call {
    Editor& ed;
    ScriptedPrompter& prompter;
    FixedClock& clock;
    std::ostream& out;
    const json::Object& cmd;
    const Command& command;
    const std::string& verb;
    const std::string& arg;  // the command's value as text
    /// The command's value as written (a list or an object for the window commands).
    const json::Scalar& value() const { return cmd.front().second; }
    /// The second key the command cannot do without (its table entry names it).
    const json::Scalar& with() const;
};

/// One script command: its name, the key it needs beside its value (null for none), its handler,
/// and its lines of `--help` (examples, then what it does).
struct Command {
    const char* name;
    const char* with;
    void (*run)(const Call&);
    const char* example;
    const char* help;
};

/// Every script command, one a row, in the order `--help` lists them.
std::span<const Command> commands();

/// Prints one output line and flushes it, so a reader sees it at once.
void emit(std::ostream& out, const std::string& line);
/// The editor's window queue, answering the prompter's windows and printing to the script's output.
WindowScript& windowScript(Editor& ed, ScriptedPrompter& prompter, std::ostream& out);

// The commands that say how the next window goes (ScriptWindows.cpp).
void choose(const Call& c);
void queueSearch(const Call& c);
void libraryWrites(const Call& c);
void inWindow(const Call& c);

}  // namespace morvel::script
