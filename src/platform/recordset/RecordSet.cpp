// Fields and their definitions, finding a field by name, events and listeners, reading values, and
// whole-set copies and snapshots. Loading, navigation, search and editing have files of their own.
#include "platform/recordset/RecordSet.h"

#include "platform/text.h"

#include <algorithm>
#include <cmath>

#include "platform/recordset/DisplayFormat.h"

namespace morvel {

namespace {

/// Cuts a UTF-8 text to at most `chars` characters.
std::string cutToChars(const std::string& s, int chars) {
    // A size of 0 means no limit, so the text passes whole.
    if (chars <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. The cut falls on
        // the first byte of the character after the last allowed one, so no character is split:
        // three 3-byte characters cut to 2 leave 6 bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == chars) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------- Field

Value Field::coerce(const Value& v) const {
    // Null stays null for each field type; converting it would turn a missing value into text or a
    // number.
    if (v.isNull()) return v;
    switch (type_) {
        case FieldType::Text: return Value(cutToChars(v.toText(), size_));
        case FieldType::Number: {
            // Empty or blank text means "no value" here, so clearing an input gives null rather
            // than 0.
            if (v.isText() && v.toText().find_first_not_of(" \t") == std::string::npos) return Value();
            return Value(v.toNumber());
        }
        case FieldType::Integer: {
            if (v.isText() && v.toText().find_first_not_of(" \t") == std::string::npos) return Value();
            // llround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            if (v.isNumber()) return Value(static_cast<int64_t>(std::llround(v.toNumber())));
            return Value(v.toInteger());
        }
    }
    return v;
}

Value Field::value() const {
    // While the field is being validated, pending_ points at the new value, so a validator reading
    // its own field sees that and not the one in the row.
    if (pending_) return *pending_;
    return set_->currentValue(*this);
}

bool Field::isNull() const {
    Value v = value();
    // Empty text counts as null too, although value() still returns it as text.
    return v.isNull() || (v.isText() && v.toText().empty());
}

std::string Field::displayText() const { return formatForDisplay(value(), type_, displayFormat); }

void Field::set(const Value& v) { set_->assign(*this, v); }

// ---------------------------------------------------------------- definitions

RecordSet::RecordSet(std::string name) : name_(std::move(name)) {}
RecordSet::~RecordSet() = default;

// Each row stores its values by field index, so a field added while rows are loaded would have no
// slot in them.
static void requireInactiveForDefinition(const RecordSet& rs, const std::string& field) {
    if (rs.active())
        throw RecordSetError(rs.name() + ": cannot add field " + field + " while the set is open");
}

Field& RecordSet::addText(const std::string& name, int size, const std::string& caption) {
    requireInactiveForDefinition(*this, name);
    // fieldCount() is evaluated before the push, so the index equals the field's position in
    // fields_. Plain new is needed because the constructor is private and make_unique is no
    // friend. Holding fields by pointer keeps the returned reference valid when the vector grows.
    fields_.push_back(std::unique_ptr<Field>(new Field(this, name, FieldType::Text, size, fieldCount())));
    // An empty table makes the next findField() rebuild it with the new field.
    nameSlots_.clear();
    fields_.back()->caption = caption.empty() ? name : caption;
    return *fields_.back();
}

Field& RecordSet::addNumber(const std::string& name, const std::string& caption) {
    requireInactiveForDefinition(*this, name);
    fields_.push_back(std::unique_ptr<Field>(new Field(this, name, FieldType::Number, 0, fieldCount())));
    nameSlots_.clear();
    fields_.back()->caption = caption.empty() ? name : caption;
    return *fields_.back();
}

Field& RecordSet::addInteger(const std::string& name, const std::string& caption) {
    requireInactiveForDefinition(*this, name);
    fields_.push_back(std::unique_ptr<Field>(new Field(this, name, FieldType::Integer, 0, fieldCount())));
    nameSlots_.clear();
    fields_.back()->caption = caption.empty() ? name : caption;
    return *fields_.back();
}

Field& RecordSet::addCalculated(const std::string& name, FieldType type, Field::Compute compute,
                                const std::string& caption) {
    requireInactiveForDefinition(*this, name);
    fields_.push_back(std::unique_ptr<Field>(new Field(this, name, type, 0, fieldCount())));
    nameSlots_.clear();
    // A non-empty function is what makes calculated() true; from then on valueAt() calls it
    // instead of reading the row, and its result is not passed through coerce().
    fields_.back()->compute_ = std::move(compute);
    fields_.back()->caption = caption.empty() ? name : caption;
    fields_.back()->readOnly = true;
    return *fields_.back();
}

namespace {
// Folds A-Z before mixing, so names that differ only in ASCII case start probing at the same slot.
// findField() relies on this, since it compares names without regard to case.
size_t nameHash(std::string_view name) {
    size_t h = 1469598103934665603ull;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The cast keeps bytes above 127 from being sign-extended into the high bits.
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}
}  // namespace

void RecordSet::indexNames() const {
    // The size stays a power of two, so "& (size - 1)" can replace a modulo, and at least twice
    // the field count: 8 fields fit in 16 slots, 9 need 32.
    size_t size = 16;
    while (size < fields_.size() * 2) size *= 2;
    nameSlots_.assign(size, -1);
    // In field order, so that of two names alike the first is found, as a scan would.
    for (const auto& f : fields_) {
        size_t i = nameHash(f->name()) & (size - 1);
        while (nameSlots_[i] >= 0) i = (i + 1) & (size - 1);
        nameSlots_[i] = f->index();
    }
}

Field* RecordSet::findField(std::string_view name) {
    if (fields_.empty()) return nullptr;
    // True after a definition cleared the table, since its size is then 0.
    if (nameSlots_.size() < fields_.size() * 2) indexNames();
    const size_t mask = nameSlots_.size() - 1;
    // At least half the slots are free, so the probe for an unknown name ends at a -1.
    for (size_t i = nameHash(name) & mask; nameSlots_[i] >= 0; i = (i + 1) & mask) {
        Field* f = fields_[static_cast<size_t>(nameSlots_[i])].get();
        if (equalsIgnoreCase(f->name(), name)) return f;
    }
    return nullptr;
}

Field& RecordSet::field(std::string_view name) {
    if (Field* f = findField(name)) return *f;
    throw RecordSetError(name_ + ": Field '" + std::string(name) + "' not found");
}

const Field& RecordSet::field(std::string_view name) const {
    return const_cast<RecordSet*>(this)->field(name);
}

// ---------------------------------------------------------------- events and views

void RecordSet::on(Event e, Handler h) { handlers_.emplace_back(e, std::move(h)); }

// The size is read again on each pass, so a handler registered for the same event during the run
// is still called in it. An exception from a handler, such as Abort, skips the remaining ones and
// reaches the caller.
void RecordSet::fire(Event e) {
    // Copy: a handler may register further handlers.
    for (size_t i = 0; i < handlers_.size(); ++i)
        if (handlers_[i].first == e) {
            auto h = handlers_[i].second;
            h(*this);
        }
}

// The set keeps a bare pointer and does not own the listener, which must stay alive until it is
// removed. Adding it twice notifies it twice; one removal drops both.
void RecordSet::addListener(RecordSetListener* l) { listeners_.push_back(l); }

void RecordSet::removeListener(RecordSetListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void RecordSet::notifyState() {
    // State changes reach views even while controls are disabled: toolbars follow the state.
    for (auto* l : std::vector<RecordSetListener*>(listeners_)) l->stateChanged(*this);
}

void RecordSet::notifyData(Field* f) {
    // The single field is not remembered: enableControls() makes up for it with a full refresh.
    if (disableCount_ > 0) {
        pendingLayout_ = true;
        return;
    }
    for (auto* l : std::vector<RecordSetListener*>(listeners_)) l->dataChanged(*this, f);
}

void RecordSet::notifyLayout() {
    if (disableCount_ > 0) {
        pendingLayout_ = true;
        return;
    }
    for (auto* l : std::vector<RecordSetListener*>(listeners_)) l->layoutChanged(*this);
}

void RecordSet::disableControls() { ++disableCount_; }

void RecordSet::enableControls() {
    // Calls nest: after two disables only the second enable notifies. An enable without a disable
    // is ignored, so the count never goes negative.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingLayout_) {
        // Cleared before the listeners run, so that a change they make under their own disable can
        // set it again without being wiped out.
        pendingLayout_ = false;
        // Layout goes first, so views have re-read the rows before they are told about the current
        // one.
        notifyLayout();
        notifyData(nullptr);
    }
}

void RecordSet::setState(DataSetState s) {
    if (state_ == s) return;
    state_ = s;
    notifyState();
}

void RecordSet::requireActive() const {
    if (!active()) throw RecordSetError(name_ + ": Cannot perform this operation on a closed dataset");
}

// ---------------------------------------------------------------- reading

Value RecordSet::currentValue(const Field& f) const {
    if (!active() || rows_.empty()) return Value();
    return valueAt(cur_, f.index());
}

Value RecordSet::valueAt(int row, int fieldIndex) const {
    // A row outside the set reads as null, while a bad field index throws std::out_of_range from
    // at() below.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return Value();
    const Field& f = *fields_.at(fieldIndex);
    if (f.calculated()) return f.compute_(*this, row);
    return rows_[row].values[fieldIndex];
}

std::string RecordSet::displayTextAt(int row, int fieldIndex) const {
    const Field& f = *fields_.at(fieldIndex);
    return formatForDisplay(valueAt(row, fieldIndex), f.type(), f.displayFormat);
}

// ---------------------------------------------------------------- copies

namespace {
// Reads the set live, row by row, through a reference: the set must outlive the source, and its
// rows should not change between fetches. It yields the rows held in memory and does not ask the
// provider for more.
class RowsSource : public RowSource {
public:
    RowsSource(const RecordSet& rs) : rs_(rs) {
        for (const auto& f : rs.fields()) {
            if (f->calculated()) continue;
            cols_.push_back(ColumnDef{f->name(), f->type(), f->size()});
            // idx_ runs parallel to cols_ and maps each column to its field: with a calculated
            // field at index 1 of three, it holds 0 and 2.
            idx_.push_back(f->index());
        }
    }
    const std::vector<ColumnDef>& columns() const override { return cols_; }
    bool fetch(std::vector<Value>& row) override {
        if (next_ >= rs_.recordCount()) return false;
        row.clear();
        for (int i : idx_) row.push_back(rs_.valueAt(next_, i));
        ++next_;
        return true;
    }

private:
    const RecordSet& rs_;
    std::vector<ColumnDef> cols_;
    std::vector<int> idx_;
    int next_ = 0;
};
}  // namespace

std::unique_ptr<RowSource> RecordSet::rowSource() const { return std::make_unique<RowsSource>(*this); }

void RecordSet::copyFrom(const RecordSet& other) {
    // Must come first, because the add functions refuse to run while the set is open.
    close();
    // Destroys the Field objects, so references and handles to this set's earlier fields are dead
    // from here on.
    fields_.clear();
    nameSlots_.clear();
    // The index refers to fields by number, and those numbers belong to the fields just dropped.
    indexFields_.clear();
    indexNames_.clear();
    for (const auto& f : other.fields_) {
        if (f->calculated()) continue;
        // Defining the fields before openFrom() carries over captions and display formats, which
        // the source's columns lack. Validators and the readOnly, required and visible flags are
        // not copied. Skipping calculated fields can shift the indexes of later ones.
        Field& nf = f->type() == FieldType::Text ? addText(f->name(), f->size(), f->caption)
                    : f->type() == FieldType::Number ? addNumber(f->name(), f->caption)
                                                     : addInteger(f->name(), f->caption);
        nf.displayFormat = f->displayFormat;
    }
    auto src = other.rowSource();
    openFrom(*src);
}

RecordSet::Snapshot RecordSet::snapshot() const {
    // Filled by position, so the order must match the members of Snapshot. Neighbours such as eof_
    // and bof_ or nextId_ and nextSeq_ share a type, and swapping them would still compile.
    return Snapshot{rows_, cur_, eof_, bof_, state_, modified_, editOriginal_, nextId_, nextSeq_, originals_, changes_, gap_};
}

void RecordSet::restore(const Snapshot& s) {
    rows_ = s.rows;
    cur_ = s.cur;
    eof_ = s.eof;
    bof_ = s.bof;
    state_ = s.state;
    modified_ = s.modified;
    editOriginal_ = s.editOriginal;
    // Ids and load numbers keep counting up, so a bookmark of a dropped row never finds another.
    originals_ = s.originals;
    changes_ = s.changes;
    // With no open source nothing can be fetched into a gap any more, so the rows count as one
    // run.
    gap_ = source_ ? s.gap : -1;
    // state_ was set directly rather than through setState(), so listeners are told here, even if
    // the state is the same as before.
    notifyState();
    notifyLayout();
    notifyData(nullptr);
}

void RecordSet::replaceValues(const std::vector<Value>& values) {
    if (!isEditing()) throw RecordSetError(name_ + ": Dataset not in edit or insert mode");
    Row& r = rows_[cur_];
    // Validators are skipped, but coerce() still applies the field's type and size. Surplus values
    // are ignored, and fields beyond the end of the list keep what they had.
    for (size_t i = 0; i < fields_.size() && i < values.size(); ++i)
        if (!fields_[i]->calculated()) r.values[i] = fields_[i]->coerce(values[i]);
    // Set even when the values are equal, so navigation posts the row instead of cancelling it.
    modified_ = true;
    notifyData(nullptr);
}

}  // namespace morvel
