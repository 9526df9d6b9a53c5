/*
 * Plays queued input into the windows the editor opens, in place of an operator, and reports what
 * happens as JSON objects through emit. The queue functions gather searches, commands and one
 * choice into visits, and each window that opens takes the visit at the front, so visits must be
 * queued in the order the windows will open. run plays a visit in a fixed order: searches,
 * commands, idle work, then the choice, and it stops early once the window has closed.
 */
#include "entry/WindowScript.h"

#include "entry/Json.h"
#include "platform/sys/Prompter.h"
#include "platform/text.h"

namespace morvel {
namespace {

// Names a row in error messages: the pairs A, 1 and B, 2 give "A = 1, B = 2". A pair without a
// column name shows just its value.
std::string keyText(const WindowKey& key) {
    std::string s;
    for (const auto& [column, value] : key) {
        if (!s.empty()) s += ", ";
        s += (column.empty() ? std::string() : column + " = ") + value.toText();
    }
    return s;
}

// Reads by row position, so printing rows does not move the window's current record.
std::string rowObject(const RecordSet& set, int row) {
    json::ObjectWriter w;
    for (const auto& f : set.fields()) w.value(f->name(), set.valueAt(row, f->index()));
    return w.done();
}

std::string textList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json::quote(items[i]);
    return out + "]";
}

}  // namespace

// ControlState has both a checked flag and an index whatever the control is, so the name's prefix
// decides which of them is printed.
bool isCheckBoxName(const std::string& name) { return startsWith(name, "Chk_") || startsWith(name, "CheckBox"); }
bool isRadioGroupName(const std::string& name) { return startsWith(name, "Rg_") || startsWith(name, "RadioGroup"); }

// The enabled flag is passed apart from the state so that a caller can report a value other than
// the stored one. An empty item list is left out altogether.
void writeControlState(json::ObjectWriter& w, const std::string& name, const ControlState& state, bool enabled) {
    w.raw("enabled", enabled ? "true" : "false")
        .raw("visible", state.visible ? "true" : "false")
        .raw("readonly", state.readOnly ? "true" : "false");
    if (isCheckBoxName(name)) w.raw("checked", state.checked ? "true" : "false");
    if (isRadioGroupName(name)) w.raw("index", std::to_string(state.index));
    if (!state.items.empty()) w.raw("items", textList(state.items));
}

std::string columnsText(const std::vector<GridColumnText>& columns) {
    std::string out = "[";
    for (size_t i = 0; i < columns.size(); ++i)
        out += (i ? "," : "") + json::ObjectWriter()
                                    .str("field", columns[i].field)
                                    .str("title", columns[i].title)
                                    .raw("width", std::to_string(columns[i].width))
                                    .done();
    return out + "]";
}

// A field without a caption is titled by its name, and the field's size serves as the column
// width.
std::vector<GridColumnText> recordSetColumns(const RecordSet& set) {
    std::vector<GridColumnText> out;
    for (const auto& f : set.fields())
        out.push_back({f->name(), f->caption.empty() ? f->name() : f->caption, f->size()});
    return out;
}

/// Every window command, one a line.
const std::vector<WindowScript::Verb>& WindowScript::verbs() {
    static const std::vector<Verb> list = {
        {"type", false, &WindowScript::type, R"({"type":"Edit1","value":"x"})",
         "type into a control of the window and leave it"},
        {"button", false, &WindowScript::click, R"({"button":"開始尋找"})", "press a button of the window by caption"},
        {"click", false, &WindowScript::click, R"({"click":"ListBox1"})",
         "click a button or any named control of the window (it takes the focus)"},
        {"read", false, &WindowScript::read, R"({"read":"Label2"})",
         "print a control of the window (the row grid's name: its rows and columns)"},
        {"key", false, &WindowScript::key, R"({"key":"Delete"})",
         "press a key where the window's focus is (the focused control's key, else the window's)"},
        {"title", false, &WindowScript::title, R"({"title":"CUST_NAME"})",
         "click the title of the row grid's column of that field"},
        {"focus", false, &WindowScript::focus, R"({"focus":true})", "print which control of the window has the focus"},
        {"answer", true, &WindowScript::answer, R"({"answer":"Yes"})", "answer the next question the window asks"},
    };
    return list;
}

