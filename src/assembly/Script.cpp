#include "assembly/Assembly.h"
#include "assembly/Script.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Json.h"
#include "entry/Printer.h"
#include "entry/WindowScript.h"
#include "views/info.h"

namespace morvel::script {
namespace {

const char* stateName(DataSetState s) {
    switch (s) {
        case DataSetState::Inactive: return "inactive";
        case DataSetState::Browse: return "browse";
        case DataSetState::Insert: return "insert";
        case DataSetState::Edit: return "edit";
    }
    return "inactive";
}

void emit(std::ostream& out, const std::string& line) { out << line << '\n' << std::flush; }

std::string rowObject(const RecordSet& set, int row) {
    json::ObjectWriter w;
    for (const auto& f : set.fields()) w.value(f->name(), set.valueAt(row, f->index()));
    return w.done();
}

std::string currentRowObject(const RecordSet& set) {
    json::ObjectWriter w;
    for (const auto& f : set.fields()) w.value(f->name(), f->value());
    return w.done();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

/// Read-only: a single select statement.
bool isSelect(const std::string& sql) {
    size_t i = sql.find_first_not_of(" \t\r\n(");
    if (i == std::string::npos) return false;
    std::string head = lower(sql.substr(i, 7));
    return head.size() == 7 && head.compare(0, 6, "select") == 0 &&
           std::string(" \t\r\n*(\"").find(head[6]) != std::string::npos;
}

/// The editor's window queue, answering the prompter's windows and printing to the script's output.
WindowScript& windowScript(Editor& ed, ScriptedPrompter& prompter, std::ostream& out) {
    auto& ws = ed.part<WindowScript>();
    if (!prompter.onWindow) {
        ws.out = [&out](const std::string& line) { emit(out, line); };
        ws.attach(prompter);
    }
    return ws;
}

/// A row key of `choose`: a value of the first key column, or an object of column values.
WindowKey windowKey(const json::Scalar& s) {
    if (s.kind == json::Scalar::Kind::Object) {
        WindowKey key;
        for (const auto& [column, value] : s.members) key.emplace_back(column, value.toValue());
        return key;
    }
    if (s.kind == json::Scalar::Kind::Array) throw ScriptError("a row key cannot be a list");
    return {{std::string(), s.toValue()}};
}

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
        if (verb->takesValue) c.value = item.members.front().second.toText();
        else c.target = item.members.front().second.toText();
        for (size_t i = 1; i < item.members.size(); ++i)
            if (item.members[i].first == "value") c.value = item.members[i].second.toText();
        out.push_back(std::move(c));
    }
    return out;
}

/// A bound field named as the window names its box ("CDS_SaleMaster.CUST_ID"), or null.
Field* boundField(Editor& ed, const std::string& name, RecordSet** set = nullptr) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return nullptr;
    RecordSet* s = ed.findRecordSet(name.substr(0, dot));
    Field* f = s ? s->findField(name.substr(dot + 1)) : nullptr;
    if (set) *set = s;
    return f;
}

std::string textList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json::quote(items[i]);
    return out + "]";
}

/// The rows a grid shows: the line grid by its columns' fields, another grid by its record set's.
std::string gridRows(Editor& ed, RecordSet& set, const std::vector<std::string>& fields) {
    std::string rows = "[";
    if (set.active()) {
        for (int r = 0; r < set.recordCount(); ++r) {
            json::ObjectWriter w;
            for (const auto& name : fields)
                if (const Field* f = set.findField(name)) w.value(name, set.valueAt(r, f->index()));
            rows += (r ? "," : "") + w.done();
        }
    }
    (void)ed;
    return rows + "]";
}

}  // namespace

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

