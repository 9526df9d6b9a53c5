#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/Database.h"
#include "platform/text.h"
#include "platform/db/Fb.h"
#include "platform/db/SqlText.h"

namespace morvel::db {

using namespace fb;

namespace {

constexpr unsigned kDialect = 3;
constexpr unsigned kCharsetUtf8 = 4;
constexpr size_t kCacheCapacity = 512;
constexpr size_t kMaxText = 32765;  // the longest VARCHAR a message can carry

unsigned baseType(unsigned t) { return t & ~1u; }

bool isNumericType(unsigned t) {
    switch (baseType(t)) {
        case SQL_SHORT: case SQL_LONG: case SQL_INT64: case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT:
        case SQL_BOOLEAN: case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TIMESTAMP:
            return true;
        default:
            return false;
    }
}

int bytesPerChar(unsigned charset) {
    switch (charset) {
        case 4: return 4;  // UTF8
        case 3: return 3;  // UNICODE_FSS
        default: return 1;
    }
}

std::string twoDigits(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", v);
    return b;
}

std::string dateText(ISC_DATE d) {
    unsigned y, m, day;
    util()->decodeDate(d, &y, &m, &day);
    char b[16];
    std::snprintf(b, sizeof b, "%04u/%02u/%02u", y, m, day);
    return b;
}

std::string timeText(ISC_TIME t) {
    unsigned h, m, s, f;
    util()->decodeTime(t, &h, &m, &s, &f);
    return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

std::string readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id) {
    Status st;
    Ref<IBlob> blob(att->openBlob(st.get(), tra, &id, 0, nullptr));
    std::string out;
    char buf[16384];
    for (;;) {
        unsigned got = 0;
        int rc = blob->getSegment(st.get(), sizeof buf, buf, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            out.append(buf, got);
            continue;
        }
        break;
    }
    blob->close(st.get());
    blob.detach();
    return out;
}

/// How one output column is read from the message buffer.
struct OutColumn {
    unsigned type;
    int scale;
    unsigned offset;
    unsigned nullOffset;
    unsigned length;
};

/// A prepared statement with what is needed to bind and read it; kept per connection by SQL text.
struct Prepared {
    Ref<IStatement> stmt;
    std::vector<std::string> names;  // parameter names in placeholder order
    Ref<IMessageMetadata> inMeta;
    Ref<IMessageMetadata> outMeta;
    unsigned type = 0;
    std::vector<ColumnDef> columns;
    std::vector<OutColumn> out;
    unsigned outLength = 0;
    bool busy = false;    // a cursor is open on it
    bool cached = false;  // owned by the connection's cache
    ~Prepared() {
        if (!stmt) return;
        try {
            Status st;
            stmt->free(st.get());
            stmt.detach();
        } catch (const FbException&) {
        }
    }
    bool isSelect() const { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }
};

/// A bound input message, built for the kinds of the given values.
struct InputMessage {
    Ref<IMessageMetadata> meta;
    std::vector<unsigned char> buffer;
};

// `at` is where the name is looked for first: callers mostly give the parameters in the order the
// statement names them, so a long insert finds each at once instead of scanning for it.
const Value* findParam(const Params& params, std::string_view name, size_t at) {
    if (at < params.size() && equalsIgnoreCase(params[at].first, name)) {
        bool earlier = false;  // the first of several alike wins, as the scan below gives it
        for (size_t i = 0; i < at && !earlier; ++i) earlier = params[i].first.size() == name.size() && equalsIgnoreCase(params[i].first, name);
        if (!earlier) return &params[at].second;
    }
    for (auto& [n, v] : params)
        if (equalsIgnoreCase(n, name)) return &v;
    return nullptr;
}

// Each parameter goes as VARCHAR, BIGINT or DOUBLE as its value fits; the server converts to the
// declared type. Null or empty text where the server expects a number or date binds NULL (an empty
// text cannot convert); anywhere else it binds as empty text.
// A memo goes as a blob of its own, so a text of any length fits.
ISC_QUAD writeBlob(IAttachment* att, ITransaction* tra, const std::string& text) {
    Status st;
    ISC_QUAD id{};
    Ref<IBlob> blob(att->createBlob(st.get(), tra, &id, 0, nullptr));
    for (size_t at = 0; at < text.size(); at += 32768) {
        size_t n = std::min<size_t>(32768, text.size() - at);
        blob->putSegment(st.get(), static_cast<unsigned>(n), text.data() + at);
    }
    blob->close(st.get());
    blob.detach();
    return id;
}

InputMessage bindInput(const Prepared& p, const Params& params, IAttachment* att, ITransaction* tra) {
    InputMessage m;
    Status st;
    unsigned count = p.inMeta->getCount(st.get());
    if (count == 0) return m;
    struct Item {
        enum Kind { Null, Text, Int, Dbl, Blob } kind;
        ISC_QUAD blob{};
        std::string text;
        int64_t i = 0;
        double d = 0;
    };
    std::vector<Item> items(count);
    Ref<IMetadataBuilder> builder(p.inMeta->getBuilder(st.get()));
    static const Value kNull;
    for (unsigned i = 0; i < count; ++i) {
        const Value* v = i < p.names.size() ? findParam(params, p.names[i], i) : nullptr;
        if (!v) v = &kNull;
        bool declaredNumeric = isNumericType(p.inMeta->getType(st.get(), i));
        bool declaredBlob = baseType(p.inMeta->getType(st.get(), i)) == SQL_BLOB;
        Item& it = items[i];
        if (v->isNull() || (v->isText() && v->toText().empty())) {
            it.kind = declaredNumeric ? Item::Null : Item::Text;
        } else if (declaredBlob) {
            it.kind = Item::Blob;
            it.blob = writeBlob(att, tra, v->toText());
        } else if (v->isText() || !declaredNumeric) {
            it.kind = Item::Text;
            it.text = v->toText();
        } else if (v->isInteger()) {
            it.kind = Item::Int;
            it.i = v->toInteger();
        } else {
            it.kind = Item::Dbl;
            it.d = v->toNumber();
        }
        switch (it.kind) {
            case Item::Null:
            case Item::Text:
                builder->setType(st.get(), i, SQL_VARYING + 1);
                builder->setSubType(st.get(), i, 0);
                builder->setCharSet(st.get(), i, kCharsetUtf8);
                builder->setLength(st.get(), i, std::max<unsigned>(1, it.text.size()));
                builder->setScale(st.get(), i, 0);
                break;
            case Item::Int:
                builder->setType(st.get(), i, SQL_INT64 + 1);
                builder->setSubType(st.get(), i, 0);
                builder->setLength(st.get(), i, sizeof(int64_t));
                builder->setScale(st.get(), i, 0);
                break;
            case Item::Dbl:
                builder->setType(st.get(), i, SQL_DOUBLE + 1);
                builder->setSubType(st.get(), i, 0);
                builder->setLength(st.get(), i, sizeof(double));
                builder->setScale(st.get(), i, 0);
                break;
            case Item::Blob:
                builder->setType(st.get(), i, SQL_BLOB + 1);
                builder->setSubType(st.get(), i, p.inMeta->getSubType(st.get(), i));
                builder->setCharSet(st.get(), i, p.inMeta->getCharSet(st.get(), i));
                builder->setLength(st.get(), i, sizeof(ISC_QUAD));
                builder->setScale(st.get(), i, 0);
                break;
        }
        if (it.kind == Item::Text && it.text.size() > kMaxText)
            throw DatabaseError("Text of " + std::to_string(it.text.size()) + " bytes is too long for parameter " +
                                (i < p.names.size() ? p.names[i] : std::to_string(i + 1)));
    }
    m.meta.reset(builder->getMetadata(st.get()));
    m.buffer.assign(m.meta->getMessageLength(st.get()), 0);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* data = m.buffer.data() + m.meta->getOffset(st.get(), i);
        auto* nullInd = reinterpret_cast<short*>(m.buffer.data() + m.meta->getNullOffset(st.get(), i));
        const Item& it = items[i];
        *nullInd = it.kind == Item::Null ? -1 : 0;
        switch (it.kind) {
            case Item::Null:
                break;
            case Item::Text: {
                uint16_t len = static_cast<uint16_t>(it.text.size());
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, it.text.data(), it.text.size());
                break;
            }
            case Item::Int:
                std::memcpy(data, &it.i, sizeof it.i);
                break;
            case Item::Dbl:
                std::memcpy(data, &it.d, sizeof it.d);
                break;
            case Item::Blob:
                std::memcpy(data, &it.blob, sizeof it.blob);
                break;
        }
    }
    return m;
}