// The pointer goes into a static table that is not changed after it is built, so it stays valid.
// An unknown name gives null, which run reports as an error.
const WindowScript::Verb* WindowScript::findVerb(const std::string& name) {
    for (const Verb& v : verbs())
        if (name == v.name) return &v;
    return nullptr;
}

void WindowScript::attach(ScriptedPrompter& prompter) {
    prompter_ = &prompter;
    // The callback holds this object's address, so the script must outlive any window the prompter
    // may still open.
    prompter.onWindow = [this](Window& w) { return run(w); };
}

// A choice completes a visit. Queueing a search, a choice and then a command gives two visits: the
// first with the search and the choice, the second with only the command so far.
WindowVisit& WindowScript::building() {
    if (visits_.empty() || visits_.back().choice) visits_.emplace_back();
    return visits_.back();
}

void WindowScript::queueSearch(const WindowSearch& search) { building().searches.push_back(search); }

void WindowScript::queueCommands(const std::vector<WindowCommand>& commands) {
    auto& v = building().commands;
    v.insert(v.end(), commands.begin(), commands.end());
}

void WindowScript::queueChoice(const WindowChoice& choice) { building().choice = choice; }

void WindowScript::type(Window& w, const WindowCommand& c) {
    const auto& ctls = w.controls;
    // Checked beforehand because Window::type throws for a name it does not know at all; this way
    // the script gets an error object and goes on.
    if (!ctls.knows(c.target))
        emit(json::ObjectWriter().str("error", w.caption() + ": no control " + c.target).done());
    else
        w.type(c.target, c.value);
}

void WindowScript::click(Window& w, const WindowCommand& c) {
    // A name that is nothing clickable is tried as a key, so a click on "F3" works where the
    // window handles that key. The error comes only when both fail.
    if (!w.click(c.target) && !w.key(c.target))
        emit(json::ObjectWriter().str("error", w.caption() + ": no button " + c.target).done());
}

void WindowScript::key(Window& w, const WindowCommand& c) {
    if (!w.key(c.target)) emit(json::ObjectWriter().str("error", w.caption() + ": no key " + c.target).done());
}

void WindowScript::title(Window& w, const WindowCommand& c) {
    RecordSet* rows = w.rows();
    // titleClicked returns nothing, so a wrong column name has to be caught here to be reported.
    if (!rows || !rows->findField(c.target)) {
        emit(json::ObjectWriter().str("error", w.caption() + ": no column " + c.target).done());
        return;
    }
    w.run([&] { w.titleClicked(c.target); });
}

void WindowScript::focus(Window& w, const WindowCommand&) {
    emit(json::ObjectWriter().str("focus", w.focusTarget).done());
}

void WindowScript::answer(Window&, const WindowCommand& c) {
    // The answer waits in the prompter's queue, so this command must come before the one that
    // raises the question.
    if (prompter_) prompter_->queue(c.value);
}

