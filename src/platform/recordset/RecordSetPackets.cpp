// Opening, closing and loading: rows from a provider in packets, and from the end of a long list by
// key, the rows between coming in as navigation reaches them.
#include "platform/recordset/RecordSet.h"

#include <algorithm>

#include "platform/recordset/ValueOrder.h"

namespace morvel {

using recordset::compareValues;

namespace {

/// Creates fields from the source's columns when the set has none; maps each column to its field (-1 none).
void mapColumns(RecordSet& rs, const std::vector<ColumnDef>& cols, std::vector<int>& map) {
    // Fields that are already defined are kept as they are; columns are then matched to them by
    // name, and a column without a field is skipped when rows are read.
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

}  // namespace

// ---------------------------------------------------------------- opening

void RecordSet::setProvider(std::function<std::unique_ptr<RowSource>()> provider) {
    provider_ = std::move(provider);
    // A tail provider belongs to the provider it was set with, so one set before this call is
    // dropped.
    tailProvider_ = nullptr;
}

void RecordSet::finishOpen() {
    state_ = DataSetState::Browse;
    cur_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    editOriginal_.reset();
    originals_.clear();
    changes_ = 0;
    // Sorting with cur_ already 0 makes the first row in index order the current one. Listeners
    // are notified only after this, when cursor, flags and order agree.
    resort();
    notifyState();
    notifyLayout();
    fire(Event::AfterOpen);
    fire(Event::AfterScroll);
}

void RecordSet::setFetchKey(const std::string& field) { fetchKey_ = this->field(field).index(); }

RecordSet::Row RecordSet::fetchedRow(std::vector<Value>&& values, const std::vector<int>& map) {
    Row r;
    r.id = nextId_++;
    r.loadSeq = nextSeq_++;
    // One null per field, so fields with no column, and calculated ones, stay null.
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
    const size_t at = static_cast<size_t>(headEnd());
    // A stored row whose key equals that of the row fetched just before it replaces that row's
    // values instead of adding a second one: keys 7, 7 give one row with the first's id and the
    // second's values. Rows with a null key, or following a row the user has changed, are added as
    // usual.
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
        // If the rows after the gap begin at key 900, reading 900 from the start means the two
        // runs have met. The row just read is dropped because it is already held.
        if (!after || (!r.values[fetchKey_].isNull() && compareValues(r.values[fetchKey_], *after) >= 0)) {
            // The rows from the start have reached those read from the end: the list is whole.
            closeGap();
            return;
        }
    }
    lastFetchedId_ = r.id;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    if (gap_ >= 0) {
        // The insert shifts the rows after the gap by one, so a cursor among them moves along to
        // stay on its row.
        if (cur_ >= gap_) ++cur_;
        ++gap_;
    }
}

bool RecordSet::canReadTail() const {
    // An index would mix the two runs, and gap_ could no longer mark one place between them.
    return tailProvider_ && fetchKey_ >= 0 && indexFields_.empty() && source_ && !rows_.empty();
}

const Value* RecordSet::keyAfterGap() const {
    // Rows inserted by the user are passed over, as their keys say nothing about how far the
    // source has been read. The pointer leads into rows_ and must not be used after rows are added
    // or removed.
    for (size_t i = static_cast<size_t>(std::max(0, gap_)); i < rows_.size(); ++i)
        if (rows_[i].status != UpdateStatus::Inserted && !rows_[i].values[fetchKey_].isNull())
            return &rows_[i].values[fetchKey_];
    return nullptr;
}

const Value* RecordSet::keyBeforeGap() const {
    for (int i = headEnd() - 1; i >= 0; --i)
        if (rows_[i].status != UpdateStatus::Inserted && !rows_[i].values[fetchKey_].isNull())
            return &rows_[i].values[fetchKey_];
    return nullptr;
}

void RecordSet::closeGap() {
    // A gap_ of -1 means there is a single run. The source goes too, since what it would still
    // supply is already held, and this also ends the loop in fetchMore.
    gap_ = -1;
    source_.reset();
}

int RecordSet::fetchTail() {
    // Here a packet size of 0 or less cannot mean all rows, as it does in fetchMore, so a fixed
    // count stands in.
    const int count = packetRecords_ > 0 ? packetRecords_ : 500;
    Value before;
    if (gap_ >= 0) {
        const Value* after = keyAfterGap();
        if (!after) {
            closeGap();
            return 0;
        }
        // Stays null on the first read from the end; later reads pass the lowest stored key after
        // the gap.
        before = *after;
    }
    std::unique_ptr<RowSource> src = tailProvider_(before, count);
    std::vector<int> map;
    mapColumns(*this, src->columns(), map);
    if (gap_ < 0) gap_ = static_cast<int>(rows_.size());
    tailRead_ = true;
    const Value* head = keyBeforeGap();
    // Copied, because the inserts below can move the rows that head points into.
    const Value headKey = head ? *head : Value();
    int got = 0, read = 0;
    std::vector<Value> values;
    while (src->fetch(values)) {
        ++read;
        Row r = fetchedRow(std::move(values), map);
        // Rows must come in descending key order. With the first run ending at key 40, a packet of
        // 43, 42, 41, 40 adds three rows and closes the gap at 40.
        if (head && compareValues(r.values[fetchKey_], headKey) <= 0) {
            closeGap();
            return got;
        }
        // gap_ stays put, so each row goes in front of the one read before it and the run ends up
        // ascending.
        rows_.insert(rows_.begin() + gap_, std::move(r));
        if (cur_ >= gap_ && static_cast<int>(rows_.size()) > 1) ++cur_;
        ++got;
    }
    // Fewer than asked and none met: nothing lies between the two runs any more.
    if (read < count) closeGap();
    return got;
}

void RecordSet::open() {
    if (active()) return;
    if (!provider_) throw RecordSetError(name_ + ": Missing data provider or data packet");
    fire(Event::BeforeOpen);
    auto src = provider_();
    // Must come before any fetch: it may create the fields, and each row is sized by their number.
    mapColumns(*this, src->columns(), sourceMap_);
    rows_.clear();
    gap_ = -1;
    tailRead_ = false;
    source_ = std::move(src);
    fetchMore(packetRecords_);
    finishOpen();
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
    // The caller's source is read to its end here and not kept, so there is nothing to fetch
    // later.
    source_.reset();
    finishOpen();
}

bool RecordSet::fetchMore(int count) {
    if (!source_) return false;
    std::vector<Value> row;
    int fetched = 0;
    // A count of 0 or less reads to the end. appendFetched can close the gap and drop source_
    // midway, hence the second test.
    while ((count <= 0 || fetched < count) && source_) {
        if (!source_->fetch(row)) {
            source_.reset();
            break;
        }
        appendFetched(std::move(row));
        ++fetched;
    }
    // Sorting moves rows but not cur_, so a caller that must stay on its row finds it again by id.
    if (fetched > 0 && !indexFields_.empty()) resort();
    return fetched > 0;
}

void RecordSet::fetchAll() {
    if (!source_) return;
    // An id of 0 stands for no current row.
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
    // Pending edits and the change log are discarded, not posted; BeforeClose handlers are the
    // last to see the rows.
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

}  // namespace morvel