void describeOutput(Prepared& p) {
    Status st;
    IMessageMetadata* meta = p.outMeta.get();
    unsigned count = meta->getCount(st.get());
    p.outLength = meta->getMessageLength(st.get());
    for (unsigned i = 0; i < count; ++i) {
        OutColumn c{baseType(meta->getType(st.get(), i)), meta->getScale(st.get(), i), meta->getOffset(st.get(), i),
                    meta->getNullOffset(st.get(), i), meta->getLength(st.get(), i)};
        ColumnDef def;
        def.name = meta->getAlias(st.get(), i);
        switch (c.type) {
            case SQL_SHORT: case SQL_LONG: case SQL_INT64:
                def.type = c.scale < 0 ? FieldType::Number : FieldType::Integer;
                break;
            case SQL_BOOLEAN:
                def.type = FieldType::Integer;
                break;
            case SQL_FLOAT: case SQL_DOUBLE: case SQL_D_FLOAT:
                def.type = FieldType::Number;
                break;
            case SQL_TEXT: case SQL_VARYING:
                def.type = FieldType::Text;
                def.size = static_cast<int>(c.length) / bytesPerChar(meta->getCharSet(st.get(), i));
                break;
            default:
                def.type = FieldType::Text;
                break;
        }
        p.out.push_back(c);
        p.columns.push_back(std::move(def));
    }
}

