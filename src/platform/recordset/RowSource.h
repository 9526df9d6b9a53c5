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

/// Rows held in memory: settings files written by the program, literal rows in tests.
class RowList : public RowSource {
public:
    explicit RowList(std::vector<ColumnDef> cols, std::vector<std::vector<Value>> rows = {})
        : cols_(std::move(cols)), rows_(std::move(rows)) {}
    void add(std::vector<Value> row) { rows_.push_back(std::move(row)); }
    const std::vector<ColumnDef>& columns() const override { return cols_; }
    bool fetch(std::vector<Value>& row) override {
        if (next_ >= rows_.size()) return false;
        row = rows_[next_++];
        return true;
    }

private:
    std::vector<ColumnDef> cols_;
    std::vector<std::vector<Value>> rows_;
    size_t next_ = 0;
};

}  // namespace morvel
