#pragma once
// The operator script: the editor driven without its window from one JSON object per line, as an
// operator would drive it, printing what the operator would see as one JSON object per line.
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/Prompter.h"

namespace morvel {
class Editor;
class Printer;

namespace script {

/// A script that cannot be read, or a command that names nothing (no such command, record set,
/// field, control, button or key): the script stops with a non-zero status.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Prints every prompt the moment it is shown ({"prompt":kind,"text":...}, errors as {"error":...})
/// and every program start or library call ({"launch":name,"args":[...]}).
void connectOutput(ScriptedPrompter& prompter, RecordingLauncher& launcher, std::ostream& out);

/// Runs commands on an open editor.
class Runner {
public:
    /// The editor's requests for the operator's cursor move the focus the script reports.
    Runner(Editor& editor, ScriptedPrompter& prompter, FixedClock& clock, std::ostream& out);
    /// Runs one line; blank lines and lines starting with "#" are skipped. Throws ScriptError.
    void run(const std::string& line);

private:
    Editor& editor_;
    ScriptedPrompter& prompter_;
    FixedClock& clock_;
    std::ostream& out_;
};

/// `morvel script DIR FILE`: opens the editor on DIR as the module would (creation and show steps)
/// and runs FILE ("-" for standard input). Returns the exit status: 0 when the script ran to its end
/// (or the window closed itself), 1 when the editor could not be created, 2 for a script that cannot
/// be read or a command that names nothing.
/// `printer` prints bills to PDF (reported as {"printed":path}); without one printing to PDF fails.
int runScript(const std::string& dir, const std::string& file, std::ostream& out, std::ostream& err,
              Printer* printer = nullptr);

/// The text of `morvel script --help`.
std::string helpText();

}  // namespace script
}  // namespace morvel
