/*
 * Runs one search window over either the caller's record set or one loaded from the spec's table
 * and columns. The constructor settles where rows come from, which columns searches select and
 * which columns name a row; opening then opens those rows, titles them and shows them. Searches
 * put other results in their place, and reset returns to the base rows. The last column query
 * waits in lastBuilt_ and reaches the editor-wide LastSearchSQL only on accept. SearchFields is
 * editor-wide as well, so constructing another dialog or a picker changes what later searches here
 * select.
 */
#include "lookup/LookupDialog.h"

#include "entry/Editor.h"
#include "lookup/messages.h"
#include "lookup/names.h"
#include "platform/text.h"

namespace morvel::lookup {

// The base class is initialised before the members, so IniSection is read before lookupSpec is
// moved from. In the body only spec_ may be used.
LookupDialog::LookupDialog(Editor& editor, LookupSpec lookupSpec, RecordSet* base)
    : SearchWindow(editor, msg::LookupCaption, WindowKind::Lookup, lookupSpec.IniSection), spec_(std::move(lookupSpec)), base_(base) {
    multiSelect = spec_.multiSelect;
    controls.declare(ctl::Memo).text = msg::MemoPlaceholder;
    buttons[msg::LookupOk].run = [this] { accept(); };
    buttons[msg::LookupCancel].run = [this] { cancel(); };
    keys["Enter"] = [this] { gridEnter(); };
    keys["Escape"] = [this] { cancel(); };

    std::string fields;
    if (!base_) {
        ownBase_ = std::make_unique<RecordSet>("CDS_Base");
        for (const auto& c : spec_.columns) fields += (fields.empty() ? "" : ",") + c.name;
        // A copy, because columnQuery passes the spec's own tail on behind a search condition,
        // where the leading AND must stay.
        SqlQuery tail = spec_.SqlTail;
        // The tail's conditions begin with AND; alone they need a WHERE to follow.
        if (!tail.sql.empty()) {
            // " AND A = 1" becomes "WHERE 1 = 1 AND A = 1"; a tail that starts with ORDER BY goes
            // through unchanged.
            size_t i = tail.sql.find_first_not_of(' ');
            if (i != std::string::npos && (tail.sql.compare(i, 4, "AND ") == 0 || tail.sql.compare(i, 4, "and ") == 0))
                tail.sql = "WHERE 1 = 1 " + tail.sql.substr(i);
        }
        const SqlQuery q = buildList(fields, spec_.TableName, tail);
        // The provider keeps its own copy of q, since rows are fetched in opening, after this
        // constructor's locals are gone. The editor is held by reference and must outlive the
        // record set.
        ownBase_->setProvider([&editor, q] { return db::Query::asRowSource(editor.read().query(q.sql, q.params)); });
        ownBase_->setPacketRecords(kPacketRows);
        base_ = ownBase_.get();
    } else {
        // Calculated fields are left out because the list goes into a SELECT and the table has no
        // such columns.
        for (const auto& f : base_->fields())
            if (!f->calculated()) fields += (fields.empty() ? "" : ",") + f->name();
    }
    state(editor).SearchFields = fields;
    if (spec_.keyColumns.empty()) {
        if (!spec_.columns.empty()) keyColumns = {spec_.columns.front().name};
    } else {
        keyColumns = spec_.keyColumns;
    }
}

void LookupDialog::opening() {
    if (!base_->active()) base_->open();
    if (ownBase_)
        for (const auto& c : spec_.columns)
            if (Field* f = base_->findField(c.name)) f->caption = c.caption;
    // Last resort for the key: without spec columns the constructor had no name to use, and the
    // fields are certain only once the set is open.
    if (keyColumns.empty() && base_->fieldCount() > 0) keyColumns = {base_->fieldAt(0).name()};
    std::vector<std::string> captions, names;
    if (!ownBase_ && !spec_.columns.empty()) {
        // The caller's record set serves other views too: its own captions stay as they are.
        for (const auto& c : spec_.columns) {
            // Skipping a column the set lacks keeps captions and names the same length, paired by
            // position.
            if (!base_->findField(c.name)) continue;
            captions.push_back(c.caption.empty() ? c.name : c.caption);
            names.push_back(c.name);
        }
    } else {
        for (const auto& f : base_->fields()) {
            if (!f->visible) continue;
            captions.push_back(f->caption.empty() ? f->name() : f->caption);
            names.push_back(f->name());
        }
    }
    setColumns(captions, names);
    readMemory(true);
    // Forgets the previous opening's query, so accepting without a column search stores an empty
    // one.
    lastBuilt_ = {};
    show(base_);
}

bool LookupDialog::Execute() { return execute(editor_.prompter); }

bool LookupDialog::accepting() {
    state(editor_).LastSearchSQL = lastBuilt_;
    return true;
}

std::string LookupDialog::SelectedValues(const std::string& name) const {
    std::string out;
    RecordSet* set = shown_;
    if (!set || !set->findField(name)) return out;
    const int fi = set->field(name).index();
    for (int r : marked()) {
        if (!out.empty()) out += '\n';
        out += set->valueAt(r, fi).toText();
    }
    return out;
}

// Shows the base rows again without building a query; lastBuilt_ stays, so an accept after a reset
// still hands over the last search.
void LookupDialog::reset() {
    controls.at(ctl::Text).text.clear();
    controls.notify(ctl::Text);
    show(base_);
}

void LookupDialog::textEnter() {
    if (!controls.at(ctl::Text).text.empty()) runSearch();
}

void LookupDialog::memoClicked() {
    // Only the first line is compared, and without a line break that is the whole text. A query
    // the operator has typed therefore survives the click.
    const std::string& t = controls.at(ctl::Memo).text;
    if (t.substr(0, t.find('\n')) == msg::MemoPlaceholder) {
        controls.at(ctl::Memo).text.clear();
        controls.notify(ctl::Memo);
    }
}

void LookupDialog::titleClicked(const std::string& field) {
    if (!shown_ || !shown_->findField(field)) return;
    shown_->setIndexFieldNames(field);
    setIncrementalColumn(field);
    updateNavigation();
    focus(ctl::Incremental);
}

SqlQuery LookupDialog::columnQuery(const std::string& column, bool textColumn, MatchMode mode, const std::string& text) {
    lastBuilt_ = buildSearch(state(editor_).SearchFields, spec_.TableName, column, textColumn, mode, text,
                             spec_.SqlTail, Comparison::LikeForText);
    return lastBuilt_;
}

bool LookupDialog::otherSearch() {
    // Only a memo that begins with the upper-case word is the operator's own query; it is run as
    // typed, but alone, read-only, and only when the server reports a plain select.
    const std::string& memo = controls.at(ctl::Memo).text;
    // A memo shorter than six characters, or one starting with "select", compares unequal and is
    // not taken as a query.
    if (memo.compare(0, 6, "SELECT") != 0) return false;
    try {
        showResult({memo, {}}, true);
    } catch (const db::NotASelectError&) {
        editor_.prompter.warning(msg::OnlySelect);
    }
    // Also true after the warning: a refused query still counts as the operator's choice of
    // search. lastBuilt_ is not touched, so a typed query never reaches LastSearchSQL.
    return true;
}

std::string LookupDialog::captionOf(const std::string& field) const {
    for (const auto& c : spec_.columns)
        if (!c.caption.empty() && equalsIgnoreCase(c.name, field)) return c.caption;
    for (const auto& f : base_->fields())
        if (equalsIgnoreCase(f->name(), field))
            return f->caption.empty() ? f->name() : f->caption;
    return field;
}

// A column the base set does not know counts as text. The answer matters because the search is
// built with LikeForText.
bool LookupDialog::isTextColumn(const std::string& field) const {
    const Field* f = base_->findField(field);
    return !f || f->type() == FieldType::Text;
}

}  // namespace morvel::lookup
