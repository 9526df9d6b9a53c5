// Finding rows: locate by a field's value and the index that keeps rows sorted by fields.
#include "platform/recordset/RecordSet.h"

#include <algorithm>

#include "platform/recordset/ValueOrder.h"

namespace morvel {

using recordset::compareValues;

namespace {

std::string lowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

}  // namespace

// ---------------------------------------------------------------- search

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

}  // namespace morvel
