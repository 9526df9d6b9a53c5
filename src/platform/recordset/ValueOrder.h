#pragma once
// How the record set orders two values: by its index, by the fetch key and in locate. Internal to
// the record set's own files.
#include "platform/Value.h"

namespace morvel::recordset {

/// -1, 0 or 1; a null value comes before any other, texts compare by bytes, anything else as numbers.
inline int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isText() && b.isText()) {
        int c = a.toText().compare(b.toText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    double x = a.toNumberOr(0), y = b.toNumberOr(0);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace morvel::recordset
