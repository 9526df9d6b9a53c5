/*
 * Carries out what an operator does in a window, without needing a screen: finding and marking
 * rows, typing, clicking, pressing keys, accepting and cancelling. execute stores the prompter
 * that run reports through, lets the prompter show the window and returns the result; accept and
 * cancel both close through finish. Marked rows are held as bookmarks and turned into positions
 * only on request.
 */
#include "entry/Window.h"

#include <algorithm>

#include "platform/sys/Prompter.h"

namespace morvel {

Window::Window(std::string caption, WindowKind kind) : caption_(std::move(caption)), kind_(kind) {}

bool Window::search(const WindowSearch&) { return false; }

// Resolves the columns first, so an unknown one fails before any row is read. Values are compared
// as text.
bool Window::locate(const WindowKey& key) {
    RecordSet* set = rows();
    if (!set || !set->active() || key.empty()) return false;
    std::vector<std::pair<int, std::string>> want;
    for (const auto& [column, value] : key) {
        std::string name = column.empty() && !keyColumns.empty() ? keyColumns.front() : column;
        Field* f = set->findField(name);
        if (!f) return false;
        want.emplace_back(f->index(), value.toText());
    }
    auto matches = [&](int r) {
        return std::all_of(want.begin(), want.end(),
                           [&](const auto& w) { return set->valueAt(r, w.first).toText() == w.second; });
    };
    for (int r = 0;; ++r) {
        // Fetches only when the loaded rows are used up; the next line ends the search if a packet
        // brought no row.
        if (r >= set->recordCount() && !set->fetchPacket()) return false;
        if (r >= set->recordCount()) return false;
        if (matches(r)) {
            // Row positions count from 0 and record numbers from 1: a match at r = 4 makes record
            // 5 current.
            set->setRecNo(r + 1);
            return true;
        }
    }
}

void Window::mark() {
    RecordSet* set = rows();
    if (!set || set->isEmpty()) return;
    Bookmark b = set->bookmark();
    if (std::find(marked_.begin(), marked_.end(), b) == marked_.end()) marked_.push_back(b);
}

void Window::setMarked(const std::vector<int>& rowPositions) {
    marked_.clear();
    RecordSet* set = rows();
    if (!set) return;
    for (int r : rowPositions)
        if (Bookmark b = set->bookmarkAt(r)) marked_.push_back(b);
}

// Rows whose bookmark no longer resolves are left out, so the result can be shorter than the
// marking.
std::vector<int> Window::marked() const {
    std::vector<int> out;
    RecordSet* set = const_cast<Window*>(this)->rows();
    if (!set) return out;
    for (const auto& b : marked_)
        if (int r = set->rowOf(b); r >= 0) out.push_back(r);
    return out;
}

void Window::type(const std::string& name, const std::string& text) {
    // A name known only by its handlers keeps no state; a name unknown altogether throws.
    ControlState transient;
    const bool handlersOnly = !controls.has(name) && controls.knows(name);
    auto& c = handlersOnly ? transient : controls.at(name);
    if (!c.enabled || !c.visible || c.readOnly) return;
    // The cursor is in the box being typed into; its view has it already.
    focusTarget = name;
    c.type(text);
    controls.notify(name);
    // The exit handler is skipped when the change handler ended early.
    if (!controls.run(*this, name)) return;
    controls.runExit(*this, name);
}

bool Window::click(const std::string& name) {
    if (auto b = buttons.find(name); b != buttons.end()) {
        // A disabled or hidden button does nothing, yet still counts as found, so the caller
        // reports no missing name.
        if (b->second.enabled && b->second.visible && b->second.run) run(b->second.run);
        return true;
    }
    if (controls.onChange.count(name)) {
        if (!controls.has(name) || controls.at(name).enabled) controls.run(*this, name);
        return true;
    }
    if (controls.has(name) || name == gridName || name == detailGridName) {
        // A click puts the cursor into a control that takes it.
        const bool takes = !controls.has(name) || (controls.at(name).enabled && controls.at(name).visible);
        if (takes) focus(name);
        return true;
    }
    return false;
}

bool Window::key(const std::string& name) {
    if (auto c = controlKeys.find(focusTarget); c != controlKeys.end()) {
        if (const Handler* k = handlerFor(c->second, name)) {
            run(*k);
            return true;
        }
    }
    const Handler* k = handlerFor(keys, name);
    if (!k) return false;
    run(*k);
    return true;
}

bool Window::run(const std::function<void()>& action) { return runOperatorAction(prompter_, action); }

bool Window::execute(Prompter& prompter) {
    prompter_ = &prompter;
    accepted_ = false;
    open_ = true;
    opening();
    // A prompter that cannot show windows leaves it open: that is a cancel.
    prompter.openWindow(*this);
    // Still open means that neither accept nor cancel was called.
    if (open_) finish(false);
    closing();
    return accepted_;
}

void Window::accept() {
    if (!open_ || !accepting()) return;
    finish(true);
}

void Window::cancel() {
    if (open_) finish(false);
}

void Window::finish(bool accepted) {
    accepted_ = accepted;
    // Cleared before the view closes, so a cancel called by the closing view finds the window
    // closed and cannot overwrite the result.
    open_ = false;
    if (closeView) closeView();
}

}  // namespace morvel
