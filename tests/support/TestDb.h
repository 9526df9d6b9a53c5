#pragma once
// A fresh embedded database per test, built from sql/schema.sql.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/db/Database.h"

namespace morvel::test {

/// A temporary folder with a private Firebird root and a fresh database, copied from a template
/// that is built once per process from MORVEL_SOURCE_DIR/sql/schema.sql. The folder lives under
/// $TMPDIR (or /tmp/morvel-tests) and is removed at destruction unless MORVEL_KEEP_TEST_DIRS=1.
class TestDb {
public:
    TestDb();
    ~TestDb();
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    const std::string& dir() const { return dir_; }
    std::string dbPath() const;
    db::ConnectionConfig config() const;
    std::unique_ptr<db::Connection> connect() const;
    /// Runs a statement on its own connection and returns the rows it affected.
    int64_t exec(std::string_view sql, const db::Params& p = {}) const;
    /// Every row of a query, read on its own connection.
    std::vector<std::vector<Value>> rows(std::string_view sql, const db::Params& p = {}) const;

private:
    std::string dir_;
};

/// The folder where test folders are made ($TMPDIR or /tmp/morvel-tests), created if missing.
std::string testBaseDir();
/// A new empty folder under testBaseDir() whose name starts with `prefix`.
std::string makeTestDir(const std::string& prefix);
/// True when test folders are to be kept (MORVEL_KEEP_TEST_DIRS=1).
bool keepTestDirs();

}  // namespace morvel::test
