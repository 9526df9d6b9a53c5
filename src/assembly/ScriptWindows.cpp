/*
 * Turns the JSON values of the commands that prepare the next window into entries of the editor's
 * `WindowScript` queue. The helpers check a value's shape and throw `ScriptError` on a wrong one;
 * the handlers convert the whole value before they queue it, so a refused command queues nothing.
 * `libraryWrites` is the exception: it uses no queue and fills the recording launcher's map
 * directly.
 */
#include "assembly/Script.h"
#include "assembly/ScriptCommands.h"

#include "entry/Editor.h"
#include "entry/WindowScript.h"

namespace morvel::script {
namespace {

/// A row key of `choose`: a value of the first key column, or an object of column values.
WindowKey windowKey(const json::Scalar& s) {
    if (s.kind == json::Scalar::Kind::Object) {
        WindowKey key;
        for (const auto& [column, value] : s.members) key.emplace_back(column, value.toValue());
        return key;
    }
    if (s.kind == json::Scalar::Kind::Array) throw ScriptError("a row key cannot be a list");
    // A plain value becomes a key of one pair. Null is accepted here too: inside a list it is a
    // key value, while as the whole value of `choose` it cancels.
    return {{std::string(), s.toValue()}};
}

// Keys left out keep the defaults of `WindowSearch`. An unknown key is refused, so a misspelt one
// cannot pass unnoticed.
WindowSearch windowSearch(const json::Scalar& s) {
    if (s.kind != json::Scalar::Kind::Object) throw ScriptError("\"search\" needs an object");
    WindowSearch ws;
    for (const auto& [k, v] : s.members) {
        if (k == "column") ws.column = v.toText();
        else if (k == "mode") ws.mode = static_cast<int>(v.number);
        else if (k == "text") ws.text = v.toText();
        else if (k == "sql") ws.sql = v.toText();
        else throw ScriptError("\"search\" has no \"" + k + "\"");
    }
    return ws;
}

// The first member of each object names the verb, so member order matters.
std::vector<WindowCommand> windowCommands(const json::Scalar& s) {
    if (s.kind != json::Scalar::Kind::Array) throw ScriptError("\"in_window\" needs a list of commands");
    std::vector<WindowCommand> out;
    for (const auto& item : s.items) {
        if (item.kind != json::Scalar::Kind::Object || item.members.empty())
            throw ScriptError("\"in_window\" commands are objects");
        WindowCommand c;
        c.verb = item.members.front().first;
        const WindowScript::Verb* verb = WindowScript::findVerb(c.verb);
        if (!verb) throw ScriptError("no window command " + c.verb);
        // The verb's table entry decides whether the first member's value is the command's value
        // or its target. A later "value" member then sets the value, which is how a verb with a
        // target gets both.
        if (verb->takesValue) c.value = item.members.front().second.toText();
        else c.target = item.members.front().second.toText();
        for (size_t i = 1; i < item.members.size(); ++i)
            if (item.members[i].first == "value") c.value = item.members[i].second.toText();
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

// Wires the output and attaches only while the prompter has no `onWindow`, so later calls just
// return the same part. The stream is captured by reference and must outlive the use of `ws.out`.
WindowScript& windowScript(Editor& ed, ScriptedPrompter& prompter, std::ostream& out) {
    auto& ws = ed.part<WindowScript>();
    if (!prompter.onWindow) {
        ws.out = [&out](const std::string& line) { emit(out, line); };
        ws.attach(prompter);
    }
    return ws;
}

void choose(const Call& c) {
    const json::Scalar& v = c.value();
    WindowChoice choice;
    if (v.kind == json::Scalar::Kind::Null) {
        choice.kind = WindowChoice::Kind::Cancel;
    } else if (v.kind == json::Scalar::Kind::String && v.text == "OK") {
        // This test comes before the row cases, so a row whose key is the text "OK" has to be
        // given as ["OK"] or as an object.
        choice.kind = WindowChoice::Kind::Accept;
    } else if (v.kind == json::Scalar::Kind::Array) {
        choice.kind = WindowChoice::Kind::Rows;
        // Set by the list form, not by the count: ["A"] asks for several with one key, "A" does
        // not, and [] gives no keys at all.
        choice.several = true;
        for (const auto& item : v.items) choice.keys.push_back(windowKey(item));
    } else {
        choice.kind = WindowChoice::Kind::Rows;
        choice.keys.push_back(windowKey(v));
    }
    windowScript(c.ed, c.prompter, c.out).queueChoice(choice);
}

void queueSearch(const Call& c) { windowScript(c.ed, c.prompter, c.out).queueSearch(windowSearch(c.value())); }

void libraryWrites(const Call& c) {
    // Works only when the editor's launcher is a `RecordingLauncher`; another launcher gets the
    // same error as a value that is not an object.
    auto* launcher = dynamic_cast<RecordingLauncher*>(&c.ed.launcher);
    const json::Scalar& libs = c.value();
    if (!launcher || libs.kind != json::Scalar::Kind::Object) throw ScriptError("library_writes needs an object");
    for (const auto& [library, files] : libs.members) {
        if (files.kind != json::Scalar::Kind::Object) throw ScriptError("library_writes: files of " + library);
        for (const auto& [name, text] : files.members) {
            if (name.find('/') != std::string::npos || name == "..")
                throw ScriptError("library_writes: a file name, not a path: " + name);
            // Stored as the loop goes, so files accepted before a refused one stay recorded.
            // Naming a file again under the same library replaces its text.
            launcher->libraryWrites[library][name] = text.toText();
        }
    }
}

void inWindow(const Call& c) { windowScript(c.ed, c.prompter, c.out).queueCommands(windowCommands(c.value())); }

}  // namespace morvel::script
