#pragma once
// Database access over Firebird's object API: the named connection, queries by text, statements with
// :NAME parameters, explicit transactions. Every value is bound; no value is ever pasted into SQL.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "platform/recordset/RowSource.h"

namespace morvel::db {

/// A failing connect, query or statement; what() is the server's (or client library's) text.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& msg, int sqlCode = 0, int gdsCode = 0)
        : std::runtime_error(msg), sqlCode(sqlCode), gdsCode(gdsCode) {}
    int sqlCode;
    int gdsCode;  // Firebird's ISC status code (e.g. 335544345 lock conflict, 335544665 unique key)
    bool lockTimedOut = false;  // the status names a lock time-out (not every engine version says so)
    int osError = 0;            // the operating system's error number the status carries (errno), if any
    std::vector<int> codes;     // every ISC status code of the status, in order
    int lockTimeoutSeconds = 0;  // the lock timeout of the connection the statement failed on
    /// Another transaction changed, deleted or holds the row (update conflict, deadlock, lock
    /// conflict, lock time-out, or the row erased while this statement waited on it).
    bool isUpdateConflict() const;
    /// The status says the row stayed held for the whole lock timeout. The embedded engine and the
    /// server of this version report that as a plain update conflict, the same as when the holder
    /// commits; whoever retries conflicts bounds the retries by lockTimeoutSeconds as well.
    bool isLockTimeout() const;
    bool isDuplicateKey() const;
    /// The server or the network dropped the attachment (or the connect found no server): nothing on
    /// it can be used again, and the next use connects anew.
    bool isConnectionLost() const;
    /// A write of the database file failed (isc_io_write_err, or the system's "no space" error):
    /// the disk is full or cannot be written.
    bool isDiskFull() const;
};

/// A statement refused by Connection::selectOnly because it is not a plain select.
class NotASelectError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

/// Named parameters for a statement: {{"BILL_DATE", "2008/02/27"}, {"QTY", 3.0}}. Names match without
/// regard to case; a name may stand several times in the SQL. A parameter named in the SQL but not
/// given, or given as null or empty text, binds as empty text; where the server expects a number or a
/// date it binds NULL instead (an empty text is no number). Text goes as text, integers and numbers
/// as such; the server converts to the column's type (a number into a text column gives its text).
using Params = std::vector<std::pair<std::string, Value>>;

/// Where and how to connect, as read from the named connection file.
struct ConnectionConfig {
    std::string database;  // "/path/file.fdb" (embedded) or "host/port:/path/file.fdb" (server)
    std::string user;
    std::string password;
    std::string role;
    int lockTimeoutSeconds = 10;  // how long a statement waits on a row another transaction holds; 0: no limit
    /// Forced (synchronous) page writes of a created database; off only for throwaway databases.
    bool forcedWrites = true;
    bool isRemote() const;
};

/// Reads the named connection `Tarvik` from the file `<hostDir>/Tarvik` at every connect. A Database
/// that is neither a server string nor an absolute path is a file in `hostDir` (resolved to an
/// absolute path here), so a working folder names its embedded database relative to itself.
/// The password comes from ISC_PASSWORD (user from ISC_USER), or from the file only when the file is
/// readable by its owner alone; otherwise a remote connect is refused naming the file.
ConnectionConfig readNamedConnection(const std::string& hostDir);

/// Prepares this process for the embedded engine in a working folder: sets FIREBIRD to the folder's
/// private Firebird root and FIREBIRD_LOCK to the folder's lock folder in memory
/// (/dev/shm/morvel-lock/<device>-<inode>, so a full disk cannot fault the engine's mapped lock
/// tables), or to the root's lock folder on a machine without /dev/shm (each unless already set).
/// A memory lock folder this user cannot use throws DatabaseError naming it: every process on a
/// folder must meet in one lock folder.
void prepareEmbedded(const std::string& hostDir);

/// Writes the private Firebird root `<hostDir>/firebird` that the embedded engine runs on: a
/// firebird.conf with `ServerMode = SuperClassic` (several processes on one file), links to the
/// system root's plugins, plugins.conf, intl, fbintl.conf and firebird.msg, and the lock folder.
void writeFirebirdRoot(const std::string& hostDir);

