#pragma once
// A row source over literal rows for the record-set tests, optionally counting the rows pulled.
#include <utility>
#include <vector>

#include "platform/recordset/RowSource.h"

namespace morvel::test {

/// A row source over literal rows, optionally counting how many rows were pulled.
class ListSource : public RowSource {
public:
    ListSource(std::vector<ColumnDef> cols, std::vector<std::vector<Value>> rows, int* pulled = nullptr)
        : cols_(std::move(cols)), rows_(std::move(rows)), pulled_(pulled) {}
    const std::vector<ColumnDef>& columns() const override { return cols_; }
    bool fetch(std::vector<Value>& row) override {
        if (next_ >= rows_.size()) return false;
        row = rows_[next_++];
        if (pulled_) ++*pulled_;
        return true;
    }

private:
    std::vector<ColumnDef> cols_;
    std::vector<std::vector<Value>> rows_;
    size_t next_ = 0;
    int* pulled_;
};

}  // namespace morvel::test
