/*
 * Gives each test a database file of its own by copying a template that is built once per process.
 * The first TestDb constructed triggers the build through processTemplate(), and later ones cost a
 * folder and a file copy. exec and rows each open a connection for the single call, so they work
 * outside any transaction a test holds on another connection.
 */
#include "support/TestDb.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvel::test {

namespace fs = std::filesystem;

std::string testBaseDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset and falls back to /tmp/morvel-tests.
    fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp/morvel-tests");
    fs::create_directories(base);
    return base.string();
}

std::string makeTestDir(const std::string& prefix) {
    std::string pattern = (fs::path(testBaseDir()) / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so after the call pattern holds the name of the
    // folder really created.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a test folder like " + pattern);
    return pattern;
}

bool keepTestDirs() {
    const char* v = std::getenv("MORVEL_KEEP_TEST_DIRS");
    return v && std::string(v) == "1";
}

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process's Firebird root and the template database live here until the process ends; the
// engine reads FIREBIRD and FIREBIRD_LOCK once, so every test of the process shares this root.
class Template {
public:
    Template() : dir_(makeTestDir("template")) {
        db::writeFirebirdRoot(dir_);
        db::prepareEmbedded(dir_);
        db::ConnectionConfig c;
        c.database = path();
        c.user = "SYSDBA";
        c.forcedWrites = false;
        db::createDatabase(c, readFile(fs::path(MORVEL_SOURCE_DIR) / "sql" / "schema.sql"));
    }
    ~Template() {
        if (keepTestDirs()) return;
        // Passing ec picks the overload that reports instead of throwing, since an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path() const { return dir_ + "/template.fdb"; }

private:
    std::string dir_;
};

const Template& processTemplate() {
    // Built on the first call and destroyed at process exit; if the constructor throws, the next
    // call tries again.
    static Template t;
    return t;
}

}  // namespace

TestDb::TestDb() {
    // Fetched before the folder is made, so a failed template build leaves no test folder behind;
    // the destructor does not run when a constructor throws.
    const Template& t = processTemplate();
    dir_ = makeTestDir("db");
    db::writeFirebirdRoot(dir_);
    fs::copy_file(t.path(), dbPath());
}

TestDb::~TestDb() {
    if (keepTestDirs()) return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string TestDb::dbPath() const { return dir_ + "/test.fdb"; }

db::ConnectionConfig TestDb::config() const {
    db::ConnectionConfig c;
    c.database = dbPath();
    c.user = "SYSDBA";
    c.lockTimeoutSeconds = 3;
    return c;
}

std::unique_ptr<db::Connection> TestDb::connect() const {
    auto c = std::make_unique<db::Connection>("TestDb", config());
    c->open();
    return c;
}

int64_t TestDb::exec(std::string_view sql, const db::Params& p) const { return connect()->execute(sql, p); }

std::vector<std::vector<Value>> TestDb::rows(std::string_view sql, const db::Params& p) const {
    auto c = connect();
    std::vector<std::vector<Value>> out;
    // q is declared inside the loop and c outside it, so the query is gone before its connection
    // closes.
    for (auto q = c->query(sql, p); !q->eof(); q->next()) {
        std::vector<Value> row;
        for (int i = 0; i < static_cast<int>(q->columns().size()); ++i) row.push_back(q->value(i));
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace morvel::test
