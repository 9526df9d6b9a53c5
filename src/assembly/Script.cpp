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
        if (c.verb != "type" && c.verb != "button" && c.verb != "click" && c.verb != "read" && c.verb != "answer")
            throw ScriptError("no window command " + c.verb);
        if (c.verb == "answer") c.value = item.members.front().second.toText();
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
    auto need = [&](const char* key) -> const json::Scalar& {
        const json::Scalar* v = json::find(cmd, key);
        if (!v) throw ScriptError("\"" + verb + "\" needs \"" + key + "\"");
        return *v;
    };
    Editor& ed = editor_;

    if (verb == "key") {
        if (!ed.key(arg)) throw ScriptError("no key " + arg);
    } else if (verb == "button") {
        if (ed.press(arg)) return;
        for (const auto& box : ctl::checkBoxes) {
            if (arg != box.caption) continue;
            auto& c = ed.controls[box.control];
            if (!c.enabled || !c.visible) return;
            c.checked = !c.checked;
            ed.controls.notify(box.control);
            if (auto h = ed.controls.onChange.find(box.control); h != ed.controls.onChange.end() && h->second)
                ed.run(h->second);
            return;
        }
        throw ScriptError("no button " + arg);
    } else if (verb == "set") {
        size_t dot = arg.find('.');
        RecordSet* set = dot == std::string::npos ? nullptr : ed.findRecordSet(arg.substr(0, dot));
        Field* field = set ? set->findField(arg.substr(dot + 1)) : nullptr;
        if (!field) throw ScriptError("no field " + arg);
        Value v = need("value").toValue();
        ed.focusedControl = arg;
        ed.run([&] {
            // Typing into the line grid starts a line or edits the current one, as the grid does.
            if (set == &ed.CDS_SaleSub && !set->isEditing()) {
                if (set->isEmpty()) set->append();
                else set->edit();
            }
            field->set(v);
        });
    } else if (verb == "type" && ctl::findBoundBox(arg)) {
        // A header box bound to a field: what is typed goes into the field when the box is left, as
        // in the window; a read-only box or a browsed bill takes nothing.
        const ctl::BoundBox& box = *ctl::findBoundBox(arg);
        std::string text = need("value").toText();
        if (box.upperCase)
            for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        RecordSet& m = ed.CDS_SaleMaster;
        Field& f = m.field(box.field);
        const ControlState& c = ed.controls[arg];
        if (!c.enabled || !c.visible || !m.isEditing() || f.readOnly) return;
        if (text != f.text() && !ed.run([&] { f.set(text.empty() ? Value() : Value(text)); })) return;
        if (auto h = ed.controls.onExit.find(arg); h != ed.controls.onExit.end() && h->second) ed.run(h->second);
    } else if (verb == "type" && boundField(ed, arg)) {
        // A box bound to a field: typed and left as the operator would, only while it takes typing.
        RecordSet* set = nullptr;
        Field* field = boundField(ed, arg, &set);
        if (!set->isEditing() || field->readOnly || field->calculated()) return;
        const std::string text = need("value").toText();
        ed.run([&] { field->set(text.empty() ? Value() : Value(text)); });
    } else if (verb == "type") {
        if (!ed.controls.has(arg) && !ed.controls.onExit.count(arg) && !ed.controls.onChange.count(arg))
            throw ScriptError("no control " + arg);
        std::string text = need("value").toText();
        auto& c = ed.controls[arg];
        if (!c.enabled || !c.visible || c.readOnly) return;
        ed.focusedControl = arg;
        c.text = text;
        if (!c.items.empty()) {
            auto it = std::find(c.items.begin(), c.items.end(), text);
            int64_t n;
            if (it != c.items.end()) c.index = static_cast<int>(it - c.items.begin());
            else if (parseInteger(text, n) && n >= -1 && n < static_cast<int64_t>(c.items.size())) c.index = static_cast<int>(n);
        }
        ed.controls.notify(arg);
        if (auto h = ed.controls.onChange.find(arg); h != ed.controls.onChange.end() && h->second && !ed.run(h->second))
            return;
        if (auto h = ed.controls.onExit.find(arg); h != ed.controls.onExit.end() && h->second) ed.run(h->second);
    } else if (verb == "read") {
        json::ObjectWriter w;
        w.str("control", arg);
        if (ed.controls.has(arg)) {
            const ControlState& c = ed.controls[arg];
            std::string text = c.text;
            // A header box bound to a field shows the field (the source number box, the customer box).
            if (const ctl::BoundBox* box = ctl::findBoundBox(arg)) {
                RecordSet& m = ed.CDS_SaleMaster;
                text = m.active() && (!m.isEmpty() || m.isEditing()) ? m.field(box->field).displayText() : "";
            }
            w.str("text", text).raw("enabled", c.enabled && c.visible ? "true" : "false");
            if (!c.items.empty()) w.raw("items", textList(c.items));
        } else if (RecordSet* set = nullptr; Field* f = boundField(ed, arg, &set)) {
            const bool shown = set->active() && (!set->isEmpty() || set->isEditing());
            w.str("text", shown ? f->displayText() : "")
                .raw("enabled", set->isEditing() && !f->readOnly && !f->calculated() ? "true" : "false");
        } else if (arg == ctl::LineGrid) {
            std::vector<std::string> fields;
            for (const auto& c : ed.gridColumns)
                if (c.visible) fields.push_back(c.field);
            w.raw("enabled", ed.CDS_SaleMaster.isEditing() ? "true" : "false")
                .raw("items", gridRows(ed, ed.CDS_SaleSub, fields));
        } else if (RecordSet* grid = ed.findRecordSet(arg)) {
            std::vector<std::string> fields;
            for (const auto& f : grid->fields()) fields.push_back(f->name());
            w.raw("enabled", "true").raw("items", gridRows(ed, *grid, fields));
        } else {
            throw ScriptError("no control " + arg);
        }
        emit(out_, w.done());
    } else if (verb == "click" || verb == "dblclick") {
        // A click on a check box ticks it; on a glyph button, a label or a box it runs the control's
        // handler; a captioned button is pressed.
        if (verb == "click") {
            for (const auto& box : ctl::checkBoxes) {
                if (arg != box.control) continue;
                auto& c = ed.controls[box.control];
                if (!c.enabled || !c.visible) return;
                c.checked = !c.checked;
                ed.controls.notify(box.control);
                if (auto h = ed.controls.onChange.find(box.control); h != ed.controls.onChange.end() && h->second)
                    ed.run(h->second);
                return;
            }
        }
        auto h = ed.controls.onChange.find(arg);
        // A box whose click and double-click differ (the customer box) has a double-click of its own.
        if (verb == "dblclick" && ed.controls.onChange.count(ctl::doubleClick(arg)))
            h = ed.controls.onChange.find(ctl::doubleClick(arg));
        if (h != ed.controls.onChange.end()) {
            if (ed.controls.has(arg) && !ed.controls[arg].enabled) return;
            if (h->second) ed.run(h->second);
            return;
        }
        if (verb == "click" && ed.press(arg)) return;
        if (ed.controls.has(arg) || boundField(ed, arg)) return;  // a box without a click of its own
        throw ScriptError("no control " + arg);
    } else if (verb == "line") {
        RecordSet& s = ed.CDS_SaleSub;
        if (arg == "append") ed.run([&] { s.append(); });
        else if (arg == "post") ed.run([&] { s.post(); });
        else if (arg == "cancel") ed.run([&] { s.cancel(); });
        else if (arg == "delete") ed.run([&] { s.deleteRecord(); });
        else throw ScriptError("no line command " + arg);
    } else if (verb == "move") {
        RecordSet& m = ed.CDS_SaleMaster;
        if (arg == "first") ed.run([&] { m.first(); });
        else if (arg == "prior") ed.run([&] { m.prior(); });
        else if (arg == "next") ed.run([&] { m.next(); });
        else if (arg == "last") ed.run([&] { m.last(); });
        else throw ScriptError("no move " + arg);
    } else if (verb == "locate") {
        RecordSet& m = ed.CDS_SaleMaster;
        if (!m.findField(arg)) throw ScriptError("no field CDS_SaleMaster." + arg);
        Value v = need("value").toValue();
        ed.run([&] {
            m.fetchAll();
            m.locate(arg, v);
        });
    } else if (verb == "running") {
        auto* launcher = dynamic_cast<RecordingLauncher*>(&ed.launcher);
        if (!launcher) throw ScriptError("\"running\" needs the script's launcher");
        launcher->running.push_back(arg);
    } else if (verb == "answer") {
        prompter_.queue(arg);
    } else if (verb == "today" || verb == "now") {
        DateTime keep = clock_.now();
        if (!clock_.set(arg)) throw ScriptError("cannot read the time " + arg);
        if (verb == "today") {
            DateTime t = clock_.now();
            t.hour = keep.hour, t.minute = keep.minute, t.second = keep.second, t.millisecond = keep.millisecond;
            clock_.set(t);
        }
    } else if (verb == "dump") {
        RecordSet* set = ed.findRecordSet(arg);
        if (!set) throw ScriptError("no record set " + arg);
        const json::Scalar* all = json::find(cmd, "all");
        std::string rows = "[";
        if (all && all->kind == json::Scalar::Kind::Bool && all->boolean) {
            ed.run([&] { set->fetchAll(); });
            for (int r = 0; r < set->recordCount(); ++r) {
                if (r) rows += ',';
                rows += rowObject(*set, r);
            }
        } else if (set->active() && (!set->isEmpty() || set->isEditing())) {
            rows += currentRowObject(*set);
        }
        rows += "]";
        emit(out_, json::ObjectWriter().str("dump", arg).str("state", stateName(set->state())).raw("rows", rows).done());
    } else if (verb == "unit") {
        // The line grid's unit menu: the item whose caption is the value.
        for (const char* item : ctl::unitItems) {
            if (!ed.controls.has(item) || ed.controls[item].text != arg) continue;
            if (auto h = ed.controls.onChange.find(item); h != ed.controls.onChange.end() && h->second) ed.run(h->second);
            return;
        }
        throw ScriptError("no unit menu item " + arg);
    } else if (verb == "sql") {
        if (!isSelect(arg)) {
            emit(out_, json::ObjectWriter().str("error", "only a select statement may run here").done());
            return;
        }
        ed.run([&] {
            auto q = ed.read().query(arg);
            std::string rows = "[";
            bool firstRow = true;
            for (; !q->eof(); q->next()) {
                json::ObjectWriter w;
                const auto& cols = q->columns();
                for (size_t c = 0; c < cols.size(); ++c) w.value(cols[c].name, q->value(static_cast<int>(c)));
                if (!firstRow) rows += ',';
                rows += w.done();
                firstRow = false;
            }
            emit(out_, json::ObjectWriter().raw("rows", rows + "]").done());
        });
    } else if (verb == "choose") {
        const json::Scalar& v = cmd.front().second;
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
        windowScript(ed, prompter_, out_).queueChoice(choice);
    } else if (verb == "search") {
        windowScript(ed, prompter_, out_).queueSearch(windowSearch(cmd.front().second));
    } else if (verb == "library_writes") {
        auto* launcher = dynamic_cast<RecordingLauncher*>(&ed.launcher);
        const json::Scalar& libs = cmd.front().second;
        if (!launcher || libs.kind != json::Scalar::Kind::Object) throw ScriptError("library_writes needs an object");
        for (const auto& [library, files] : libs.members) {
            if (files.kind != json::Scalar::Kind::Object) throw ScriptError("library_writes: files of " + library);
            for (const auto& [name, text] : files.members) {
                if (name.find('/') != std::string::npos || name == "..")
                    throw ScriptError("library_writes: a file name, not a path: " + name);
                launcher->libraryWrites[library][name] = text.toText();
            }
        }
    } else if (verb == "in_window") {
        windowScript(ed, prompter_, out_).queueCommands(windowCommands(cmd.front().second));
    } else {
        throw ScriptError("no command " + verb);
    }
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
    bool shown = false;
    if (!editor->run([&] { shown = editor->show(); }) || !shown) return 0;

    windowScript(*editor, prompter, out);
    Runner runner(*editor, prompter, clock, out);
    std::string line;
    for (int n = 1; std::getline(*in, line); ++n) {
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
