#pragma once
// A connection's state: the attachment, its transactions, the statement cache and the open
// queries, with the one rule for an attachment the server or the network dropped.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/Database.h"
#include "platform/db/Fb.h"
#include "platform/db/Message.h"

namespace morvel::db {

namespace fb {
class FbQuery;  // a query over an open cursor (Query.cpp)
}

struct Connection::Impl {
    std::string name;
    ConnectionConfig config;
    StatementLog log;
    fb::Ref<fb::IAttachment> att;
    fb::Ref<fb::ITransaction> tra;  // the explicit transaction, if one is open
    // Queries outside an explicit transaction share one read-only read-committed transaction.
    // Such a transaction is committed at its start by the engine, so it holds back no garbage
    // collection and each statement sees every commit made before it; and it spares a transaction
    // start and commit (a synchronous page write each with forced writes) per lookup.
    fb::Ref<fb::ITransaction> readTra;
    std::unordered_map<std::string, std::unique_ptr<fb::Prepared>> cache;
    std::unordered_set<fb::FbQuery*> queries;
    // Under a lock budget (Connection::LockBudget) a read-write transaction waits only what is left
    // of it, in whole seconds, and not at all once it is spent.
    std::optional<std::chrono::steady_clock::time_point> lockDeadline;

    fb::ITransaction* readTransaction();
    void endReadTransaction();

    // Read committed, record version, waiting on locks up to the lock timeout (or the budget's rest).
    std::string tpb(bool readOnly, bool noWait = false) const;
    fb::ITransaction* begin(bool readOnly = false, bool noWait = false);
    // Starts a read-write transaction, connecting anew once where the attachment was dropped.
    fb::ITransaction* beginAnew(Connection& self, bool noWait = false);

    // A prepared statement for the text: the cached one when free, else a fresh one (cached if
    // there is no cached one yet). DDL is never cached.
    fb::Prepared* prepare(std::string_view sql, fb::ITransaction* t, std::unique_ptr<fb::Prepared>& owned,
                          bool keep = true);
    // Drops every cached statement no cursor is reading from: when the cache is full, and after
    // DDL (which may change what a statement's text means).
    void evictIdle();

    // Ends every open query (they read as at end).
    void finishQueries();

    // The server or the network dropped the attachment.
    static bool isConnectionLost(int code);
    // After the server or the network dropped the attachment nothing on it can be used again (a
    // server that is starting up rejects the connect meanwhile): forget it, so that the next use
    // connects anew.
    void abandon();
    void abandonIfLost(const DatabaseError& err) {
        if (isConnectionLost(err.gdsCode)) abandon();
    }
    // The error of a failed call, with the connection's lock timeout; a lost attachment is forgotten.
    DatabaseError failed(const fb::FbException& e);

    // Whether a step that failed with `err` runs once more on a new attachment: only when the
    // attachment was lost, only the first time, and only for a step of which nothing had reached the
    // server yet (`unsent`): a lookup outside an explicit transaction, the start of a statement's own
    // transaction or of an explicit one. Anywhere else the loss is reported once (what was done went
    // with the attachment), and the next use connects anew.
    static bool reconnects(const DatabaseError& err, bool unsent, int attempt) {
        return unsent && attempt == 1 && isConnectionLost(err.gdsCode);
    }

    // Runs `step` on the attachment, connecting first if there is none; a failure of the server
    // comes out as DatabaseError. Every step that talks to the server through an attachment it may
    // have to open runs here, so the rule above is the only place that decides on reconnecting.
    template <class Step>
    auto attached(Connection& self, bool unsent, Step&& step) -> decltype(step()) {
        for (int attempt = 1;; ++attempt) {
            if (!att) self.open();
            try {
                return step();
            } catch (const fb::FbException& e) {
                DatabaseError err = failed(e);
                if (!reconnects(err, unsent, attempt)) throw err;
            } catch (const DatabaseError& e) {
                // e.g. the first fetch found the attachment dropped (and abandoned it)
                if (!reconnects(e, unsent, attempt)) throw;
            }
        }
    }
};

namespace fb {
/// A query over the cursor `rs` of `p` in `tra`; it reads the first row at once. With `ownTra` the
/// query owns `tra` (an operator's select) and commits it when it ends.
std::unique_ptr<Query> openQuery(Connection::Impl* conn, Prepared* p, std::unique_ptr<Prepared> owned,
                                 ITransaction* tra, bool ownTra, IResultSet* rs);
}  // namespace fb

}  // namespace morvel::db
