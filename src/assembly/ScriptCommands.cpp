#include "assembly/Script.h"
#include "assembly/ScriptCommands.h"
#include "assembly/ScriptControls.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <ostream>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Toolbar.h"
#include "entry/WindowScript.h"
#include "platform/text.h"
#include "views/GridKeys.h"
#include "views/info.h"

namespace morvel::script {

const json::Scalar& Call::with() const {
    const json::Scalar* v = json::find(cmd, command.with);
    if (!v) throw ScriptError("\"" + verb + "\" needs \"" + command.with + "\"");
    return *v;
}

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

void pressKey(const Call& c) {
    if (!c.ed.key(c.arg)) throw ScriptError("no key " + c.arg);
}

/// Ticks a check box as a click does: its change handler runs; a disabled or hidden box stays.
void tick(Editor& ed, const char* control) {
    auto& box = ed.controls.at(control);
    if (!box.enabled || !box.visible) return;
    box.checked = !box.checked;
    ed.controls.notify(control);
    ed.controls.run(ed, control);
}

/// Presses the button or menu item of that caption, as the clerk finds it by what it reads; false
/// when no action has that caption or no folder registered it.
bool pressCaptioned(Editor& ed, const std::string& caption) {
    const auto id = actionNamed(caption);
    return id && ed.press(*id);
}

void pressButton(const Call& c) {
    if (pressCaptioned(c.ed, c.arg)) return;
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
    moveFocus(ed, c.arg);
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
    // A radio group takes one of its buttons, by caption or by the value it stores.
    if (const ctl::BoundRadio* radio = ctl::findBoundRadio(c.arg)) {
        bool found = false;
        for (size_t i = 0; i < radio->captions.size() && radio->captions[i] && !found; ++i) {
            if (text != radio->captions[i] && text != radio->values[i]) continue;
            text = radio->values[i];
            found = true;
        }
        if (!found) throw ScriptError(c.arg + " has no button " + text);
    }
    RecordSet& m = ed.CDS_SaleMaster;
    Field& f = m.field(box.field);
    const ControlState& state = ed.controls.at(c.arg);
    if (!state.enabled || !state.visible || !m.isEditing() || f.readOnly) return;
    moveFocus(ed, c.arg);
    if (text != f.text() && !ed.run([&] { f.set(text.empty() ? Value() : Value(text)); })) return;
    ed.controls.runExit(ed, c.arg);
}

/// A box bound to a field: typed and left as the operator would, only while it takes typing.
void typeIntoFieldBox(const Call& c) {
    RecordSet* set = nullptr;
    Field* field = boundField(c.ed, c.arg, &set);
    if (!set->isEditing() || field->readOnly || field->calculated()) return;
    moveFocus(c.ed, c.arg);
    const std::string text = c.with().toText();
    c.ed.run([&] { field->set(text.empty() ? Value() : Value(text)); });
}

void typeIntoControl(const Call& c) {
    Editor& ed = c.ed;
    const std::string& arg = c.arg;
    if (!ed.controls.has(arg) && !ed.controls.onExit.count(arg) && !ed.controls.onChange.count(arg))
        throw ScriptError("no control " + arg);
    std::string text = c.with().toText();
    ControlState transient;  // a name known only by its handlers (a button, the number box) keeps no state
    auto& state = ed.controls.has(arg) ? ed.controls.at(arg) : transient;
    if (!state.enabled || !state.visible || state.readOnly) return;
    moveFocus(ed, arg);
    state.type(text);
    ed.controls.notify(arg);
    // A list's own handler is its double-click: typing only chooses the entry.
    const bool list = startsWith(arg, "Lst_");
    if (!list && !ed.controls.run(ed, arg)) return;
    ed.controls.runExit(ed, arg);
}

void typeInto(const Call& c) {
    if (const ctl::BoundBox* box = ctl::findBoundBox(c.arg)) return typeIntoHeaderBox(c, *box);
    if (boundField(c.ed, c.arg)) return typeIntoFieldBox(c);
    typeIntoControl(c);
}

/// A click or double-click runs the control's handler (a glyph button, a label, a box); a click on a
/// check box ticks it, and on a captioned button presses it.
void clickControl(const Call& c, bool twice) {
    Editor& ed = c.ed;
    const std::string& arg = c.arg;
    if (isCheckBoxName(arg) && ed.controls.has(arg)) {
        if (!twice) tick(ed, arg.c_str());
        return;
    }
    if (const auto id = toolbar::buttonAction(arg)) {
        if (!twice) ed.press(*id);
        return;
    }
    // A click puts the cursor into a box, a list or the grid.
    static const char* const takeFocus[] = {"Ed_", "Cmb_", "Lst_", "Memo_", "CDS_", ctl::LineGrid};
    const bool box = std::any_of(std::begin(takeFocus), std::end(takeFocus),
                                 [&](const char* p) { return startsWith(arg, p); });
    if (box && (!ed.controls.has(arg) || (ed.controls.at(arg).enabled && ed.controls.at(arg).visible))) moveFocus(ed, arg);
    // A list's handler is its double-click; a click only chooses where the cursor is.
    if (!twice && startsWith(arg, "Lst_") && ed.controls.has(arg)) return;
    // A box whose click and double-click differ (the customer box) has a double-click of its own.
    const std::string handler = twice && ed.controls.onChange.count(ctl::doubleClick(arg)) ? ctl::doubleClick(arg) : arg;
    if (ed.controls.onChange.count(handler)) {
        if (ed.controls.has(arg) && !ed.controls.at(arg).enabled) return;
        ed.controls.run(ed, handler);
        return;
    }
    if (!twice && pressCaptioned(ed, arg)) return;
    // A box or grid without a click of its own.
    if (ed.controls.has(arg) || boundField(ed, arg) || arg == ctl::LineGrid || ed.namedGrids.count(arg)) return;
    throw ScriptError("no control " + arg);
}

void readNamed(const Call& c) {
    if (auto line = readControl(c.ed, c.arg)) return emit(c.out, *line);
    throw ScriptError("no control " + c.arg);
}

void click(const Call& c) { clickControl(c, false); }
void doubleClick(const Call& c) { clickControl(c, true); }

/// A step of a record set the script names by a word.
struct NamedStep {
    const char* name;
    void (RecordSet::*step)();
};

/// Runs on `set` the step the command's value names, as an operator action; a word that names no
/// step stops the script with `refusal` and the word.
template <std::size_t N>
void runNamedStep(const Call& c, RecordSet& set, const NamedStep (&steps)[N], const char* refusal) {
    for (const NamedStep& s : steps) {
        if (c.arg != s.name) continue;
        c.ed.run([&] { (set.*s.step)(); });
        return;
    }
    throw ScriptError(refusal + c.arg);
}

void lineCommand(const Call& c) {
    static constexpr NamedStep steps[] = {
        {"append", &RecordSet::append}, {"post", &RecordSet::post},
        {"cancel", &RecordSet::cancel}, {"delete", &RecordSet::deleteRecord}};
    runNamedStep(c, c.ed.CDS_SaleSub, steps, "no line command ");
}

void moveInList(const Call& c) {
    static constexpr NamedStep steps[] = {
        {"first", &RecordSet::first}, {"prior", &RecordSet::prior}, {"next", &RecordSet::next}, {"last", &RecordSet::last}};
    runNamedStep(c, c.ed.CDS_SaleMaster, steps, "no move ");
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
        if (!ed.controls.has(item) || ed.controls.at(item).text != c.arg) continue;
        ed.controls.run(ed, item);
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

/// A caption without its accelerator: "基本模式(&X)" is also "基本模式".
std::string withoutAccelerator(std::string caption) {
    if (size_t i = caption.find("(&"); i != std::string::npos && caption.back() == ')') caption.erase(i);
    return caption;
}

/// Shows a page as a click on its tab does: nothing when it is up already, else the page control's
/// show handler runs.
void showPage(const Call& c) {
    for (const auto& pages : ctl::pageControls) {
        for (size_t i = 0; i < pages.captions->size(); ++i) {
            const char* caption = (*pages.captions)[i];
            if (c.arg != caption && c.arg != withoutAccelerator(caption)) continue;
            ControlState& state = c.ed.controls.at(pages.control);
            if (!state.enabled || !state.visible || state.index == static_cast<int>(i)) return;
            state.index = static_cast<int>(i);
            state.text = caption;
            c.ed.controls.notify(pages.control);
            c.ed.controls.run(c.ed, pages.control);
            return;
        }
    }
    throw ScriptError("no page " + c.arg);
}

/// A click on the line grid's column title of that field; a hidden column has no title to click.
void clickTitle(const Call& c) {
    const int column = gridColumnOf(c.ed, c.arg);
    if (column < 0) throw ScriptError("no grid column " + c.arg);
    if (!c.ed.gridColumns[static_cast<size_t>(column)].visible) return;
    c.ed.run([&] { views::sortByTitle(c.ed, column); });
}

void printFocus(const Call& c) { emit(c.out, focusText(c.ed)); }

/// Every script command, one a line, in the order `--help` lists them. The value of "choose",
/// "search", "library_writes" and "in_window" is read as written (a list or an object); the others
/// take it as text.
constexpr Command kCommands[] = {
    {"key", nullptr, pressKey, R"({"key":"F5"})",
     "press a shortcut or key where the focus is (F1, F2, F4 to F9, Ctrl+P, Ctrl+W, Ctrl+F1, Ctrl+Alt+A,\n"
     "Enter, Escape, Tab, Up, Down, Insert, Ctrl+Delete, ...)"},
    {"button", nullptr, pressButton, R"({"button":"單據覆製"})", "press a button, menu item or check box by its caption"},
    {"set", "value", setField, R"({"set":"CDS_SaleMaster.CUST_ID","value":"C001"})",
     "assign a field of a record set (its validation runs; a line field puts the cursor in its cell)"},
    {"type", "value", typeInto, R"({"type":"Ed_BillDate","value":"2008/02/27"}  {"type":"CDS_SaleMaster.NOTE","value":"x"})",
     "type into a named control or a field's box and leave it (its own handling runs; a list chooses the\n"
     "entry; a radio group takes a caption or the value it stores, Rg_TrninFlag \"0\" to \"3\")"},
    {"read", nullptr, readNamed, R"({"read":"Lbl_CloseDay"})",
     "print a control: text, enabled, visible, readonly; checked (check box), index and the chosen caption\n"
     "(radio group), items (list, drop-down; a grid's rows), columns (a grid's field, title, width);\n"
     "bsSkinDBGrid1 is the line grid, a record set's name its grid; Btn_ names the window's buttons"},
    {"click", nullptr, click, R"({"click":"Btn_Proj"})",
     "click a named control (a button, a box: the cursor goes there, a check box: it is ticked)"},
    {"dblclick", nullptr, doubleClick, R"({"dblclick":"Ed_MasterBillId"})", "double-click a named control"},
    {"page", nullptr, showPage, R"({"page":"再洽資料"})",
     "show a page of a page control by its caption (its show handlers run, as a click on the tab)"},
    {"title", nullptr, clickTitle, R"({"title":"V_QTY"})", "click the line grid's column title of that field"},
    {"focus", nullptr, printFocus, R"({"focus":true})",
     "print which named control has the focus ({\"focus\":\"bsSkinDBGrid1\",\"column\":field} in the grid)"},
    {"line", nullptr, lineCommand, R"({"line":"append"})", "append, post, cancel, delete on CDS_SaleSub"},
    {"move", nullptr, moveInList, R"({"move":"next"})", "first, prior, next, last in the bill list"},
    {"locate", "value", locate, R"({"locate":"MASTERBILLID","value":"..."})", "find a bill in the list"},
    {"running", nullptr, markRunning, R"({"running":"Stripel.exe"})",
     "from now on the sibling program counts as running"},
    {"answer", nullptr, answer, R"({"answer":"Yes"})",
     "answer the next question, input box or file dialog (Yes, No, a text, a path); answers before\n"
     "any other command are there for the questions asked while the editor opens"},
    {"today", nullptr, setToday, R"({"today":"2008/02/27"})", "fix the date (the time of day stays)"},
    {"now", nullptr, setNow, R"({"now":"2008/02/27 10:11:12.345"})", "fix the clock"},
    {"width", nullptr, setWidth, R"({"width":800})",
     "the window's width from now on (under 850 the memo is hidden and the lower page shows the basic\n"
     "data; default 1024)"},
    {"dump", nullptr, dump, R"({"dump":"CDS_SaleSub"}  {"dump":"CDS_SaleSub","all":true})",
     "print the current record, or every record"},
    {"unit", nullptr, chooseUnit, R"({"unit":"箱"})", "choose the unit menu item of that caption on the current line"},
    {"sql", nullptr, runSql, R"({"sql":"select ..."})", "run a read-only query and print its rows"},
    {"choose", nullptr, choose, R"({"choose":"C001"}  {"choose":{"COL":"v"}}  {"choose":["P001","P002"]}  {"choose":"OK"}  {"choose":null})",
     "how the next window closes: the row with that key, several rows marked, accepted as it stands, or\n"
     "cancelled (nothing queued: cancelled)"},
    {"search", nullptr, queueSearch, R"({"search":{"column":"CUST_NAME","mode":2,"text":"..."}}  {"search":{"sql":"SELECT ..."}})",
     "the next window searches: a column with mode 0 exact, 1 prefix, 2 contains; or the query typed into\n"
     "its query box, searched with its column choice as it stands"},
    {"library_writes", nullptr, libraryWrites, R"({"library_writes":{"PT600Dll.dll":{"temppdt.dat":"..."}}})",
     "files the library writes into the working folder when it is next called"},
    {"in_window", nullptr, inWindow, R"({"in_window":[{"type":"Edit1","value":"x"},{"click":"開始尋找"}]})",
     "commands the next window runs on its own controls after its searches (below)"},
};
}  // namespace

std::span<const Command> commands() { return kCommands; }

}  // namespace morvel::script
