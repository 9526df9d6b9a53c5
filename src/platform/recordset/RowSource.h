#pragma once
// Where a record set's rows come from when it opens: a query, a file, another record set.
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace morvel {

enum class FieldType { Text, Number, Integer };

/// Column description of a row source; used to create fields when a record set has none defined.
struct ColumnDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 0;  // characters, for text
};

/// A forward-only supply of rows. Values come in column order.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual const std::vector<ColumnDef>& columns() const = 0;
    /// Fills `row` with the next row's values; false at the end.
    virtual bool fetch(std::vector<Value>& row) = 0;
};

}  // namespace morvel