Value scaled(int64_t v, int scale) {
    if (scale == 0) return Value(v);
    if (scale > 0) return Value(v * static_cast<int64_t>(std::pow(10.0, scale)));
    return Value(static_cast<double>(v) / std::pow(10.0, -scale));
}

void decodeRow(const Prepared& p, const unsigned char* buf, IAttachment* att, ITransaction* tra,
               std::vector<Value>& row) {
    row.resize(p.out.size());
    for (size_t i = 0; i < p.out.size(); ++i) {
        const OutColumn& c = p.out[i];
        if (*reinterpret_cast<const short*>(buf + c.nullOffset) == -1) {
            row[i] = Value();
            continue;
        }
        const unsigned char* d = buf + c.offset;
        switch (c.type) {
            case SQL_TEXT: {
                size_t n = c.length;
                while (n > 0 && d[n - 1] == ' ') --n;
                row[i] = Value(std::string(reinterpret_cast<const char*>(d), n));
                break;
            }
            case SQL_VARYING: {
                uint16_t n;
                std::memcpy(&n, d, sizeof n);
                row[i] = Value(std::string(reinterpret_cast<const char*>(d) + sizeof n, n));
                break;
            }
            case SQL_SHORT: {
                int16_t v;
                std::memcpy(&v, d, sizeof v);
                row[i] = scaled(v, c.scale);
                break;
            }
            case SQL_LONG: {
                int32_t v;
                std::memcpy(&v, d, sizeof v);
                row[i] = scaled(v, c.scale);
                break;
            }
            case SQL_INT64: {
                int64_t v;
                std::memcpy(&v, d, sizeof v);
                row[i] = scaled(v, c.scale);
                break;
            }
            case SQL_FLOAT: {
                float v;
                std::memcpy(&v, d, sizeof v);
                row[i] = Value(static_cast<double>(v));
                break;
            }
            case SQL_DOUBLE: case SQL_D_FLOAT: {
                double v;
                std::memcpy(&v, d, sizeof v);
                row[i] = Value(v);
                break;
            }
            case SQL_BOOLEAN:
                row[i] = Value(static_cast<int64_t>(*d != 0));
                break;
            case SQL_TYPE_DATE: {
                ISC_DATE v;
                std::memcpy(&v, d, sizeof v);
                row[i] = Value(dateText(v));
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME v;
                std::memcpy(&v, d, sizeof v);
                row[i] = Value(timeText(v));
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP v;
                std::memcpy(&v, d, sizeof v);
                row[i] = Value(dateText(v.timestamp_date) + " " + timeText(v.timestamp_time));
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, d, sizeof id);
                row[i] = Value(readBlob(att, tra, id));
                break;
            }
            default:
                row[i] = Value();
                break;
        }
    }
}

