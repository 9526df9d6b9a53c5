/*
 * Runs the column search behind the lookup windows and keeps its result, controls and navigation
 * buttons in step. A search starts from the button, from leaving the match mode or from a script's
 * call to search(); runSearch() turns the controls into a query through the derived window's
 * hooks, and showResult() opens it. Rows reach the screen through show(), which sets the shared
 * pointer shown_ that navigation, incremental search and ValueOf() read. setColumns() has to come
 * before readMemory() or a search, because both check the column index against the lists it fills.
 */
#include "lookup/SearchWindow.h"

#include <algorithm>
#include <filesystem>

#include "entry/Editor.h"
#include "lookup/messages.h"
#include "lookup/names.h"
#include "platform/files/Ini.h"
#include "platform/text.h"

namespace morvel::lookup {

LookupState& state(Editor& editor) { return editor.part<LookupState>(); }

SearchWindow::SearchWindow(Editor& editor, std::string caption, WindowKind kind, std::string iniSection)
    : Window(std::move(caption), kind), editor_(editor), iniSection_(std::move(iniSection)) {
    gridName = ctl::Grid;
    controls.declare(ctl::Column);
    auto& mode = controls.declare(ctl::Mode);
    // The selected index is cast straight to MatchMode, so the rows of matchModes must stand in
    // the order of the enum's values.
    for (const auto& row : matchModes) mode.items.push_back(row.caption);
    mode.index = static_cast<int>(MatchMode::Contains);
    controls.declare(ctl::Text);
    controls.declare(ctl::Incremental);
    controls.onChange[ctl::Incremental] = [this] { incremental(controls.at(ctl::Incremental).text); };
    controls.onExit[ctl::Mode] = [this] { modeLeft(); };
    controls.onExit[ctl::Column] = [this] {};
    buttons[msg::Search].run = [this] { runSearch(); };
    buttons[msg::Reset].run = [this] { reset(); };
    // Wraps a RecordSet move as a button action. shown_ is read at click time, so the buttons
    // follow whichever rows are shown then.
    auto nav = [this](void (RecordSet::*move)()) {
        return [this, move] {
            if (shown_ && shown_->active()) (shown_->*move)();
            updateNavigation();
        };
    };
    buttons[msg::First].run = nav(&RecordSet::first);
    buttons[msg::Prior].run = nav(&RecordSet::prior);
    buttons[msg::Next].run = nav(&RecordSet::next);
    buttons[msg::Last].run = nav(&RecordSet::last);
}

bool SearchWindow::search(const WindowSearch& s) {
    // A typed query alone goes into the query box; the search column, mode and text stay as they
    // stand.
    if (!s.sql.empty() && s.column.empty()) {
        if (!controls.has(ctl::Memo)) return false;
        controls.at(ctl::Memo).text = s.sql;
        controls.notify(ctl::Memo);
        run([this] { runSearch(); });
        return true;
    }
    auto it = std::find_if(columnNames_.begin(), columnNames_.end(), [&](const std::string& n) { return equalsIgnoreCase(n, s.column); });
    // An unknown name gives index -1, which runSearch() answers with the NoColumn message;
    // search() still returns true.
    controls.at(ctl::Column).index = it == columnNames_.end() ? -1 : static_cast<int>(it - columnNames_.begin());
    controls.at(ctl::Column).text = it == columnNames_.end() ? std::string() : controls.at(ctl::Column).items[static_cast<size_t>(controls.at(ctl::Column).index)];
    controls.at(ctl::Mode).index = std::clamp(s.mode, 0, 2);
    controls.at(ctl::Text).text = s.text;
    if (!s.sql.empty()) {
        if (!controls.has(ctl::Memo)) return false;
        controls.at(ctl::Memo).text = s.sql;
    }
    // Handlers are notified only once column, mode and text are all set, so none sees a
    // half-changed search.
    controls.notify(ctl::Column);
    controls.notify(ctl::Mode);
    controls.notify(ctl::Text);
    run([this] { runSearch(); });
    return true;
}

void SearchWindow::runSearch() {
    const int index = controls.at(ctl::Column).index;
    if (index < 0 || index >= static_cast<int>(columnNames_.size())) {
        editor_.prompter.message(msg::NoColumn);
        return;
    }
    if (otherSearch()) return;
    const std::string& column = columnNames_[static_cast<size_t>(index)];
    // With nothing selected the index is -1, which the clamp turns into mode 0 before the cast.
    const int mode = std::clamp(controls.at(ctl::Mode).index, 0, 2);
    showResult(columnQuery(column, isTextColumn(column), static_cast<MatchMode>(mode), controls.at(ctl::Text).text));
}

void SearchWindow::modeLeft() {
    if (!controls.at(ctl::Text).text.empty() && controls.at(ctl::Column).index >= 0) runSearch();
}

void SearchWindow::showResult(const SqlQuery& q, bool selectOnly) {
    auto result = std::make_unique<RecordSet>("CDS_Query");
    Editor& ed = editor_;
    // The provider is kept by the result, so it holds its own copy of q, which is only a reference
    // parameter here.
    result->setProvider([&ed, q, selectOnly] {
        return db::Query::asRowSource(selectOnly ? ed.read().selectOnly(q.sql, q.params) : ed.read().query(q.sql, q.params));
    });
    result->setPacketRecords(kPacketRows);
    result->open();
    for (const auto& f : result->fields()) f->caption = captionOf(f->name());
    // Returning here destroys only the new result; query_ and shown_ are untouched.
    if (result->isEmpty()) {
        editor_.prompter.message(msg::NothingFound);
        return;
    }
    // The old result goes only after the new one is shown: views let go of it first.
    auto old = std::move(query_);
    query_ = std::move(result);
    show(query_.get());
    // The rows found are what the operator goes through next.
    focus(gridName);
}

void SearchWindow::show(RecordSet* rows) {
    // shown_ does not own the rows: whoever passes them must keep them alive until other rows are
    // shown.
    shown_ = rows;
    clearMarks();
    if (rowsChanged) rowsChanged();
    updateNavigation();
}

void SearchWindow::incremental(const std::string& text) {
    // The box's own change handler passes this very string, so text may alias the control and
    // change when updateNavigation() rewrites the box.
    controls.at(ctl::Incremental).text = text;
    if (incrementalColumn_.empty() || !shown_ || !shown_->active() || !shown_->findField(incrementalColumn_)) return;
    shown_->locate(incrementalColumn_, Value(text), true, true);
    updateNavigation();
}

void SearchWindow::updateNavigation() {
    const bool empty = !shown_ || !shown_->active() || shown_->isEmpty();
    const bool atStart = empty || shown_->recNo() == 1;
    // The last fetched row is the end only when nothing is left to fetch: on row 500 of 500
    // fetched with more on the server, Next and Last stay enabled. A single, fully fetched row
    // disables all four buttons.
    const bool atEnd = empty || (shown_->recNo() == shown_->recordCount() && shown_->allFetched());
    buttons[msg::First].enabled = !atStart;
    buttons[msg::Prior].enabled = !atStart;
    buttons[msg::Next].enabled = !atEnd;
    buttons[msg::Last].enabled = !atEnd;
    if (!incrementalColumn_.empty() && !empty && shown_->findField(incrementalColumn_) &&
        focusTarget != ctl::Incremental)
        controls.at(ctl::Incremental).text = shown_->field(incrementalColumn_).text();
}

Value SearchWindow::ValueOf(const std::string& name) const {
    // A null result can also mean that the column itself is null in the current row.
    if (!shown_ || !shown_->active() || shown_->isEmpty()) return {};
    for (const auto& f : shown_->fields())
        if (equalsIgnoreCase(f->name(), name)) return f->value();
    return {};
}

// Both lists need the same length and order, since a position in one is used as an index into the
// other.
void SearchWindow::setColumns(const std::vector<std::string>& captions, const std::vector<std::string>& names) {
    controls.at(ctl::Column).items = captions;
    columnNames_ = names;
}

void SearchWindow::readMemory(bool onlyIfFile) {
    const std::string path = editor_.hostFile("Search.ini");
    // Without a file the first column is still chosen, while mode and text keep their defaults.
    int column = 0;
    if (!onlyIfFile || std::filesystem::exists(path)) {
        IniFile ini(path);
        column = ini.readInteger(iniSection_, "Combo", 0);
        controls.at(ctl::Mode).index = std::clamp(ini.readInteger(iniSection_, "Radio", 0), 0, 2);
        controls.at(ctl::Text).text = ini.readString(iniSection_, "Edit", "");
    }
    auto& c = controls.at(ctl::Column);
    // A remembered position may no longer fit: 7 with five captions becomes -1, no column. A
    // stored -1 comes back the same way.
    c.index = column >= 0 && column < static_cast<int>(c.items.size()) ? column : -1;
    c.text = c.index >= 0 ? c.items[static_cast<size_t>(c.index)] : std::string();
}

void SearchWindow::writeMemory() {
    run([this] {
        IniFile ini(editor_.hostFile("Search.ini"));
        ini.writeInteger(iniSection_, "Combo", controls.at(ctl::Column).index);
        ini.writeInteger(iniSection_, "Radio", controls.at(ctl::Mode).index);
        ini.writeString(iniSection_, "Edit", controls.at(ctl::Text).text);
        ini.save();
    });
}

}  // namespace morvel::lookup
