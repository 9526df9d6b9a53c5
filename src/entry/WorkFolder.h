#pragma once
// A working folder ("host folder") laid out as an installation's program folder: the settings files,
// the permission file, the named connection and, in embedded mode, the database with its private
// Firebird root.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace morvel {

struct InitOptions;
/// Fills the database of the folder `dir` with demo data once its files are written; the demo
/// library's loadDemoData (src/demo), handed over by the programs that link it.
using DemoLoader = void (*)(const std::string& dir, const InitOptions& o);

struct InitOptions {
    /// Demo data through `demoLoader`; a folder asked for demo data without a loader is refused.
    bool demo = false;
    DemoLoader demoLoader = nullptr;
    /// "host/port:/path.fdb" to use a Firebird server (the database is created there); empty for an
    /// embedded database <dir>/morvel.fdb.
    std::string server;
    /// Quorvan.dat values by key, replacing the defaults (keys not in the default list are added).
    std::map<std::string, std::string> settings;
    /// Power.dat rights of FormMorvel by key (S_INSERT .. S_AGREE); every right is 1 unless given.
    std::map<std::string, int> rights;
    std::string userid = "A001";
    std::string pdDepid;
    std::string storeid = "S01";
    std::string stockid = "01";
};

/// Refusal to lay out a folder (not empty, schema not found, a file that cannot be written).
class WorkFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The keys of Quorvan.dat in file order, with the values a new folder gets.
const std::vector<std::pair<std::string, std::string>>& defaultQuorvanSettings();

/// The rights of Power.dat in file order.
const std::vector<std::string>& powerRightKeys();

/// The text of sql/schema.sql: schema.sql next to the running executable, else the source tree's.
std::string readSchemaSql();

/// Creates the working folder `dir` (missing or empty; anything else is refused): private Firebird
/// root, named connection Tarvik, database with the schema (and demo data when asked), Quorvan.ini,
/// Quorvan.dat, Power.dat and Bill.ini. On failure nothing of what it made is left behind.
/// An embedded folder points the process at the folder's Firebird root unless FIREBIRD is already
/// set; the engine keeps the first root it was given for the life of the process.
void initWorkFolder(const std::string& dir, const InitOptions& o);

/// The Firebird user a server folder's workstations connect as, unless the administrator names another.
inline constexpr const char* kWorkstationUser = "MORVEL_WS";

/// The statements that give `user` exactly what the editor does on a workstation: select on the
/// tables it reads, insert, update or delete only where it writes, nothing else (no procedures or
/// generators are used; MON$ and SEC$ stay as the server shows them to any user: one's own rows).
/// `user` must be a plain identifier (letters, digits, "_", "$", starting with a letter).
std::vector<std::string> workstationGrants(const std::string& user);
/// The statement that creates the user or sets its password, with the password as a literal.
/// Never printed: `workstationUserText` is the same with the password left out.
std::string workstationUserStatement(const std::string& user, const std::string& password);
std::string workstationUserText(const std::string& user);
/// Creates (or re-passwords) `user` on the server of the folder `dir` and grants it its rights, as
/// the server's administrator (ISC_USER / ISC_PASSWORD). Throws WorkFolderError for an embedded
/// folder or a bad user name, the server's error otherwise.
void grantWorkstationUser(const std::string& dir, const std::string& user, const std::string& password);

}  // namespace morvel