// Looks the name up among the grids first, then the buttons, then the controls, and prints the
// first match. A grid name whose record set is null falls through to the later lookups.
void WindowScript::read(Window& w, const WindowCommand& command) {
    const std::string& name = command.target;
    json::ObjectWriter o;
    o.str("control", name);
    RecordSet* grid = name == w.gridName ? w.rows() : name == w.detailGridName ? w.detailRows() : nullptr;
    if (grid) {
        RecordSet& set = *grid;
        std::string items = "[";
        // An inactive set prints an empty row list but still lists its columns. Only rows already
        // fetched are printed.
        if (set.active())
            for (int r = 0; r < set.recordCount(); ++r) items += (r ? "," : "") + rowObject(set, r);
        o.raw("enabled", "true").raw("visible", "true").raw("readonly", "true").raw("items", items + "]");
        o.raw("columns", columnsText(recordSetColumns(set)));
        emit(o.done());
        return;
    }
    if (auto b = w.buttons.find(name); b != w.buttons.end()) {
        // A hidden button is reported as disabled too, matching Window::click, which runs a button
        // only when it is both enabled and visible.
        o.str("text", name)
            .raw("enabled", b->second.enabled && b->second.visible ? "true" : "false")
            .raw("visible", b->second.visible ? "true" : "false");
        emit(o.done());
        return;
    }
    if (!w.controls.has(name)) {
        emit(json::ObjectWriter().str("error", w.caption() + ": no control " + name).done());
        return;
    }
    const ControlState& c = w.controls.at(name);
    // Guards the item lookup below: with three items, an index of -1 or 3 gives an empty text.
    const bool chosen = c.index >= 0 && c.index < static_cast<int>(c.items.size());
    o.str("text", isRadioGroupName(name) ? (chosen ? c.items[static_cast<size_t>(c.index)] : std::string()) : c.text);
    writeControlState(o, name, c, c.enabled);
    emit(o.done());
}

bool WindowScript::run(Window& w) {
    WindowVisit visit;
    if (!visits_.empty()) {
        // Taken off the queue before anything runs, so a second window opened by a handler of this
        // one gets the next visit. With nothing queued the visit stays empty.
        visit = std::move(visits_.front());
        visits_.pop_front();
    }
    for (const auto& s : visit.searches) {
        if (!w.isOpen()) break;
        if (!w.search(s)) emit(json::ObjectWriter().str("error", w.caption() + ": this window has no search").done());
    }
    // Asked for after the searches, since a search may have switched the window to other rows.
    RecordSet* rows = w.rows();
    emit(json::ObjectWriter()
             .str("dialog", w.caption())
             .raw("rows", std::to_string(rows && rows->active() ? rows->recordCount() : 0))
             .done());
    for (const auto& c : visit.commands) {
        // A command may itself have closed the window; the commands after it are then dropped.
        if (!w.isOpen()) break;
        if (const Verb* verb = findVerb(c.verb))
            (this->*verb->run)(w, c);
        else
            emit(json::ObjectWriter().str("error", w.caption() + ": no window command " + c.verb).done());
    }
    // The body is empty because idle does one piece of work itself and returns true while more is
    // left.
    while (w.isOpen() && w.idle()) {
    }
    if (!w.isOpen()) return true;
    // A working window runs its work to the end (unless its commands cancelled it) and closes itself.
    if (w.working()) {
        bool more = true;
        while (more && w.isOpen()) w.run([&] { more = w.step(); });
        if (w.isOpen()) w.run([&] { w.accept(); });
        // Reached when the accept was refused, so that a finished working window does not stay
        // open.
        if (w.isOpen()) w.run([&] { w.cancel(); });
        return true;
    }
    const WindowChoice choice = visit.choice.value_or(WindowChoice{});
    switch (choice.kind) {
        case WindowChoice::Kind::Cancel: w.run([&] { w.cancel(); }); break;
        case WindowChoice::Kind::Accept: w.run([&] { w.accept(); }); break;
        case WindowChoice::Kind::Rows: {
            for (const auto& key : choice.keys) {
                // One missing row cancels the whole choice, including rows already marked, so a
                // partial selection is not handed back.
                if (!w.locate(key)) {
                    emit(json::ObjectWriter().str("error", w.caption() + ": no row " + keyText(key)).done());
                    w.run([&] { w.cancel(); });
                    return true;
                }
                // Without several, nothing is marked and the row located last is simply the
                // current one when the window is accepted.
                if (choice.several) w.run([&] { w.mark(); });
            }
            w.run([&] { w.accept(); });
            break;
        }
    }
    // A refused accept leaves the window open; the operator then closes it.
    if (w.isOpen()) w.run([&] { w.cancel(); });
    return true;
}

}  // namespace morvel
