#include <algorithm>
#include <cerrno>

#include "platform/db/ConnectionImpl.h"
#include "platform/db/SqlText.h"

namespace morvel::db {

using namespace fb;

namespace {

constexpr unsigned kDialect = 3;
constexpr size_t kCacheCapacity = 512;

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

}  // namespace

ITransaction* Connection::Impl::readTransaction() {
    if (!readTra) readTra.reset(begin(true));
    return readTra.get();
}

void Connection::Impl::endReadTransaction() {
    if (!readTra) return;
    try {
        Status st;
        readTra->commit(st.get());
        readTra.detach();
    } catch (const FbException&) {
    }
    readTra.reset();
}

// The shared read transaction is read-only: the bill list's cursor stays open in it while the
// operator browses, and a read-only read-committed transaction holds back no garbage collection meanwhile.
std::string Connection::Impl::tpb(bool readOnly, bool noWait) const {
    Status st;
    Ref<IXpbBuilder> b(util()->getXpbBuilder(st.get(), IXpbBuilder::TPB, nullptr, 0));
    b->insertTag(st.get(), isc_tpb_read_committed);
    b->insertTag(st.get(), isc_tpb_rec_version);
    b->insertTag(st.get(), readOnly ? isc_tpb_read : isc_tpb_write);
    int timeout = config.lockTimeoutSeconds;
    bool wait = !noWait;
    if (wait && !readOnly && lockDeadline) {
        // Whole seconds left, rounded down: the first transaction of the budget gets all of it; a
        // budget spent waits no more.
        const auto left = *lockDeadline - std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(left).count());
        wait = timeout > 0;
    }
    if (!wait) {
        b->insertTag(st.get(), isc_tpb_nowait);
    } else {
        b->insertTag(st.get(), isc_tpb_wait);
        if (timeout > 0) b->insertInt(st.get(), isc_tpb_lock_timeout, timeout);
    }
    return std::string(reinterpret_cast<const char*>(b->getBuffer(st.get())), b->getBufferLength(st.get()));
}

ITransaction* Connection::Impl::begin(bool readOnly, bool noWait) {
    std::string t = tpb(readOnly, noWait);
    Status st;
    return att->startTransaction(st.get(), static_cast<unsigned>(t.size()), reinterpret_cast<const unsigned char*>(t.data()));
}

// The start is the first word a statement or an explicit transaction says to the server, so when it
// finds the attachment dropped (the server restarted while the connection sat idle) nothing has been
// done yet: it connects anew and starts again, once.
ITransaction* Connection::Impl::beginAnew(Connection& self, bool noWait) {
    return attached(self, true, [&] { return begin(false, noWait); });
}

Prepared* Connection::Impl::prepare(std::string_view sql, ITransaction* t, std::unique_ptr<Prepared>& owned, bool keep) {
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
    if (cache.size() >= kCacheCapacity) evictIdle();
    p->cached = true;
    return cache.emplace(std::move(key), std::move(p)).first->second.get();
}

void Connection::Impl::evictIdle() {
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second->busy ? std::next(it) : cache.erase(it);
}

void Connection::Impl::abandon() {
    finishQueries();
    tra.reset();
    readTra.reset();
    cache.clear();
    att.reset();
}

DatabaseError Connection::Impl::failed(const FbException& e) {
    DatabaseError err = toError(e);
    err.lockTimeoutSeconds = config.lockTimeoutSeconds;
    abandonIfLost(err);
    return err;
}

bool Connection::Impl::isConnectionLost(int code) {
    switch (code) {
        case isc_network_error: case isc_net_read_err: case isc_net_write_err: case isc_att_shutdown:
        case isc_shutdown: case isc_conn_lost: case isc_lost_db_connection: case isc_connect_reject:
            return true;
        default:
            return false;
    }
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
    // A lookup changes nothing, so one that finds its attachment dropped (the server restarted
    // while the connection sat idle) runs once more on a new one instead of failing the
    // operator's action. Inside an explicit transaction the loss is its owner's to report.
    const bool lookup = !impl_->tra;
    return impl_->attached(*this, lookup, [&]() -> std::unique_ptr<Query> {
        ITransaction* tra = impl_->tra ? impl_->tra.get() : impl_->readTransaction();
        std::unique_ptr<Prepared> owned;
        Prepared* p = impl_->prepare(sql, tra, owned);
        InputMessage in = bindInput(*p, params, impl_->att.get(), tra);
        Status st;
        IResultSet* rs = p->stmt->openCursor(st.get(), tra, in.meta.get(), in.buffer.data(), p->outMeta.get(), 0);
        return openQuery(impl_.get(), p, std::move(owned), tra, false, rs);
    });
}

void Connection::setStatementLog(StatementLog log) { impl_->log = std::move(log); }

std::unique_ptr<Query> Connection::selectOnly(std::string_view sql, const Params& params) {
    if (callsSequence(sql)) throw NotASelectError("A typed query may not step a sequence");
    return impl_->attached(*this, false, [&]() -> std::unique_ptr<Query> {
        StatementTransaction tra(impl_->begin(true));
        std::unique_ptr<Prepared> owned;
        Prepared* p = impl_->prepare(sql, tra.get(), owned, false);
        if (p->type != isc_info_sql_stmt_select) throw NotASelectError("Only a select statement may run here");
        InputMessage in = bindInput(*p, params, impl_->att.get(), tra.get());
        Status st;
        IResultSet* rs =
            p->stmt->openCursor(st.get(), tra.get(), in.meta.get(), in.buffer.data(), p->outMeta.get(), 0);
        return openQuery(impl_.get(), p, std::move(owned), tra.release(), true, rs);
    });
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
        c.evictIdle();
        return 0;
    }
    return static_cast<int64_t>(p.stmt->getAffectedRecords(st.get()));
}

int64_t runStatement(Connection& self, Connection::Impl& c, std::string_view sql, const Params& params,
                     std::vector<Value>* out) {
    return c.attached(self, false, [&]() -> int64_t {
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
    });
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
    if (!impl_->att) open();
    if (impl_->tra) throw DatabaseError(impl_->name + ": a transaction is already active");
    impl_->tra.reset(impl_->beginAnew(*this, noWait));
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
