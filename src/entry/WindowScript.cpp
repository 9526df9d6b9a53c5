/*
 * Plays queued operator input into windows as the prompter opens them. The queue functions fill
 * the visit at the back of visits_, and run() takes one from the front for each window. Within a
 * visit the searches come first, then the commands looked up through findVerb(), then background
 * work, and last the choice that closes the window. Results and script errors leave as JSON lines
 * through emit(). An unknown command or control is reported and the visit goes on, while a row
 * that cannot be found cancels the window.
 */
#include "entry/WindowScript.h"

#include "entry/Json.h"
#include "platform/sys/Prompter.h"

namespace morvel {
namespace {

// Key as text for the error line: the pairs A, 1 and B, 2 give "A = 1, B = 2"; a pair without a
// column name gives just its value.
std::string keyText(const WindowKey& key) {
    std::string s;
    for (const auto& [column, value] : key) {
        if (!s.empty()) s += ", ";
        s += (column.empty() ? std::string() : column + " = ") + value.toText();
    }
    return s;
}

std::string rowObject(const RecordSet& set, int row) {
    json::ObjectWriter w;
    for (const auto& f : set.fields()) w.value(f->name(), set.valueAt(row, f->index()));
    return w.done();
}

}  // namespace

/// Every window command, one a line.
const WindowScript::Verb* WindowScript::findVerb(const std::string& name) {
    // The table is static, so the returned pointer stays valid. "button" and "click" share one
    // handler.
    static constexpr Verb verbs[] = {
        {"type", false, &WindowScript::type},
        {"button", false, &WindowScript::click},
        {"click", false, &WindowScript::click},
        {"read", false, &WindowScript::read},
        {"answer", true, &WindowScript::answer},
    };
    for (const Verb& v : verbs)
        if (name == v.name) return &v;
    return nullptr;
}

void WindowScript::attach(ScriptedPrompter& prompter) {
    prompter_ = &prompter;
    // The prompter keeps a callback to this object, so the script must outlive its use by the
    // prompter.
    prompter.onWindow = [this](Window& w) { return run(w); };
}

WindowVisit& WindowScript::building() {
    // A visit is complete once it has a choice. Queueing a search, a choice and another search
    // therefore makes two visits, the second still open for more input.
    if (visits_.empty() || visits_.back().choice) visits_.emplace_back();
    return visits_.back();
}

void WindowScript::queueSearch(const WindowSearch& search) { building().searches.push_back(search); }

void WindowScript::queueCommands(const std::vector<WindowCommand>& commands) {
    // Even an empty command list starts a visit here, and that visit will use up a window.
    auto& v = building().commands;
    v.insert(v.end(), commands.begin(), commands.end());
}

void WindowScript::queueChoice(const WindowChoice& choice) { building().choice = choice; }

void WindowScript::type(Window& w, const WindowCommand& c) { w.type(c.target, c.value); }

void WindowScript::click(Window& w, const WindowCommand& c) {
    // The name is tried as a button or control first and as a key second, so "F3" works unless
    // something clickable bears that name.
    if (!w.click(c.target) && !w.key(c.target))
        emit(json::ObjectWriter().str("error", w.caption() + ": no button " + c.target).done());
}

void WindowScript::answer(Window&, const WindowCommand& c) {
    // The value only waits in the prompter, so this command must come before the one that raises
    // the question.
    if (prompter_) prompter_->queue(c.value);
}

void WindowScript::read(Window& w, const WindowCommand& command) {
    const std::string& name = command.target;
    json::ObjectWriter o;
    o.str("control", name);
    // Grid names win over buttons and controls. A grid name whose record set is null falls through
    // to those lookups.
    RecordSet* grid = name == w.gridName ? w.rows() : name == w.detailGridName ? w.detailRows() : nullptr;
    if (grid) {
        RecordSet& set = *grid;
        std::string items = "[";
        // An inactive set prints an empty list, and an active one prints the rows it holds now
        // without fetching more.
        if (set.active())
            for (int r = 0; r < set.recordCount(); ++r) items += (r ? "," : "") + rowObject(set, r);
        o.raw("items", items + "]");
        emit(o.done());
        return;
    }
    if (auto b = w.buttons.find(name); b != w.buttons.end()) {
        o.str("text", name).raw("enabled", b->second.enabled ? "true" : "false");
        emit(o.done());
        return;
    }
    if (!w.controls.has(name)) {
        emit(json::ObjectWriter().str("error", w.caption() + ": no control " + name).done());
        return;
    }
    const ControlState& c = w.controls[name];
    o.str("text", c.text).raw("enabled", c.enabled ? "true" : "false");
    if (!c.items.empty()) {
        std::string items = "[";
        for (size_t i = 0; i < c.items.size(); ++i) items += (i ? "," : "") + json::quote(c.items[i]);
        o.raw("items", items + "]");
    }
    emit(o.done());
}

bool WindowScript::run(Window& w) {
    WindowVisit visit;
    // The visit leaves the queue before anything runs, because a handler may open another window,
    // which re-enters this function and must get the next visit.
    if (!visits_.empty()) {
        visit = std::move(visits_.front());
        visits_.pop_front();
    }
    for (const auto& s : visit.searches) {
        // A search or command may close the window; the rest of its kind is then dropped.
        if (!w.isOpen()) break;
        if (!w.search(s)) emit(json::ObjectWriter().str("error", w.caption() + ": this window has no search").done());
    }
    RecordSet* rows = w.rows();
    emit(json::ObjectWriter()
             .str("dialog", w.caption())
             .raw("rows", std::to_string(rows && rows->active() ? rows->recordCount() : 0))
             .done());
    for (const auto& c : visit.commands) {
        if (!w.isOpen()) break;
        if (const Verb* verb = findVerb(c.verb))
            (this->*verb->run)(w, c);
        else
            emit(json::ObjectWriter().str("error", w.caption() + ": no window command " + c.verb).done());
    }
    // The body is empty because idle() does the work itself and reports whether more is left.
    while (w.isOpen() && w.idle()) {
    }
    // A window closed by its commands or idle work keeps that result, and the queued choice is
    // discarded with the visit.
    if (!w.isOpen()) return true;
    // A working window runs its work to the end (unless its commands cancelled it) and closes itself.
    if (w.working()) {
        bool more = true;
        while (more && w.isOpen()) w.run([&] { more = w.step(); });
        // The queued choice plays no part for a working window: it is accepted, and cancelled if
        // it refuses.
        if (w.isOpen()) w.run([&] { w.accept(); });
        if (w.isOpen()) w.run([&] { w.cancel(); });
        return true;
    }
    const WindowChoice choice = visit.choice.value_or(WindowChoice{});
    switch (choice.kind) {
        case WindowChoice::Kind::Cancel: w.run([&] { w.cancel(); }); break;
        case WindowChoice::Kind::Accept: w.run([&] { w.accept(); }); break;
        case WindowChoice::Kind::Rows: {
            // Without several, each key just moves the current row, so the last one counts. With
            // no keys the window is accepted on the row it already shows.
            for (const auto& key : choice.keys) {
                if (!w.locate(key)) {
                    emit(json::ObjectWriter().str("error", w.caption() + ": no row " + keyText(key)).done());
                    w.run([&] { w.cancel(); });
                    return true;
                }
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