int columnIndex(const std::vector<ColumnDef>& cols, std::string_view name) {
    for (size_t i = 0; i < cols.size(); ++i)
        if (equalsIgnoreCase(cols[i].name, name)) return static_cast<int>(i);
    return -1;
}

class FbQuery;

}  // namespace

struct Connection::Impl {
    std::string name;
    ConnectionConfig config;
    StatementLog log;
    Ref<IAttachment> att;
    Ref<ITransaction> tra;  // the explicit transaction, if one is open
    // Queries outside an explicit transaction share one read-only read-committed transaction.
    // Such a transaction is committed at its start by the engine, so it holds back no garbage
    // collection and each statement sees every commit made before it; and it spares a transaction
    // start and commit (a synchronous page write each with forced writes) per lookup.
    Ref<ITransaction> readTra;

    ITransaction* readTransaction() {
        if (!readTra) readTra.reset(begin(true));
        return readTra.get();
    }
    void endReadTransaction() {
        if (!readTra) return;
        try {
            Status st;
            readTra->commit(st.get());
            readTra.detach();
        } catch (const FbException&) {
        }
        readTra.reset();
    }
    std::unordered_map<std::string, std::unique_ptr<Prepared>> cache;
    std::unordered_set<FbQuery*> queries;

    void requireOpen(Connection& self) {
        if (!att) self.open();
    }

    // Read committed, record version, waiting on locks up to the lock timeout. The shared read
    // transaction is read-only: the bill list's cursor stays open in it while the operator browses,
    // and a read-only read-committed transaction holds back no garbage collection meanwhile.
    // Under a lock budget (Connection::LockBudget) a read-write transaction waits only what is left
    // of it, in whole seconds, and not at all once it is spent.
    std::optional<std::chrono::steady_clock::time_point> lockDeadline;

