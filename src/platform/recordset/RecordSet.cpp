#include "platform/recordset/RecordSet.h"

#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/recordset/DisplayFormat.h"

namespace morvel {

namespace {

/// Cuts a UTF-8 text to at most `chars` characters.
std::string cutToChars(const std::string& s, int chars) {
    if (chars <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == chars) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}

int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isText() && b.isText()) {
        int c = a.toText().compare(b.toText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    double x = a.toNumberOr(0), y = b.toNumberOr(0);
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::string lowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}


}  // namespace

// ---------------------------------------------------------------- Field

Value Field::coerce(const Value& v) const {
    if (v.isNull()) return v;
    switch (type_) {
        case FieldType::Text: return Value(cutToChars(v.toText(), size_));
        case FieldType::Number: {
            if (v.isText() && v.toText().find_first_not_of(" \t") == std::string::npos) return Value();
            return Value(v.toNumber());
        }
        case FieldType::Integer: {
            if (v.isText() && v.toText().find_first_not_of(" \t") == std::string::npos) return Value();
            if (v.isNumber()) return Value(static_cast<int64_t>(std::llround(v.toNumber())));
            return Value(v.toInteger());
        }
    }
    return v;
}

Value Field::value() const {
    if (pending_) return *pending_;
    return set_->currentValue(*this);
}

bool Field::isNull() const {
    Value v = value();
    return v.isNull() || (v.isText() && v.toText().empty());
}

std::string Field::displayText() const { return formatForDisplay(value(), type_, displayFormat); }

void Field::set(const Value& v) { set_->assign(*this, v); }

// ---------------------------------------------------------------- definitions

RecordSet::RecordSet(std::string name) : name_(std::move(name)) {}
RecordSet::~RecordSet() = default;

static void requireInactiveForDefinition(const RecordSet& rs, const std::string& field) {
    if (rs.active())
        throw RecordSetError(rs.name() + ": cannot add field " + field + " while the set is open");
}

Field& RecordSet::addText(const std::string& name, int size, const std::string& caption) {
    requireInactiveForDefinition(*this, name);
    fields_.push_back(std::unique_ptr<Field>(new Field(this, name, FieldType::Text, size, fieldCount())));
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
    fields_.back()->compute_ = std::move(compute);
    fields_.back()->caption = caption.empty() ? name : caption;
    fields_.back()->readOnly = true;
    return *fields_.back();
}

namespace {
size_t nameHash(std::string_view name) {
    size_t h = 1469598103934665603ull;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}
}  // namespace

void RecordSet::indexNames() const {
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
    if (nameSlots_.size() < fields_.size() * 2) indexNames();
    const size_t mask = nameSlots_.size() - 1;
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

void RecordSet::fire(Event e) {
    // Copy: a handler may register further handlers.
    for (size_t i = 0; i < handlers_.size(); ++i)
        if (handlers_[i].first == e) {
            auto h = handlers_[i].second;
            h(*this);
        }
}

void RecordSet::addListener(RecordSetListener* l) { listeners_.push_back(l); }

void RecordSet::removeListener(RecordSetListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void RecordSet::notifyState() {
    // State changes reach views even while controls are disabled: toolbars follow the state.
    for (auto* l : std::vector<RecordSetListener*>(listeners_)) l->stateChanged(*this);
}

void RecordSet::notifyData(Field* f) {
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
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && pendingLayout_) {
        pendingLayout_ = false;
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

// ---------------------------------------------------------------- opening

void RecordSet::setProvider(std::function<std::unique_ptr<RowSource>()> provider) {
    provider_ = std::move(provider);
    tailProvider_ = nullptr;
}

void RecordSet::resetAfterOpen() {
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    editOriginal_.reset();
    originals_.clear();
    changes_ = 0;
    resort();
}

void RecordSet::setFetchKey(const std::string& field) { fetchKey_ = this->field(field).index(); }

static void mapColumns(RecordSet& rs, const std::vector<ColumnDef>& cols, std::vector<int>& map);

RecordSet::Row RecordSet::fetchedRow(std::vector<Value>&& values, const std::vector<int>& map) {
    Row r;
    r.id = nextId_++;
    r.loadSeq = nextSeq_++;
    r.values.assign(fields_.size(), Value());
    for (size_t c = 0; c < values.size() && c < map.size(); ++c) {
        int fi = map[c];
        if (fi < 0) continue;
        const Field& f = *fields_[fi];
        if (f.calculated()) continue;
        r.values[fi] = f.coerce(values[c]);
    }
    return r;
}

void RecordSet::appendFetched(std::vector<Value>&& values) {
    Row r = fetchedRow(std::move(values), sourceMap_);
    // Rows read from the start go in before those read from the end.
    const size_t at = gap_ >= 0 ? static_cast<size_t>(gap_) : rows_.size();
    if (fetchKey_ >= 0 && lastFetchedId_ && at > 0 && rows_[at - 1].id == lastFetchedId_) {
        Row& previous = rows_[at - 1];
        if (previous.status == UpdateStatus::Unmodified &&
            compareValues(previous.values[fetchKey_], r.values[fetchKey_]) == 0 && !r.values[fetchKey_].isNull()) {
            previous.values = std::move(r.values);
            return;
        }
    }
    if (gap_ >= 0) {
        const Value* after = keyAfterGap();
        if (!after || (!r.values[fetchKey_].isNull() && compareValues(r.values[fetchKey_], *after) >= 0)) {
            // The rows from the start have reached those read from the end: the list is whole.
            closeGap();
            return;
        }
    }
    lastFetchedId_ = r.id;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    if (gap_ >= 0) {
        if (cur_ >= gap_) ++cur_;
        ++gap_;
    }
}

bool RecordSet::canReadTail() const {
    return tailProvider_ && fetchKey_ >= 0 && indexFields_.empty() && source_ && !rows_.empty();
}

const Value* RecordSet::keyAfterGap() const {
    for (size_t i = static_cast<size_t>(std::max(0, gap_)); i < rows_.size(); ++i)
        if (rows_[i].status != UpdateStatus::Inserted && !rows_[i].values[fetchKey_].isNull())
            return &rows_[i].values[fetchKey_];
    return nullptr;
}

const Value* RecordSet::keyBeforeGap() const {
    for (int i = (gap_ >= 0 ? gap_ : static_cast<int>(rows_.size())) - 1; i >= 0; --i)
        if (rows_[i].status != UpdateStatus::Inserted && !rows_[i].values[fetchKey_].isNull())
            return &rows_[i].values[fetchKey_];
    return nullptr;
}

void RecordSet::closeGap() {
    gap_ = -1;
    source_.reset();
}

int RecordSet::fetchTail() {
    const int count = packetRecords_ > 0 ? packetRecords_ : 500;
    Value before;
    if (gap_ >= 0) {
        const Value* after = keyAfterGap();
        if (!after) {
            closeGap();
            return 0;
        }
        before = *after;
    }
    std::unique_ptr<RowSource> src = tailProvider_(before, count);
    std::vector<int> map;
    mapColumns(*this, src->columns(), map);
    if (gap_ < 0) gap_ = static_cast<int>(rows_.size());
    tailRead_ = true;
    const Value* head = keyBeforeGap();
    const Value headKey = head ? *head : Value();
    int got = 0, read = 0;
    std::vector<Value> values;
    while (src->fetch(values)) {
        ++read;
        Row r = fetchedRow(std::move(values), map);
        if (head && compareValues(r.values[fetchKey_], headKey) <= 0) {
            closeGap();
            return got;
        }
        rows_.insert(rows_.begin() + gap_, std::move(r));
        if (cur_ >= gap_ && static_cast<int>(rows_.size()) > 1) ++cur_;
        ++got;
    }
    // Fewer than asked and none met: nothing lies between the two runs any more.
    if (read < count) closeGap();
    return got;
}

static void mapColumns(RecordSet& rs, const std::vector<ColumnDef>& cols, std::vector<int>& map) {
    if (rs.fieldCount() == 0) {
        for (const auto& c : cols) {
            switch (c.type) {
                case FieldType::Text: rs.addText(c.name, c.size); break;
                case FieldType::Number: rs.addNumber(c.name); break;
                case FieldType::Integer: rs.addInteger(c.name); break;
            }
        }
    }
    map.assign(cols.size(), -1);
    for (size_t i = 0; i < cols.size(); ++i)
        if (Field* f = rs.findField(cols[i].name)) map[i] = f->index();
}

void RecordSet::open() {
    if (active()) return;
    if (!provider_) throw RecordSetError(name_ + ": Missing data provider or data packet");
    fire(Event::BeforeOpen);
    auto src = provider_();
    mapColumns(*this, src->columns(), sourceMap_);
    rows_.clear();
    gap_ = -1;
    tailRead_ = false;
    source_ = std::move(src);
    fetchMore(packetRecords_);
    state_ = DataSetState::Browse;
    resetAfterOpen();
    notifyState();
    notifyLayout();
    fire(Event::AfterOpen);
    fire(Event::AfterScroll);
}

void RecordSet::openFrom(RowSource& source) {
    if (active()) close();
    fire(Event::BeforeOpen);
    mapColumns(*this, source.columns(), sourceMap_);
    rows_.clear();
    gap_ = -1;
    tailRead_ = false;
    source_.reset();
    std::vector<Value> row;
    while (source.fetch(row)) appendFetched(std::move(row));
    source_.reset();
    state_ = DataSetState::Browse;
    resetAfterOpen();
    notifyState();
    notifyLayout();
    fire(Event::AfterOpen);
    fire(Event::AfterScroll);
}

bool RecordSet::fetchMore(int count) {
    if (!source_) return false;
    std::vector<Value> row;
    int fetched = 0;
    while ((count <= 0 || fetched < count) && source_) {
        if (!source_->fetch(row)) {
            source_.reset();
            break;
        }
        appendFetched(std::move(row));
        ++fetched;
    }
    if (fetched > 0 && !indexFields_.empty()) resort();
    return fetched > 0;
}

void RecordSet::fetchAll() {
    if (!source_) return;
    uint64_t curId = rows_.empty() ? 0 : rows_[cur_].id;
    fetchMore(-1);
    if (curId) cur_ = std::max(0, findRow(curId));
    notifyLayout();
}

bool RecordSet::fetchPacket() {
    if (!source_) return false;
    uint64_t curId = rows_.empty() ? 0 : rows_[cur_].id;
    bool got = fetchMore(packetRecords_);
    if (curId) cur_ = std::max(0, findRow(curId));
    if (got) notifyLayout();
    return got;
}

void RecordSet::close() {
    if (!active()) return;
    fire(Event::BeforeClose);
    rows_.clear();
    source_.reset();
    gap_ = -1;
    originals_.clear();
    changes_ = 0;
    editOriginal_.reset();
    modified_ = false;
    cur_ = 0;
    eof_ = bof_ = true;
    state_ = DataSetState::Inactive;
    notifyState();
    notifyLayout();
    fire(Event::AfterClose);
}

// ---------------------------------------------------------------- reading

Value RecordSet::currentValue(const Field& f) const {
    if (!active() || rows_.empty()) return Value();
    return valueAt(cur_, f.index());
}

Value RecordSet::valueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return Value();
    const Field& f = *fields_.at(fieldIndex);
    if (f.calculated()) return f.compute_(*this, row);
    return rows_[row].values[fieldIndex];
}

std::string RecordSet::displayTextAt(int row, int fieldIndex) const {
    const Field& f = *fields_.at(fieldIndex);
    return formatForDisplay(valueAt(row, fieldIndex), f.type(), f.displayFormat);
}

// ---------------------------------------------------------------- navigation

void RecordSet::checkBrowseMode() {
    requireActive();
    if (!isEditing()) return;
    if (modified_)
        post();
    else
        cancel();
}

void RecordSet::moveTo(int row) {
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    int target = std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    bool moved = target != cur_;
    if (moved) fire(Event::BeforeScroll);
    cur_ = target;
    if (moved) {
        notifyData(nullptr);
        fire(Event::AfterScroll);
    }
}

void RecordSet::first() {
    requireActive();
    checkBrowseMode();
    moveTo(0);
    bof_ = true;
    eof_ = rows_.empty();
}

void RecordSet::last() {
    requireActive();
    checkBrowseMode();
    if (source_) {
        // A long list reads its last packet by key; the rows before it come as they are reached.
        if (canReadTail()) {
            if (gap_ < 0) fetchTail();
        } else {
            fetchMore(-1);
        }
        notifyLayout();
    }
    moveTo(static_cast<int>(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void RecordSet::next() { moveBy(1); }
void RecordSet::prior() { moveBy(-1); }

void RecordSet::moveBy(int distance) {
    requireActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    int target = cur_ + distance;
    const int headEnd = gap_ >= 0 ? gap_ : static_cast<int>(rows_.size());
    if (cur_ < headEnd && target >= headEnd && source_) {
        fetchMore(std::max(packetRecords_, target - headEnd + 1));
        notifyLayout();
    } else if (gap_ >= 0 && cur_ >= gap_ && target < gap_) {
        // Back from the rows read from the end: the packet before them, by key.
        bool got = false;
        while (gap_ >= 0 && target < gap_) {
            const int n = fetchTail();
            target += n;
            got = got || n > 0;
            if (n == 0) break;
        }
        if (got) notifyLayout();
    }
    int n = static_cast<int>(rows_.size());
    if (distance > 0) {
        eof_ = target >= n;
        bof_ = false;
    } else if (distance < 0) {
        bof_ = target < 0;
        eof_ = false;
    }
    moveTo(target);
}

void RecordSet::setRecNo(int n) {
    requireActive();
    checkBrowseMode();
    while (source_ && n > (gap_ >= 0 ? gap_ : static_cast<int>(rows_.size())))
        if (!fetchMore(packetRecords_)) break;
    bof_ = eof_ = false;
    moveTo(n - 1);
}

bool RecordSet::locate(std::string_view fieldName, const Value& value, bool caseInsensitive,
                       bool partialKey) {
    requireActive();
    checkBrowseMode();
    const Field& f = field(fieldName);
    std::string want = value.toText();
    if (caseInsensitive) want = lowerAscii(want);
    auto matches = [&](int r) {
        Value v = valueAt(r, f.index());
        if (f.type() != FieldType::Text && !partialKey && !value.isText()) return compareValues(v, value) == 0;
        std::string have = v.toText();
        if (caseInsensitive) have = lowerAscii(have);
        if (partialKey) return have.compare(0, want.size(), want) == 0;
        if (f.type() != FieldType::Text) {
            double a = 0, b = 0;
            if (parseNumber(have, a) && parseNumber(want, b)) return a == b;
        }
        return have == want;
    };
    if (gap_ >= 0) {
        // The rows at hand first; then the rows between the two runs, in order.
        for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
            if (matches(r)) {
                bof_ = eof_ = false;
                moveTo(r);
                return true;
            }
        const uint64_t curId = rows_.empty() ? 0 : rows_[cur_].id;
        fetchMore(-1);
        if (curId) cur_ = std::max(0, findRow(curId));
        notifyLayout();
    }
    for (int r = 0;; ++r) {
        if (r >= static_cast<int>(rows_.size())) {
            if (!source_ || !fetchMore(packetRecords_)) return false;
            notifyLayout();
        }
        if (matches(r)) {
            bof_ = eof_ = false;
            moveTo(r);
            return true;
        }
    }
}

Bookmark RecordSet::bookmark() const {
    if (!active() || rows_.empty()) return std::nullopt;
    return rows_[cur_].id;
}

Bookmark RecordSet::bookmarkAt(int row) const {
    if (!active() || row < 0 || row >= static_cast<int>(rows_.size())) return std::nullopt;
    return rows_[static_cast<size_t>(row)].id;
}

int RecordSet::findRow(uint64_t id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool RecordSet::bookmarkValid(const Bookmark& b) const { return b && findRow(*b) >= 0; }

void RecordSet::gotoBookmark(const Bookmark& b) {
    requireActive();
    int r = b ? findRow(*b) : -1;
    if (r < 0) throw RecordSetError(name_ + ": Record not found");
    bof_ = eof_ = false;
    moveTo(r);
}

// ---------------------------------------------------------------- editing

void RecordSet::beginInsert(bool atEnd) {
    requireActive();
    checkBrowseMode();
    fire(Event::BeforeInsert);
    fire(Event::BeforeScroll);
    // A new row goes after the rows fetched so far: starting a bill must not pull a million-row
    // list into memory. Rows fetched later come after it.
    Row r;
    r.id = nextId_++;
    r.loadSeq = nextSeq_++;
    r.values.assign(fields_.size(), Value());
    r.status = UpdateStatus::Inserted;
    int pos = atEnd || rows_.empty() ? static_cast<int>(rows_.size()) : cur_;
    const uint64_t newId = r.id;
    rows_.insert(rows_.begin() + pos, std::move(r));
    if (pos < gap_) ++gap_;
    cur_ = pos;
    bof_ = eof_ = false;
    editOriginal_.reset();
    setState(DataSetState::Insert);
    notifyLayout();
    try {
        fire(Event::NewRecord);
    } catch (...) {
        // What goes is the row this insert added, found by its id: the handler (or a view it woke)
        // may have moved the cursor onto a stored row, or cancelled the new row already.
        const auto added = std::find_if(rows_.begin(), rows_.end(), [&](const Row& x) { return x.id == newId; });
        if (added != rows_.end()) {
            const int at = static_cast<int>(added - rows_.begin());
            if (at < gap_) --gap_;
            rows_.erase(added);
            if (cur_ > at) --cur_;
        }
        if (cur_ >= static_cast<int>(rows_.size())) cur_ = std::max(0, static_cast<int>(rows_.size()) - 1);
        modified_ = false;
        setState(DataSetState::Browse);
        notifyLayout();
        throw;
    }
    // Defaults set by the new-record handlers do not count as the operator's change.
    modified_ = false;
    notifyData(nullptr);
    fire(Event::AfterInsert);
    fire(Event::AfterScroll);
}

void RecordSet::append() { beginInsert(true); }
void RecordSet::insert() { beginInsert(false); }

void RecordSet::edit() {
    requireActive();
    if (isEditing()) return;
    if (rows_.empty()) {
        insert();
        return;
    }
    fire(Event::BeforeEdit);
    editOriginal_ = rows_[cur_];
    modified_ = false;
    setState(DataSetState::Edit);
    notifyData(nullptr);
    fire(Event::AfterEdit);
}

void RecordSet::assign(Field& f, const Value& v) {
    if (!isEditing())
        throw RecordSetError(name_ + ": Dataset not in edit or insert mode (field " + f.name() + ")");
    if (f.calculated()) throw RecordSetError(name_ + ": Field '" + f.name() + "' cannot be modified");
    Value nv = f.coerce(v);
    uint64_t rowId = rows_[cur_].id;
    if (f.onValidate) {
        const Value* saved = f.pending_;
        f.pending_ = &nv;
        try {
            f.onValidate(f);
        } catch (...) {
            f.pending_ = saved;
            throw;
        }
        f.pending_ = saved;
        // A handler may not move the set; if it did, the assignment no longer has a row to land on.
        if (!isEditing() || rows_.empty() || rows_[cur_].id != rowId)
            throw RecordSetError(name_ + ": the record moved while " + f.name() + " was validated");
    }
    rows_[cur_].values[f.index()] = nv;
    modified_ = true;
    notifyData(&f);
}

void RecordSet::rememberOriginal(const Row& r) {
    for (auto& o : originals_)
        if (o.id == r.id) return;
    originals_.push_back(Original{r.id, r, false});
}

void RecordSet::post() {
    requireActive();
    if (!isEditing()) throw RecordSetError(name_ + ": Dataset not in edit or insert mode");
    fire(Event::BeforePost);
    for (const auto& f : fields_) {
        if (!f->required || f->calculated()) continue;
        const Value& v = rows_[cur_].values[f->index()];
        if (v.isNull() || (v.isText() && v.toText().empty()))
            throw RecordSetError("Field '" + f->name() + "' must have a value");
    }
    Row& r = rows_[cur_];
    if (state_ == DataSetState::Edit) {
        if (editOriginal_ && r.status == UpdateStatus::Unmodified) {
            rememberOriginal(*editOriginal_);
            r.status = UpdateStatus::Modified;
        }
        ++changes_;
    } else {
        r.status = UpdateStatus::Inserted;
        ++changes_;
    }
    editOriginal_.reset();
    modified_ = false;
    uint64_t id = r.id;
    setState(DataSetState::Browse);
    if (!indexFields_.empty()) {
        placeRow(cur_);
        cur_ = std::max(0, findRow(id));
    }
    notifyLayout();
    fire(Event::AfterPost);
}

void RecordSet::cancel() {
    requireActive();
    if (!isEditing()) return;
    fire(Event::BeforeCancel);
    if (state_ == DataSetState::Insert) {
        if (cur_ < gap_) --gap_;
        rows_.erase(rows_.begin() + cur_);
        if (cur_ >= static_cast<int>(rows_.size())) cur_ = std::max(0, static_cast<int>(rows_.size()) - 1);
        eof_ = bof_ = rows_.empty();
    } else if (editOriginal_) {
        rows_[cur_] = *editOriginal_;
    }
    editOriginal_.reset();
    modified_ = false;
    setState(DataSetState::Browse);
    notifyLayout();
    notifyData(nullptr);
    fire(Event::AfterCancel);
}

void RecordSet::deleteRecord() {
    requireActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (rows_.empty()) throw RecordSetError(name_ + ": Cannot perform this operation on an empty dataset");
    if (state_ == DataSetState::Edit) {
        // Deleting a row being edited deletes it as it was before the edit.
        rows_[cur_] = *editOriginal_;
        editOriginal_.reset();
        modified_ = false;
        setState(DataSetState::Browse);
    }
    fire(Event::BeforeDelete);
    fire(Event::BeforeScroll);
    Row& r = rows_[cur_];
    if (r.status == UpdateStatus::Inserted) {
        // A row inserted since the last merge simply disappears from the log.
    } else {
        rememberOriginal(r);
        for (auto& o : originals_)
            if (o.id == r.id) o.deleted = true;
    }
    ++changes_;
    if (cur_ < gap_) --gap_;
    rows_.erase(rows_.begin() + cur_);
    if (cur_ >= static_cast<int>(rows_.size())) cur_ = std::max(0, static_cast<int>(rows_.size()) - 1);
    eof_ = bof_ = rows_.empty();
    notifyLayout();
    notifyData(nullptr);
    fire(Event::AfterDelete);
    fire(Event::AfterScroll);
}

// ---------------------------------------------------------------- change log

int RecordSet::changeCount() const { return changes_; }

RecordSet::UpdateStatus RecordSet::updateStatus() const {
    if (!active() || rows_.empty()) return UpdateStatus::Unmodified;
    return rows_[cur_].status;
}

void RecordSet::cancelUpdates() {
    requireActive();
    if (isEditing()) cancel();
    if (gap_ >= 0) fetchMore(-1);
    std::vector<Row> kept;
    kept.reserve(rows_.size() + originals_.size());
    for (auto& r : rows_) {
        if (r.status == UpdateStatus::Inserted) continue;
        kept.push_back(std::move(r));
    }
    for (auto& r : kept) {
        for (auto& o : originals_)
            if (o.id == r.id && !o.deleted) r = o.row;
        r.status = UpdateStatus::Unmodified;
    }
    for (auto& o : originals_)
        if (o.deleted) {
            o.row.status = UpdateStatus::Unmodified;
            kept.push_back(o.row);
        }
    // Rows read from the end came before the rows between them: the key gives the list's order.
    if (tailRead_)
        std::stable_sort(kept.begin(), kept.end(), [this](const Row& a, const Row& b) {
            return compareValues(a.values[fetchKey_], b.values[fetchKey_]) < 0;
        });
    else
        std::stable_sort(kept.begin(), kept.end(),
                         [](const Row& a, const Row& b) { return a.loadSeq < b.loadSeq; });
    rows_ = std::move(kept);
    originals_.clear();
    changes_ = 0;
    resort();
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    notifyLayout();
    notifyData(nullptr);
}

void RecordSet::mergeChangeLog() {
    if (isEditing()) throw RecordSetError(name_ + ": cannot merge the change log while a row is pending");
    for (auto& r : rows_) r.status = UpdateStatus::Unmodified;
    originals_.clear();
    changes_ = 0;
}

// ---------------------------------------------------------------- index

void RecordSet::setIndexFieldNames(const std::string& names) {
    indexNames_ = names;
    indexFields_.clear();
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        std::string part = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) indexFields_.push_back(field(part).index());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (active()) {
        uint64_t id = rows_.empty() ? 0 : rows_[cur_].id;
        if (gap_ >= 0 && !indexFields_.empty()) fetchMore(-1);
        resort();
        if (id) cur_ = std::max(0, findRow(id));
        notifyLayout();
    }
}

bool RecordSet::rowLess(const Row& a, const Row& b) const {
    for (int fi : indexFields_) {
        const Field& f = *fields_[fi];
        Value va = f.calculated() ? Value() : a.values[fi];
        Value vb = f.calculated() ? Value() : b.values[fi];
        int c = compareValues(va, vb);
        if (c != 0) return c < 0;
    }
    return false;
}

// Only the posted row can be out of place, so it moves alone, where a stable sort of all rows would
// put it: after the rows of an equal key that stood before it, before those that stood after it.
// A bill of a thousand lines posts each line without sorting the others again.
void RecordSet::placeRow(int i) {
    const auto less = [this](const Row& a, const Row& b) { return rowLess(a, b); };
    const auto at = rows_.begin() + i;
    if (i > 0 && less(*at, *(at - 1))) {
        const auto to = std::upper_bound(rows_.begin(), at, *at, less);
        std::rotate(to, at, at + 1);
    } else if (at + 1 < rows_.end() && less(*(at + 1), *at)) {
        const auto to = std::lower_bound(at + 1, rows_.end(), *at, less);
        std::rotate(at, at + 1, to);
    }
}

void RecordSet::resort() {
    if (indexFields_.empty()) {
        // Without an index rows stay in the order they came and were added.
        return;
    }
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row& a, const Row& b) { return rowLess(a, b); });
}

// ---------------------------------------------------------------- copies

namespace {
class RowsSource : public RowSource {
public:
    RowsSource(const RecordSet& rs) : rs_(rs) {
        for (const auto& f : rs.fields()) {
            if (f->calculated()) continue;
            cols_.push_back(ColumnDef{f->name(), f->type(), f->size()});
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
    close();
    fields_.clear();
    nameSlots_.clear();
    indexFields_.clear();
    indexNames_.clear();
    for (const auto& f : other.fields_) {
        if (f->calculated()) continue;
        Field& nf = f->type() == FieldType::Text ? addText(f->name(), f->size(), f->caption)
                    : f->type() == FieldType::Number ? addNumber(f->name(), f->caption)
                                                     : addInteger(f->name(), f->caption);
        nf.displayFormat = f->displayFormat;
    }
    auto src = other.rowSource();
    openFrom(*src);
}

RecordSet::Snapshot RecordSet::snapshot() const {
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
    gap_ = source_ ? s.gap : -1;
    notifyState();
    notifyLayout();
    notifyData(nullptr);
}

void RecordSet::replaceValues(const std::vector<Value>& values) {
    if (!isEditing()) throw RecordSetError(name_ + ": Dataset not in edit or insert mode");
    Row& r = rows_[cur_];
    for (size_t i = 0; i < fields_.size() && i < values.size(); ++i)
        if (!fields_[i]->calculated()) r.values[i] = fields_[i]->coerce(values[i]);
    modified_ = true;
    notifyData(nullptr);
}

}  // namespace morvel
