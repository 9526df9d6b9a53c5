/*
 * Drives an editor from a script of one JSON object per line and prints what happens as JSON
 * lines. runScript connects the prompter and launcher to the output, opens the editor with the
 * answers from the top of the script already queued, and hands the remaining lines to Runner,
 * which looks each one up in the command table. A script error goes to the error stream with its
 * line number and ends the run.
 */
#include "assembly/Assembly.h"
#include "assembly/Script.h"
#include "assembly/ScriptCommands.h"
#include "assembly/ScriptControls.h"

#include <fstream>
#include <iostream>

#include "entry/Editor.h"
#include "entry/Json.h"
#include "entry/Printer.h"
#include "entry/WindowScript.h"

namespace morvel::script {

// Flushed per line, so a program reading the output through a pipe sees each event as it happens.
void emit(std::ostream& out, const std::string& line) { out << line << '\n' << std::flush; }

// The callbacks keep a reference to `out`, so it must live as long as they can be called.
void connectOutput(ScriptedPrompter& prompter, RecordingLauncher& launcher, std::ostream& out) {
    prompter.onShow = [&out](const PromptRecord& r) {
        if (r.kind == PromptKind::Error)
            emit(out, json::ObjectWriter().str("error", r.text).done());
        else
            emit(out, json::ObjectWriter().str("prompt", promptKindName(r.kind)).str("text", r.text).done());
    };
    launcher.onOpen = [&out](const std::string& path) { emit(out, json::ObjectWriter().str("opened", path).done()); };
    launcher.onLaunch = [&out](const RecordingLauncher::Launch& l) {
        std::string args = "[";
        for (size_t i = 0; i < l.args.size(); ++i) {
            if (i) args += ',';
            args += json::quote(l.args[i]);
        }
        emit(out, json::ObjectWriter().str("launch", l.name).raw("args", args + "]").done());
    };
}

Runner::Runner(Editor& editor, ScriptedPrompter& prompter, FixedClock& clock, std::ostream& out)
    : editor_(editor), prompter_(prompter), clock_(clock), out_(out) {
    Editor* e = &editor;
    // Captures the editor, not the runner, so the callback does not depend on the runner's
    // lifetime.
    prompter.focusFollower = [e](const std::string& target) { moveFocus(*e, target); };
    editor.addPart<WindowScript>();
}

void Runner::run(const std::string& line) {
    size_t start = line.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || line[start] == '#') return;
    json::Object cmd;
    try {
        cmd = json::parseObject(line);
    } catch (const json::JsonError& e) {
        throw ScriptError(std::string("cannot read the line: ") + e.what());
    }
    if (cmd.empty()) throw ScriptError("empty command");
    // The first key names the command: {"set":"A.B","value":"1"} gives verb `set` and arg `A.B`,
    // and the handler looks up `value` in cmd.
    const std::string& verb = cmd.front().first;
    const std::string arg = cmd.front().second.toText();
    for (const Command& command : commands()) {
        if (verb != command.name) continue;
        command.run(Call{editor_, prompter_, clock_, out_, cmd, command, verb, arg});
        return;
    }
    throw ScriptError("no command " + verb);
}

namespace {

/// Prints {"printed":path} once the real printer has written the file.
class ReportingPrinter : public Printer {
public:
    ReportingPrinter(Printer& inner, std::ostream& out) : inner_(inner), out_(out) {}
    void printPdf(const PrintedTable& doc, const std::string& title, const std::string& path) override {
        // Runs before the report: if it throws, no "printed" line appears.
        inner_.printPdf(doc, title, path);
        emit(out_, json::ObjectWriter().str("printed", path).done());
    }

private:
    Printer& inner_;
    std::ostream& out_;
};

}  // namespace

int runScript(const std::string& dir, const std::string& file, std::ostream& out, std::ostream& err,
              Printer* printer) {
    std::ifstream f;
    std::istream* in = &std::cin;
    if (file != "-") {
        // Opened before the editor is made, so an unreadable script returns 2 without running any
        // creation step.
        f.open(file);
        if (!f) {
            err << "morvel script: cannot read " << file << '\n';
            return 2;
        }
        in = &f;
    }
    ScriptedPrompter prompter;
    FixedClock clock(SystemClock().now());
    RecordingLauncher launcher;
    launcher.writeDir = dir;
    // Siblings count as there only when their files are in the working folder, as for the real one.
    launcher.hostDir = dir;
    connectOutput(prompter, launcher, out);

    std::unique_ptr<Editor> editor;
    try {
        editor = makeEditor(dir, prompter, clock, launcher);
    } catch (const std::exception& e) {
        emit(out, json::ObjectWriter().str("error", e.what()).done());
        return 1;
    }
    std::unique_ptr<ReportingPrinter> reporting;
    if (printer) {
        reporting = std::make_unique<ReportingPrinter>(*printer, out);
        editor->printer = reporting.get();
    }
    // Answers the script gives before anything else are there for the questions the editor asks
    // while it opens (a bill an earlier editor left unsaved).
    std::string line;
    int n = 1;
    bool held = false;
    for (; std::getline(*in, line); ++n) {
        json::Object cmd;
        try {
            cmd = json::parseObject(line);
        } catch (const json::JsonError&) {
        }
        if (cmd.size() != 1 || cmd.front().first != "answer") {
            held = true;
            break;
        }
        prompter.queue(cmd.front().second.toText());
    }
    bool shown = false;
    // An editor that does not stay open counts as a normal end: the held line and the rest of the
    // script are not run.
    if (!editor->run([&] { shown = editor->show(); }) || !shown) return 0;

    Runner runner(*editor, prompter, clock, out);
    windowScript(*editor, prompter, out);
    // A held line runs before another is read; the step then clears `held`, so later rounds read
    // and n keeps matching `line`.
    for (; held || std::getline(*in, line); ++n, held = false) {
        try {
            runner.run(line);
        } catch (const ScriptError& e) {
            err << "morvel script: " << file << ":" << n << ": " << e.what() << '\n';
            return 2;
        }
    }
    return 0;
}

}  // namespace morvel::script
