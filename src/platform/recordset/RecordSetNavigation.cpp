// Moving through the rows: first, last, by a distance, to a number and to a bookmark.
#include "platform/recordset/RecordSet.h"

#include <algorithm>

namespace morvel {

// ---------------------------------------------------------------- navigation

void RecordSet::checkBrowseMode() {
    requireActive();
    if (!isEditing()) return;
    // A changed row is posted and an untouched one cancelled, so moving off a fresh insert that
    // nobody typed into removes it again. An exception from post, such as an empty required field,
    // stops the move and leaves the row in edit.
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
    // With 5 rows and the cursor on index 4, a target of 5 clamps back to 4: nothing has moved and
    // no scroll event fires. The bof_ and eof_ flags are the caller's to set unless the set is
    // empty.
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
            // Once a gap is open the end has been read already; another fetchTail would only add
            // the packet before it.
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
    const int firstRunEnd = headEnd();
    if (cur_ < firstRunEnd && target >= firstRunEnd && source_) {
        // Reads at least as far as the target: with 100 rows in the first run, a target of 148 and
        // packets of 20, it asks for 49.
        fetchMore(std::max(packetRecords_, target - firstRunEnd + 1));
        notifyLayout();
    } else if (gap_ >= 0 && cur_ >= gap_ && target < gap_) {
        // Back from the rows read from the end: the packet before them, by key.
        bool got = false;
        while (gap_ >= 0 && target < gap_) {
            const int n = fetchTail();
            // The packet lands in front of the current row and pushes it down, so the target
            // shifts too. With gap_ at 100, a target of 99 and 20 rows read, it becomes 119, the
            // last row of that packet. When nothing is read the target stays 99, the end of the
            // first run.
            target += n;
            got = got || n > 0;
            if (n == 0) break;
        }
        if (got) notifyLayout();
    }
    int n = static_cast<int>(rows_.size());
    if (distance > 0) {
        // Judged on the unclamped target, since moveTo pulls it back into range. A distance of 0
        // leaves both flags alone.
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
    // Row numbers start at 1 and count from the start of the list, so packets are read until the
    // first run holds n rows or the source ends.
    while (source_ && n > headEnd())
        if (!fetchMore(packetRecords_)) break;
    bof_ = eof_ = false;
    moveTo(n - 1);
}

Bookmark RecordSet::bookmark() const {
    if (!active() || rows_.empty()) return std::nullopt;
    // The row's id, unlike its position, stays the same when rows are sorted, inserted or fetched
    // around it.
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

}  // namespace morvel
