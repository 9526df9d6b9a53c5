/*
 * Walks an open Firebird cursor row by row and hands out values by column index or name. Opening a
 * query registers it with its connection and reads the first row at once, so `eof` is already
 * meaningful before any `next`. Reaching the end, a failed read, destruction and the connection's
 * `finishQueries` all lead to the same `finish`, which takes effect only once. Small adapters
 * present a query as a row source or keep its current row in memory.
 */
#include "platform/db/ConnectionImpl.h"
#include "platform/text.h"

namespace morvel::db::fb {

namespace {

// The first match wins, so of two columns with the same name only the earlier can be read by name.
int columnIndex(const std::vector<ColumnDef>& cols, std::string_view name) {
    for (size_t i = 0; i < cols.size(); ++i)
        if (equalsIgnoreCase(cols[i].name, name)) return static_cast<int>(i);
    return -1;
}

}  // namespace

/// A query's columns and its current row, read by index or by name.
class RowQuery : public Query {
public:
    bool eof() const override { return eof_; }
    const std::vector<ColumnDef>& columns() const override { return columns_; }
    Value value(int column) const override {
        if (column < 0 || column >= static_cast<int>(columns_.size()))
            throw DatabaseError("Column index " + std::to_string(column) + " out of range");
        // An empty result leaves `row_` without elements, so indexing it without the `eof_` test
        // would run out of bounds.
        return eof_ ? Value() : row_[column];
    }
    Value value(std::string_view column) const override {
        const int i = columnIndex(columns_, column);
        if (i < 0) throw DatabaseError("Field '" + std::string(column) + "' not found");
        return eof_ ? Value() : row_[i];
    }

protected:
    explicit RowQuery(std::vector<ColumnDef> columns, bool eof = false) : columns_(std::move(columns)), eof_(eof) {}
    std::vector<ColumnDef> columns_;
    std::vector<Value> row_;
    bool eof_;
};

class FbQuery : public RowQuery {
public:
    /// With `ownTra` the query owns `tra` (an operator's select) and commits it when it ends.
    FbQuery(Connection::Impl* conn, Prepared* p, std::unique_ptr<Prepared> owned, ITransaction* tra, bool ownTra,
            IResultSet* rs)
        : RowQuery(p->columns), conn_(conn), prep_(p), owned_(std::move(owned)), tra_(tra), ownTra_(ownTra), rs_(rs),
          buffer_(p->outLength) {
        prep_->busy = true;
        conn_->queries.insert(this);
        // With two rows, this reads the first, one `next` reads the second, and another finds no
        // more and ends the query. If it throws, the destructor does not run; `fetch` has already
        // called `finish`, so no dangling pointer stays in `queries`.
        fetch();
    }
    ~FbQuery() override { finish(true); }

    void next() override {
        if (!eof_) fetch();
    }

    /// Ends the cursor: closes it, gives the statement back and commits the query's own transaction.
    /// The shared read transaction and an explicit one are not the query's to end.
    void finish(bool quiet) {
        if (!conn_) return;
        Connection::Impl* conn = conn_;
        // Clearing this first turns every later call into a no-op, including the destructor's.
        conn_ = nullptr;
        eof_ = true;
        conn->queries.erase(this);
        prep_->busy = false;
        try {
            Status st;
            if (rs_) {
                rs_->close(st.get());
                // A successful close has already released the result set, so the pointer is only
                // dropped.
                rs_ = nullptr;
            }
            if (ownTra_ && tra_) {
                tra_->commit(st.get());
                tra_ = nullptr;
            }
        } catch (const FbException& e) {
            // A failed close leaves both pointers set, and the query's own transaction is then
            // released without a commit; a failed commit leaves only the transaction.
            if (rs_) rs_->release();
            if (ownTra_ && tra_) tra_->release();
            rs_ = nullptr;
            tra_ = nullptr;
            owned_.reset();
            if (!quiet) throw toError(e);
        }
        // A statement of its own goes now, while its connection is surely still attached.
        owned_.reset();
    }

private:
    void fetch() {
        try {
            Status st;
            if (rs_->fetchNext(st.get(), buffer_.data()) == IStatus::RESULT_OK) {
                decodeRow(*prep_, buffer_.data(), conn_->att.get(), tra_, row_);
                return;
            }
        } catch (const FbException& e) {
            auto err = toError(e);
            // `finish` clears `conn_`, so the connection is kept here for `abandonIfLost`. It runs
            // quietly so that a second failure cannot replace the read error.
            Connection::Impl* conn = conn_;
            finish(true);
            conn->abandonIfLost(err);
            throw err;
        } catch (const DatabaseError&) {
            finish(true);  // a value the row cannot be read as
            throw;
        }
        // Not quiet: a failed commit of the query's own transaction must reach the caller.
        finish(false);
    }

    Connection::Impl* conn_;
    Prepared* prep_;
    std::unique_ptr<Prepared> owned_;
    ITransaction* tra_;
    bool ownTra_;
    IResultSet* rs_;
    std::vector<unsigned char> buffer_;
};

namespace {

class QueryRows : public RowSource {
public:
    explicit QueryRows(std::unique_ptr<Query> q) : q_(std::move(q)) {}
    const std::vector<ColumnDef>& columns() const override { return q_->columns(); }
    bool fetch(std::vector<Value>& row) override {
        if (q_->eof()) return false;
        size_t n = q_->columns().size();
        row.resize(n);
        // Values are copied out before `next` overwrites them. An error reading the following row
        // therefore surfaces here, before this row is returned.
        for (size_t i = 0; i < n; ++i) row[i] = q_->value(static_cast<int>(i));
        q_->next();
        return true;
    }

private:
    std::unique_ptr<Query> q_;
};

/// One row held in memory, read through the query interface.
class RowCopy : public RowQuery {
public:
    explicit RowCopy(const Query& q) : RowQuery(q.columns(), q.eof()) {
        if (eof_) return;
        row_.reserve(columns_.size());
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i) row_.push_back(q.value(i));
    }
    void next() override { eof_ = true; }
};

}  // namespace

std::unique_ptr<Query> openQuery(Connection::Impl* conn, Prepared* p, std::unique_ptr<Prepared> owned,
                                 ITransaction* tra, bool ownTra, IResultSet* rs) {
    return std::make_unique<FbQuery>(conn, p, std::move(owned), tra, ownTra, rs);
}

}  // namespace morvel::db::fb

namespace morvel::db {

void Connection::Impl::finishQueries() {
    // Iterates over a copy because `finish` erases the query from `queries`.
    auto open = queries;
    for (fb::FbQuery* q : open) q->finish(true);
}

std::shared_ptr<const Query> Query::copyRow(const Query& q) { return std::make_shared<fb::RowCopy>(q); }

std::unique_ptr<RowSource> Query::asRowSource(std::unique_ptr<Query> q) {
    return std::make_unique<fb::QueryRows>(std::move(q));
}

}  // namespace morvel::db