    std::string tpb(bool readOnly, bool noWait = false) const {
        Status st;
        Ref<IXpbBuilder> b(util()->getXpbBuilder(st.get(), IXpbBuilder::TPB, nullptr, 0));
        b->insertTag(st.get(), isc_tpb_read_committed);
        b->insertTag(st.get(), isc_tpb_rec_version);
        b->insertTag(st.get(), readOnly ? isc_tpb_read : isc_tpb_write);
        int timeout = config.lockTimeoutSeconds;
        if (noWait) {
            b->insertTag(st.get(), isc_tpb_nowait);
            return std::string(reinterpret_cast<const char*>(b->getBuffer(st.get())), b->getBufferLength(st.get()));
        }
        if (!readOnly && lockDeadline) {
            // Whole seconds left, rounded down: the first transaction of the budget gets all of it.
            const auto left = *lockDeadline - std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(left).count());
            if (timeout <= 0) {
                b->insertTag(st.get(), isc_tpb_nowait);
                return std::string(reinterpret_cast<const char*>(b->getBuffer(st.get())), b->getBufferLength(st.get()));
            }
        }
        b->insertTag(st.get(), isc_tpb_wait);
        if (timeout > 0) b->insertInt(st.get(), isc_tpb_lock_timeout, timeout);
        return std::string(reinterpret_cast<const char*>(b->getBuffer(st.get())), b->getBufferLength(st.get()));
    }

    ITransaction* begin(bool readOnly = false, bool noWait = false) {
        std::string t = tpb(readOnly, noWait);
        Status st;
        return att->startTransaction(st.get(), static_cast<unsigned>(t.size()),
                                     reinterpret_cast<const unsigned char*>(t.data()));
    }

    // Starts a read-write transaction. The start is the first word a statement or an explicit
    // transaction says to the server, so when it finds the attachment dropped (the server restarted
    // while the connection sat idle) nothing has been done yet: it connects anew and starts again, once.
    ITransaction* beginAnew(Connection& self, bool noWait = false) {
        try {
            return begin(false, noWait);
        } catch (const FbException& e) {
            DatabaseError err = failed(e);
            if (!isConnectionLost(err.gdsCode)) throw err;
        }
        self.open();
        return begin(false, noWait);
    }

    // A prepared statement for the text: the cached one when free, else a fresh one (cached if
    // there is no cached one yet). DDL is never cached.
    Prepared* prepare(std::string_view sql, ITransaction* t, std::unique_ptr<Prepared>& owned, bool keep = true) {
        std::string key(sql);
        auto found = keep ? cache.find(key) : cache.end();
        if (found != cache.end() && !found->second->busy) return found->second.get();
        auto pos = toPositional(sql);
        auto p = std::make_unique<Prepared>();
        Status st;
        p->stmt.reset(att->prepare(st.get(), t, static_cast<unsigned>(pos.sql.size()), pos.sql.c_str(), kDialect,
                                   IStatement::PREPARE_PREFETCH_METADATA));
        p->names = std::move(pos.names);
        p->type = p->stmt->getType(st.get());
        p->inMeta.reset(p->stmt->getInputMetadata(st.get()));
        p->outMeta.reset(p->stmt->getOutputMetadata(st.get()));
        describeOutput(*p);
        if (!keep || found != cache.end() || p->type == isc_info_sql_stmt_ddl) {
            owned = std::move(p);
            return owned.get();
        }
        if (cache.size() >= kCacheCapacity) {
            for (auto it = cache.begin(); it != cache.end();)
                it = it->second->busy ? std::next(it) : cache.erase(it);
        }
        p->cached = true;
        return cache.emplace(std::move(key), std::move(p)).first->second.get();
    }

    void finishQueries();

    // After the server or the network dropped the attachment nothing on it can be used again (a
    // server that is starting up rejects the connect meanwhile):
    // forget it, so that the next use connects anew.
    void abandon() {
        finishQueries();
        tra.reset();
        readTra.reset();
        cache.clear();
        att.reset();
    }
    DatabaseError failed(const FbException& e) {
        DatabaseError err = toError(e);
        err.lockTimeoutSeconds = config.lockTimeoutSeconds;
        if (isConnectionLost(err.gdsCode)) abandon();
        return err;
    }
    static bool isConnectionLost(int code) {
        switch (code) {
            case isc_network_error: case isc_net_read_err: case isc_net_write_err: case isc_att_shutdown:
            case isc_shutdown: case isc_conn_lost: case isc_lost_db_connection: case isc_connect_reject:
                return true;
            default:
                return false;
        }
    }

    void dropCache() {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->second->busy ? std::next(it) : cache.erase(it);
    }
};