namespace {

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

/// One script command: its name, the key it needs beside its value (null for none), its handler.
struct Command {
    const char* name;
    const char* with;
    void (*run)(const Call&);
};

const json::Scalar& Call::with() const {
    const json::Scalar* v = json::find(cmd, command.with);
    if (!v) throw ScriptError("\"" + verb + "\" needs \"" + command.with + "\"");
    return *v;
}

void pressKey(const Call& c) {
    if (!c.ed.key(c.arg)) throw ScriptError("no key " + c.arg);
}

/// Ticks a check box as a click does: its change handler runs; a disabled or hidden box stays.
void tick(Editor& ed, const char* control) {
    auto& box = ed.controls[control];
    if (!box.enabled || !box.visible) return;
    box.checked = !box.checked;
    ed.controls.notify(control);
    if (auto h = ed.controls.onChange.find(control); h != ed.controls.onChange.end() && h->second) ed.run(h->second);
}

void pressButton(const Call& c) {
    if (c.ed.press(c.arg)) return;
    for (const auto& box : ctl::checkBoxes) {
        if (c.arg != box.caption) continue;
        tick(c.ed, box.control);
        return;
    }
    throw ScriptError("no button " + c.arg);
}

void setField(const Call& c) {
    Editor& ed = c.ed;
    size_t dot = c.arg.find('.');
    RecordSet* set = dot == std::string::npos ? nullptr : ed.findRecordSet(c.arg.substr(0, dot));
    Field* field = set ? set->findField(c.arg.substr(dot + 1)) : nullptr;
    if (!field) throw ScriptError("no field " + c.arg);
    Value v = c.with().toValue();
    ed.focusedControl = c.arg;
    ed.run([&] {
        // Typing into the line grid starts a line or edits the current one, as the grid does.
        if (set == &ed.CDS_SaleSub && !set->isEditing()) {
            if (set->isEmpty()) set->append();
            else set->edit();
        }
        field->set(v);
    });
}

/// A header box bound to a field: what is typed goes into the field when the box is left, as in the
/// window; a read-only box or a browsed bill takes nothing.
void typeIntoHeaderBox(const Call& c, const ctl::BoundBox& box) {
    Editor& ed = c.ed;
    std::string text = c.with().toText();
    if (box.upperCase)
        for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    RecordSet& m = ed.CDS_SaleMaster;
    Field& f = m.field(box.field);
    const ControlState& state = ed.controls[c.arg];
    if (!state.enabled || !state.visible || !m.isEditing() || f.readOnly) return;
    if (text != f.text() && !ed.run([&] { f.set(text.empty() ? Value() : Value(text)); })) return;
    if (auto h = ed.controls.onExit.find(c.arg); h != ed.controls.onExit.end() && h->second) ed.run(h->second);
}

/// A box bound to a field: typed and left as the operator would, only while it takes typing.
void typeIntoFieldBox(const Call& c) {
    RecordSet* set = nullptr;
    Field* field = boundField(c.ed, c.arg, &set);
    if (!set->isEditing() || field->readOnly || field->calculated()) return;
    const std::string text = c.with().toText();
    c.ed.run([&] { field->set(text.empty() ? Value() : Value(text)); });
}

void typeIntoControl(const Call& c) {
    Editor& ed = c.ed;
    const std::string& arg = c.arg;
    if (!ed.controls.has(arg) && !ed.controls.onExit.count(arg) && !ed.controls.onChange.count(arg))
        throw ScriptError("no control " + arg);
    std::string text = c.with().toText();
    auto& state = ed.controls[arg];
    if (!state.enabled || !state.visible || state.readOnly) return;
    ed.focusedControl = arg;
    state.type(text);
    ed.controls.notify(arg);
    if (auto h = ed.controls.onChange.find(arg); h != ed.controls.onChange.end() && h->second && !ed.run(h->second))
        return;
    if (auto h = ed.controls.onExit.find(arg); h != ed.controls.onExit.end() && h->second) ed.run(h->second);
}

void typeInto(const Call& c) {
    if (const ctl::BoundBox* box = ctl::findBoundBox(c.arg)) return typeIntoHeaderBox(c, *box);
    if (boundField(c.ed, c.arg)) return typeIntoFieldBox(c);
    typeIntoControl(c);
}

// What "read" prints of each kind of control; each returns false for a name that is not its kind.
// They are tried in the order of kReaders.

bool readControl(const Call& c, json::ObjectWriter& w) {
    if (!c.ed.controls.has(c.arg)) return false;
    const ControlState& state = c.ed.controls[c.arg];
    std::string text = state.text;
    // A header box bound to a field shows the field (the source number box, the customer box).
    if (const ctl::BoundBox* box = ctl::findBoundBox(c.arg)) {
        RecordSet& m = c.ed.CDS_SaleMaster;
        text = m.active() && (!m.isEmpty() || m.isEditing()) ? m.field(box->field).displayText() : "";
    }
    w.str("text", text).raw("enabled", state.enabled && state.visible ? "true" : "false");
    if (!state.items.empty()) w.raw("items", textList(state.items));
    return true;
}

bool readFieldBox(const Call& c, json::ObjectWriter& w) {
    RecordSet* set = nullptr;
    Field* f = boundField(c.ed, c.arg, &set);
    if (!f) return false;
    const bool shown = set->active() && (!set->isEmpty() || set->isEditing());
    w.str("text", shown ? f->displayText() : "")
        .raw("enabled", set->isEditing() && !f->readOnly && !f->calculated() ? "true" : "false");
    return true;
}

bool readLineGrid(const Call& c, json::ObjectWriter& w) {
    if (c.arg != ctl::LineGrid) return false;
    std::vector<std::string> fields;
    for (const auto& col : c.ed.gridColumns)
        if (col.visible) fields.push_back(col.field);
    w.raw("enabled", c.ed.CDS_SaleMaster.isEditing() ? "true" : "false")
        .raw("items", gridRows(c.ed, c.ed.CDS_SaleSub, fields));
    return true;
}

bool readRecordSetGrid(const Call& c, json::ObjectWriter& w) {
    RecordSet* grid = c.ed.findRecordSet(c.arg);
    if (!grid) return false;
    std::vector<std::string> fields;
    for (const auto& f : grid->fields()) fields.push_back(f->name());
    w.raw("enabled", "true").raw("items", gridRows(c.ed, *grid, fields));
    return true;
}

constexpr bool (*kReaders[])(const Call&, json::ObjectWriter&) = {
    readControl,        // a named control: text, enabled, list items
    readFieldBox,       // a box bound to a field ("CDS_SaleMaster.NOTE")
    readLineGrid,       // the line grid: the rows of its visible columns
    readRecordSetGrid,  // another grid, by its record set: every field's rows
};

void readNamed(const Call& c) {
    json::ObjectWriter w;
    w.str("control", c.arg);
    for (auto reader : kReaders) {
        if (!reader(c, w)) continue;
        emit(c.out, w.done());
        return;
    }
    throw ScriptError("no control " + c.arg);
}

/// A click or double-click runs the control's handler (a glyph button, a label, a box); a click on a
/// check box ticks it, and on a captioned button presses it.
void clickControl(const Call& c, bool twice) {
    Editor& ed = c.ed;
    const std::string& arg = c.arg;
    if (!twice) {
        for (const auto& box : ctl::checkBoxes) {
            if (arg != box.control) continue;
            tick(ed, box.control);
            return;
        }
    }
    auto h = ed.controls.onChange.find(arg);
    // A box whose click and double-click differ (the customer box) has a double-click of its own.
    if (twice && ed.controls.onChange.count(ctl::doubleClick(arg))) h = ed.controls.onChange.find(ctl::doubleClick(arg));
    if (h != ed.controls.onChange.end()) {
        if (ed.controls.has(arg) && !ed.controls[arg].enabled) return;
        if (h->second) ed.run(h->second);
        return;
    }
    if (!twice && ed.press(arg)) return;
    if (ed.controls.has(arg) || boundField(ed, arg)) return;  // a box without a click of its own
    throw ScriptError("no control " + arg);
}

void click(const Call& c) { clickControl(c, false); }
void doubleClick(const Call& c) { clickControl(c, true); }

void lineCommand(const Call& c) {
    RecordSet& s = c.ed.CDS_SaleSub;
    if (c.arg == "append") c.ed.run([&] { s.append(); });
    else if (c.arg == "post") c.ed.run([&] { s.post(); });
    else if (c.arg == "cancel") c.ed.run([&] { s.cancel(); });
    else if (c.arg == "delete") c.ed.run([&] { s.deleteRecord(); });
    else throw ScriptError("no line command " + c.arg);
}

void moveInList(const Call& c) {
    RecordSet& m = c.ed.CDS_SaleMaster;
    if (c.arg == "first") c.ed.run([&] { m.first(); });
    else if (c.arg == "prior") c.ed.run([&] { m.prior(); });
    else if (c.arg == "next") c.ed.run([&] { m.next(); });
    else if (c.arg == "last") c.ed.run([&] { m.last(); });
    else throw ScriptError("no move " + c.arg);
}

void locate(const Call& c) {
    RecordSet& m = c.ed.CDS_SaleMaster;
    if (!m.findField(c.arg)) throw ScriptError("no field CDS_SaleMaster." + c.arg);
    Value v = c.with().toValue();
    c.ed.run([&] {
        m.fetchAll();
        m.locate(c.arg, v);
    });
}

void markRunning(const Call& c) {
    auto* launcher = dynamic_cast<RecordingLauncher*>(&c.ed.launcher);
    if (!launcher) throw ScriptError("\"running\" needs the script's launcher");
    launcher->running.push_back(c.arg);
}

void answer(const Call& c) { c.prompter.queue(c.arg); }

/// "today" fixes the date and keeps the time of day; "now" fixes both.
void setClock(const Call& c, bool dateOnly) {
    DateTime keep = c.clock.now();
    if (!c.clock.set(c.arg)) throw ScriptError("cannot read the time " + c.arg);
    if (dateOnly) {
        DateTime t = c.clock.now();
        t.hour = keep.hour, t.minute = keep.minute, t.second = keep.second, t.millisecond = keep.millisecond;
        c.clock.set(t);
    }
}

void setToday(const Call& c) { setClock(c, true); }

/// The window's width from now on: the memo and the lower page follow it as they do in the window.
void setWidth(const Call& c) {
    const json::Scalar& w = c.cmd.front().second;
    if (w.kind != json::Scalar::Kind::Number || w.number < 1 || w.number != static_cast<int>(w.number))
        throw ScriptError("\"width\" needs a whole number of pixels");
    c.ed.run([&] { views::applyWindowWidth(c.ed, static_cast<int>(w.number)); });
}
void setNow(const Call& c) { setClock(c, false); }

void dump(const Call& c) {
    RecordSet* set = c.ed.findRecordSet(c.arg);
    if (!set) throw ScriptError("no record set " + c.arg);
    const json::Scalar* all = json::find(c.cmd, "all");
    std::string rows = "[";
    if (all && all->kind == json::Scalar::Kind::Bool && all->boolean) {
        c.ed.run([&] { set->fetchAll(); });
        for (int r = 0; r < set->recordCount(); ++r) {
            if (r) rows += ',';
            rows += rowObject(*set, r);
        }
    } else if (set->active() && (!set->isEmpty() || set->isEditing())) {
        rows += currentRowObject(*set);
    }
    rows += "]";
    emit(c.out, json::ObjectWriter().str("dump", c.arg).str("state", stateName(set->state())).raw("rows", rows).done());
}

/// The line grid's unit menu: the item whose caption is the value.
void chooseUnit(const Call& c) {
    Editor& ed = c.ed;
    for (const char* item : ctl::unitItems) {
        if (!ed.controls.has(item) || ed.controls[item].text != c.arg) continue;
        if (auto h = ed.controls.onChange.find(item); h != ed.controls.onChange.end() && h->second) ed.run(h->second);
        return;
    }
    throw ScriptError("no unit menu item " + c.arg);
}

void runSql(const Call& c) {
    if (!isSelect(c.arg)) {
        emit(c.out, json::ObjectWriter().str("error", "only a select statement may run here").done());
        return;
    }
    c.ed.run([&] {
        auto q = c.ed.read().query(c.arg);
        std::string rows = "[";
        bool firstRow = true;
        for (; !q->eof(); q->next()) {
            json::ObjectWriter w;
            const auto& cols = q->columns();
            for (size_t i = 0; i < cols.size(); ++i) w.value(cols[i].name, q->value(static_cast<int>(i)));
            if (!firstRow) rows += ',';
            rows += w.done();
            firstRow = false;
        }
        emit(c.out, json::ObjectWriter().raw("rows", rows + "]").done());
    });
}

void choose(const Call& c) {
    const json::Scalar& v = c.value();
    WindowChoice choice;
    if (v.kind == json::Scalar::Kind::Null) {
        choice.kind = WindowChoice::Kind::Cancel;
    } else if (v.kind == json::Scalar::Kind::String && v.text == "OK") {
        choice.kind = WindowChoice::Kind::Accept;
    } else if (v.kind == json::Scalar::Kind::Array) {
        choice.kind = WindowChoice::Kind::Rows;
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
    auto* launcher = dynamic_cast<RecordingLauncher*>(&c.ed.launcher);
    const json::Scalar& libs = c.value();
    if (!launcher || libs.kind != json::Scalar::Kind::Object) throw ScriptError("library_writes needs an object");
    for (const auto& [library, files] : libs.members) {
        if (files.kind != json::Scalar::Kind::Object) throw ScriptError("library_writes: files of " + library);
        for (const auto& [name, text] : files.members) {
            if (name.find('/') != std::string::npos || name == "..")
                throw ScriptError("library_writes: a file name, not a path: " + name);
            launcher->libraryWrites[library][name] = text.toText();
        }
    }
}

void inWindow(const Call& c) { windowScript(c.ed, c.prompter, c.out).queueCommands(windowCommands(c.value())); }

/// Every script command, one a line. The value of "choose", "search", "library_writes" and
/// "in_window" is read as written (a list or an object); the others take it as text.
constexpr Command kCommands[] = {
    {"key", nullptr, pressKey},
    {"button", nullptr, pressButton},
    {"set", "value", setField},
    {"type", "value", typeInto},
    {"read", nullptr, readNamed},
    {"click", nullptr, click},
    {"dblclick", nullptr, doubleClick},
    {"line", nullptr, lineCommand},
    {"move", nullptr, moveInList},
    {"locate", "value", locate},
    {"running", nullptr, markRunning},
    {"answer", nullptr, answer},
    {"today", nullptr, setToday},
    {"now", nullptr, setNow},
    {"width", nullptr, setWidth},
    {"dump", nullptr, dump},
    {"unit", nullptr, chooseUnit},
    {"sql", nullptr, runSql},
    {"choose", nullptr, choose},
    {"search", nullptr, queueSearch},
    {"library_writes", nullptr, libraryWrites},
    {"in_window", nullptr, inWindow},
};

}  // namespace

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
    const std::string& verb = cmd.front().first;
    const std::string arg = cmd.front().second.toText();
    for (const Command& command : kCommands) {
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
    void printPdf(const std::string& html, const std::string& title, const std::string& path) override {
        inner_.printPdf(html, title, path);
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
    if (!editor->run([&] { shown = editor->show(); }) || !shown) return 0;

    windowScript(*editor, prompter, out);
    Runner runner(*editor, prompter, clock, out);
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

std::string helpText() {
    std::string h =
        "usage: morvel script DIR FILE   (FILE \"-\" reads standard input)\n"
        "Opens the editor on the working folder DIR and runs one JSON command per line:\n"
        "  {\"key\":\"F5\"}                          press a shortcut where the focus is\n"
        "  {\"button\":\"單據覆製\"}                  press a button, menu item or check box by caption\n"
        "  {\"set\":\"CDS_SaleMaster.CUST_ID\",\"value\":\"C001\"}   assign a field (its validation runs)\n"
        "  {\"type\":\"Ed_BillDate\",\"value\":\"2008/02/27\"}      type into a control and leave it\n"
        "  {\"type\":\"CDS_SaleMaster.CUST_ID\",\"value\":\"C001\"}  type into a field's box (while it takes typing)\n"
        "  {\"read\":\"Lbl_CloseDay\"}                 print a control's text and enabled state (list items;\n"
        "                                        \"bsSkinDBGrid1\" or a record set: its rows by field name)\n"
        "  {\"click\":\"Btn_Proj\"}  {\"dblclick\":\"Ed_MasterBillId\"}  click or double-click a named control\n"
        "  {\"line\":\"append\"}                      append, post, cancel, delete on CDS_SaleSub\n"
        "  {\"move\":\"next\"}                        first, prior, next, last in the bill list\n"
        "  {\"locate\":\"MASTERBILLID\",\"value\":\"...\"}          find a bill in the list\n"
        "  {\"library_writes\":{\"PT600Dll.dll\":{\"temppdt.dat\":\"...\"}}}  files the library writes when next called\n"
        "  {\"answer\":\"Yes\"}                       answer the next question, input box or file dialog\n"
        "                                        (answers before any other command are there for the\n"
        "                                        questions asked while the editor opens)\n"
        "  {\"today\":\"2008/02/27\"}  {\"now\":\"2008/02/27 10:11:12.345\"}   fix the clock\n"
        "  {\"dump\":\"CDS_SaleSub\"}  {\"dump\":\"CDS_SaleSub\",\"all\":true}  print the current or every record\n"
        "  {\"unit\":\"箱\"}                          choose the unit menu item of that caption on the current line\n"
        "  {\"sql\":\"select ...\"}                   run a read-only query and print its rows\n"
        "  {\"search\":{\"column\":\"CUST_NAME\",\"mode\":2,\"text\":\"...\"}}  the next window searches (mode 0 exact,\n"
        "                                        1 prefix, 2 contains; or {\"sql\":\"SELECT ...\"} for a typed query)\n"
        "  {\"in_window\":[{\"type\":\"Edit1\",\"value\":\"x\"},{\"click\":\"開始尋找\"},{\"read\":\"Label2\"}]}\n"
        "                                        the next window runs these on its own controls (type, button,\n"
        "                                        click, read, answer)\n"
        "  {\"choose\":\"C001\"}  {\"choose\":{\"COL\":\"v\",...}}  {\"choose\":[\"P001\",\"P002\"]}  {\"choose\":\"OK\"}\n"
        "  {\"choose\":null}                      how the next window closes: the row with that key, several\n"
        "                                        rows marked, accepted as it stands, or cancelled (nothing\n"
        "                                        queued: cancelled)\n"
        "  {\"running\":\"Stripel.exe\"}             from now on the sibling program counts as running\n"
        "  {\"width\":800}                         the window's width from now on (under 850 the memo is hidden\n"
        "                                        and the lower page shows the basic data; default 1024)\n"
        "Lines starting with # are skipped.\n"
        "Output, one JSON object per line: {\"prompt\":kind,\"text\":...}, {\"error\":...},\n"
        "{\"launch\":name,\"args\":[...]}, {\"dump\":set,\"state\":...,\"rows\":[...]}, {\"rows\":[...]},\n"
        "{\"dialog\":caption,\"rows\":n} (a window opened; n rows shown after its queued searches),\n"
        "{\"control\":name,\"text\":...,\"enabled\":...} (a read in a window), {\"opened\":path} (a file opened\n"
        "for the operator), {\"printed\":path} (a bill printed to PDF).\n"
        "Exit status: 0 ran to the end, 1 the editor could not be created, 2 unreadable script or a command\n"
        "that names nothing.\n"
        "Controls:";
    for (const char* c : ctl::all) h += std::string(" ") + c;
    h += "\nHeader boxes (\"type\" assigns their field):";
    for (const auto& b : ctl::boundBoxes) h += std::string(" ") + b.control;
    h += "\nCheck boxes (\"button\"):";
    for (const auto& b : ctl::checkBoxes) h += std::string(" ") + b.caption;
    return h + "\n";
}

}  // namespace morvel::script
