// Changing rows: insert, edit, assign with nested validation, post, cancel and delete, and the change
// log they keep.
#include "platform/recordset/RecordSet.h"

#include <algorithm>

#include "platform/recordset/ValueOrder.h"

namespace morvel {

using recordset::compareValues;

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

}  // namespace morvel