namespace {

// The transaction of a statement run outside an explicit one: committed by commit(), rolled back on
// every other way out (a failing prepare, bind or execute, whatever it throws), so no failed
// statement leaves a transaction open on the attachment.
class StatementTransaction {
public:
    explicit StatementTransaction(ITransaction* t) : t_(t) {}
    ~StatementTransaction() {
        if (!t_) return;
        try {
            Status st;
            t_->rollback(st.get());
        } catch (const FbException&) {
            t_->release();  // the attachment is gone; the server ended the transaction with it
        }
    }
    StatementTransaction(const StatementTransaction&) = delete;
    StatementTransaction& operator=(const StatementTransaction&) = delete;
    ITransaction* get() const { return t_; }
    /// Hands the transaction to whoever ends it from now on.
    ITransaction* release() {
        ITransaction* t = t_;
        t_ = nullptr;
        return t;
    }
    void commit() {
        Status st;
        t_->commit(st.get());  // a committed transaction releases itself
        t_ = nullptr;
    }

private:
    ITransaction* t_;
};

/// A query's columns and its current row, read by index or by name.
class RowQuery : public Query {
public:
    bool eof() const override { return eof_; }
    const std::vector<ColumnDef>& columns() const override { return columns_; }
    Value value(int column) const override {
        if (column < 0 || column >= static_cast<int>(columns_.size()))
            throw DatabaseError("Column index " + std::to_string(column) + " out of range");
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
        conn_ = nullptr;
        eof_ = true;
        conn->queries.erase(this);
        prep_->busy = false;
        try {
            Status st;
            if (rs_) {
                rs_->close(st.get());
                rs_ = nullptr;
            }
            if (ownTra_ && tra_) {
                tra_->commit(st.get());
                tra_ = nullptr;
            }
        } catch (const FbException& e) {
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
            Connection::Impl* conn = conn_;
            finish(true);
            if (Connection::Impl::isConnectionLost(err.gdsCode)) conn->abandon();
            throw err;
        }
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

class QueryRows : public RowSource {
public:
    explicit QueryRows(std::unique_ptr<Query> q) : q_(std::move(q)) {}
    const std::vector<ColumnDef>& columns() const override { return q_->columns(); }
    bool fetch(std::vector<Value>& row) override {
        if (q_->eof()) return false;
        size_t n = q_->columns().size();
        row.resize(n);
        for (size_t i = 0; i < n; ++i) row[i] = q_->value(static_cast<int>(i));
        q_->next();
        return true;
    }

private:
    std::unique_ptr<Query> q_;
};

}  // namespace

void Connection::Impl::finishQueries() {
    auto open = queries;
    for (FbQuery* q : open) q->finish(true);
}

namespace {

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

std::shared_ptr<const Query> Query::copyRow(const Query& q) { return std::make_shared<RowCopy>(q); }

std::unique_ptr<RowSource> Query::asRowSource(std::unique_ptr<Query> q) {
    return std::make_unique<QueryRows>(std::move(q));
}

bool DatabaseError::isUpdateConflict() const {
    // A row another transaction deleted while this one waited on it comes as a bare text of the
    // engine's, "cannot update erased record": a conflict like the others, and tried again the
    // statement finds no row.
    static constexpr std::string_view kErased = "cannot update erased record";
    // A row deleted by another transaction between this statement's look and its fetch leaves the
    // cursor without its row: "no current record for fetch operation".
    return gdsCode == isc_update_conflict || gdsCode == isc_deadlock || gdsCode == isc_lock_conflict ||
           gdsCode == isc_lock_timeout || gdsCode == isc_no_cur_rec ||
           (gdsCode == isc_random && std::string_view(what()).substr(0, kErased.size()) == kErased);
}

bool DatabaseError::isLockTimeout() const { return lockTimedOut || gdsCode == isc_lock_timeout; }

bool DatabaseError::isConnectionLost() const {
    if (Connection::Impl::isConnectionLost(gdsCode)) return true;
    return std::any_of(codes.begin(), codes.end(), [](int c) { return Connection::Impl::isConnectionLost(c); });
}

bool DatabaseError::isDiskFull() const {
    // Through a server the operating system's reason arrives as text only (the server's own words),
    // so the codes say no more than that a write of the database file failed: on a server that is
    // nearly always a full disk, and the operator's remedy is the same.
    return std::any_of(codes.begin(), codes.end(), [](int c) { return c == isc_io_write_err; }) ||
           (osError == ENOSPC || osError == EDQUOT || osError == EFBIG);
}

bool DatabaseError::isDuplicateKey() const {
    return gdsCode == isc_unique_key_violation || gdsCode == isc_no_dup;
}

Connection::Connection(std::string name, ConnectionConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->name = std::move(name);
    impl_->config = std::move(config);
}

Connection::~Connection() { close(); }

const std::string& Connection::name() const { return impl_->name; }

bool Connection::connected() const { return static_cast<bool>(impl_->att); }

void Connection::open() {
    if (impl_->att) return;
    std::string dpb = buildDpb(impl_->config, false);
    try {
        Status st;
        Ref<IProvider> prov(master()->getDispatcher());
        impl_->att.reset(prov->attachDatabase(st.get(), impl_->config.database.c_str(),
                                              static_cast<unsigned>(dpb.size()),
                                              reinterpret_cast<const unsigned char*>(dpb.data())));
    } catch (const FbException& e) {
        throw toError(e);
    }
}

void Connection::close() {
    if (!impl_->att) return;
    impl_->finishQueries();
    Status st;
    if (impl_->tra) {
        try {
            impl_->tra->rollback(st.get());
            impl_->tra.detach();
        } catch (const FbException&) {
        }
        impl_->tra.reset();
    }
    impl_->cache.clear();
    impl_->endReadTransaction();
    try {
        impl_->att->detach(st.get());
        impl_->att.detach();
    } catch (const FbException&) {
    }
    impl_->att.reset();
}

std::unique_ptr<Query> Connection::query(std::string_view sql, const Params& params) {
    if (impl_->log) impl_->log(sql, params, false);
    for (int attempt = 1;; ++attempt) {
        impl_->requireOpen(*this);
        ITransaction* tra = impl_->tra.get();
        const bool lookup = tra == nullptr;
        std::optional<DatabaseError> lost;
        try {
            if (!tra) tra = impl_->readTransaction();
            std::unique_ptr<Prepared> owned;
            Prepared* p = impl_->prepare(sql, tra, owned);
            InputMessage in = bindInput(*p, params, impl_->att.get(), tra);
            Status st;
            IResultSet* rs =
                p->stmt->openCursor(st.get(), tra, in.meta.get(), in.buffer.data(), p->outMeta.get(), 0);
            return std::make_unique<FbQuery>(impl_.get(), p, std::move(owned), tra, false, rs);
        } catch (const FbException& e) {
            lost = impl_->failed(e);
        } catch (const DatabaseError& e) {
            lost = e;  // the first fetch found the attachment dropped (and abandoned it)
        }
        // A lookup changes nothing, so one that finds its attachment dropped (the server restarted
        // while the connection sat idle) runs once more on a new one instead of failing the
        // operator's action. Inside an explicit transaction the loss is its owner's to report.
        if (!lookup || attempt > 1 || !Impl::isConnectionLost(lost->gdsCode)) throw *lost;
    }
}

void Connection::setStatementLog(StatementLog log) { impl_->log = std::move(log); }

std::unique_ptr<Query> Connection::selectOnly(std::string_view sql, const Params& params) {
    if (callsSequence(sql)) throw NotASelectError("A typed query may not step a sequence");
    impl_->requireOpen(*this);
    try {
        StatementTransaction tra(impl_->begin(true));
        std::unique_ptr<Prepared> owned;
        Prepared* p = impl_->prepare(sql, tra.get(), owned, false);
        if (p->type != isc_info_sql_stmt_select) throw NotASelectError("Only a select statement may run here");
        InputMessage in = bindInput(*p, params, impl_->att.get(), tra.get());
        Status st;
        IResultSet* rs =
            p->stmt->openCursor(st.get(), tra.get(), in.meta.get(), in.buffer.data(), p->outMeta.get(), 0);
        return std::make_unique<FbQuery>(impl_.get(), p, std::move(owned), tra.release(), true, rs);
    } catch (const FbException& e) {
        throw impl_->failed(e);
    }
}

namespace {

// Runs a prepared statement in `tra`; returns the affected row count and fills `out` with the
// returned values (the first row of a select).
int64_t runPrepared(Connection::Impl& c, Prepared& p, ITransaction* tra, const Params& params,
                    std::vector<Value>* out) {
    InputMessage in = bindInput(p, params, c.att.get(), tra);
    Status st;
    std::vector<unsigned char> buf(p.outLength);
    if (p.isSelect()) {
        Ref<IResultSet> rs(p.stmt->openCursor(st.get(), tra, in.meta.get(), in.buffer.data(), p.outMeta.get(), 0));
        bool got = rs->fetchNext(st.get(), buf.data()) == IStatus::RESULT_OK;
        if (got && out) decodeRow(p, buf.data(), c.att.get(), tra, *out);
        rs->close(st.get());
        rs.detach();
        return 0;
    }
    bool hasOut = !p.out.empty();
    p.stmt->execute(st.get(), tra, in.meta.get(), in.buffer.data(), hasOut ? p.outMeta.get() : nullptr,
                    hasOut ? buf.data() : nullptr);
    if (hasOut && out) decodeRow(p, buf.data(), c.att.get(), tra, *out);
    if (p.type == isc_info_sql_stmt_ddl) {
        c.dropCache();
        return 0;
    }
    return static_cast<int64_t>(p.stmt->getAffectedRecords(st.get()));
}

int64_t runStatement(Connection& self, Connection::Impl& c, std::string_view sql, const Params& params,
                     std::vector<Value>* out) {
    c.requireOpen(self);
    try {
        if (c.tra) {
            std::unique_ptr<Prepared> owned;
            Prepared* p = c.prepare(sql, c.tra.get(), owned);
            return runPrepared(c, *p, c.tra.get(), params, out);
        }
        StatementTransaction tra(c.beginAnew(self));
        std::unique_ptr<Prepared> owned;
        Prepared* p = c.prepare(sql, tra.get(), owned);
        int64_t n = runPrepared(c, *p, tra.get(), params, out);
        tra.commit();
        return n;
    } catch (const FbException& e) {
        throw c.failed(e);
    }
}

}  // namespace

int64_t Connection::execute(std::string_view sql, const Params& params) {
    if (impl_->log) impl_->log(sql, params, true);
    return runStatement(*this, *impl_, sql, params, nullptr);
}

std::vector<Value> Connection::executeReturning(std::string_view sql, const Params& params) {
    if (impl_->log) impl_->log(sql, params, true);
    std::vector<Value> out;
    runStatement(*this, *impl_, sql, params, &out);
    return out;
}

void Connection::startTransaction(bool noWait) {
    impl_->requireOpen(*this);
    if (impl_->tra) throw DatabaseError(impl_->name + ": a transaction is already active");
    try {
        impl_->tra.reset(impl_->beginAnew(*this, noWait));
    } catch (const FbException& e) {
        throw impl_->failed(e);
    }
}

void Connection::commit() {
    if (!impl_->tra) throw DatabaseError(impl_->name + ": no transaction is active");
    impl_->finishQueries();
    try {
        Status st;
        impl_->tra->commit(st.get());
        impl_->tra.detach();
    } catch (const FbException& e) {
        // The transaction stays open; the caller decides to roll back.
        throw impl_->failed(e);
    }
}

void Connection::rollback() {
    if (!impl_->tra) throw DatabaseError(impl_->name + ": no transaction is active");
    impl_->finishQueries();
    try {
        Status st;
        impl_->tra->rollback(st.get());
        impl_->tra.detach();
    } catch (const FbException& e) {
        impl_->tra.reset();
        throw impl_->failed(e);
    }
}

bool Connection::inTransaction() const { return static_cast<bool>(impl_->tra); }

int Connection::lockTimeoutSeconds() const { return impl_->config.lockTimeoutSeconds; }

Connection::LockBudget::LockBudget(Connection& c, int seconds) : c_(c) {
    if (seconds <= 0 || c_.impl_->lockDeadline) return;  // no limit, or an outer budget already runs
    c_.impl_->lockDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    set_ = true;
}

Connection::LockBudget::~LockBudget() {
    if (set_) c_.impl_->lockDeadline.reset();
}

}  // namespace morvel::db