/// A forward-only result. Columns by name (case-insensitive) or position. Reading a column of an
/// empty result gives "" and 0.
class Query {
public:
    virtual ~Query() = default;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    virtual const std::vector<ColumnDef>& columns() const = 0;
    virtual Value value(int column) const = 0;
    virtual Value value(std::string_view column) const = 0;
    std::string text(std::string_view c) const { return value(c).toText(); }
    double number(std::string_view c) const { return value(c).toNumber(); }
    int64_t integer(std::string_view c) const { return value(c).toInteger(); }
    std::string text(int c) const { return value(c).toText(); }
    /// The rest of the rows as a row source (for loading a record set); the query is consumed.
    static std::unique_ptr<RowSource> asRowSource(std::unique_ptr<Query> q);
    /// The current row (or none, at the end) as a query of its own that needs no connection, for a
    /// step that reads the same row again a moment later.
    static std::shared_ptr<const Query> copyRow(const Query& q);
};

class Connection {
public:
    /// `name` is for messages ("SQLConnection1"). Nothing happens until open().
    Connection(std::string name, ConnectionConfig config);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& name() const;
    void open();
    /// Ends open queries, rolls back an open transaction and detaches. A connection the server or
    /// the network dropped is closed and connects anew on next use. Where nothing had reached the
    /// server yet the loss is not reported at all: a lookup outside an explicit transaction, and the
    /// start of a statement's own transaction or of an explicit one, run once more on a new
    /// attachment. A loss inside an explicit transaction or in the midst of a statement is reported
    /// once (what it did went with the attachment), and the next use connects anew.
    void close();
    bool connected() const;

    /// Runs a query. Outside an explicit transaction every query of the connection shares one
    /// read-only read-committed transaction, started at the first query and ended by close(): each
    /// query sees every commit made before it, and an open cursor holds back no garbage collection.
    /// Inside an explicit transaction it joins it; commit or rollback ends every query still open
    /// there (they read as at end).
    std::unique_ptr<Query> query(std::string_view sql, const Params& params = {});
    /// Runs a query an operator typed: one statement, prepared and run in a read-only transaction
    /// of its own (never the explicit one), and only when the server reports it a plain select that
    /// calls no sequence; anything else throws NotASelectError having run nothing. The statement is not kept.
    std::unique_ptr<Query> selectOnly(std::string_view sql, const Params& params = {});
    /// Runs a statement without result; returns the number of rows it affected. Outside an explicit
    /// transaction it runs in a read-write transaction of its own that commits at once; whatever
    /// fails (prepare, binding, execution, commit) rolls that transaction back, so none is ever left
    /// open. Inside one it joins it, and a failure leaves the transaction to its owner. Prepared
    /// statements are kept per connection by SQL text and reused. The connection opens on first use.
    int64_t execute(std::string_view sql, const Params& params = {});
    /// A statement with RETURNING (or a singleton select) inside the open transaction or on its own.
    std::vector<Value> executeReturning(std::string_view sql, const Params& params = {});

    /// Explicit transaction: read committed, record version, wait with the lock timeout (or, with
    /// `noWait`, fail at once on a row another transaction holds). Starting one while one is open is
    /// refused (DatabaseError); commit or roll back the open one first.
    void startTransaction(bool noWait = false);
    void commit();
    void rollback();
    bool inTransaction() const;
    /// How long a statement of this connection waits on a row another transaction holds (0: no limit).
    int lockTimeoutSeconds() const;

    /// While one lives, the read-write transactions the connection starts share one lock wait: each
    /// waits at most what is left of `seconds` since the budget began, and once that is spent a
    /// transaction does not wait at all. A step tried again after a conflict so never waits longer,
    /// in all, than one lock timeout.
    class LockBudget {
    public:
        LockBudget(Connection& c, int seconds);
        ~LockBudget();
        LockBudget(const LockBudget&) = delete;
        LockBudget& operator=(const LockBudget&) = delete;

    private:
        Connection& c_;
        bool set_ = false;
    };

    /// Called with every statement query(), execute() and executeReturning() are given, before it
    /// runs (`write`: through execute), for tools that measure the statements a path costs.
    using StatementLog = std::function<void(std::string_view sql, const Params& params, bool write)>;
    void setStatementLog(StatementLog log);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// Creates a new database file (embedded) or on a server, charset UTF8, page size 16384, and runs
/// every statement of the schema text (statements end with ";").
void createDatabase(const ConnectionConfig& config, std::string_view schemaSql);

/// Runs every statement of a script (";"-terminated, "--" comments, SET TERM for bodies, COMMIT) on
/// a connection in one transaction, or in the open one. As script tools do, each definition (CREATE,
/// ALTER, DROP, ...) is committed at once so the statements after it can use it; a failure rolls
/// back what is not committed and is thrown.
void runScript(Connection& c, std::string_view sql);

}  // namespace morvel::db
