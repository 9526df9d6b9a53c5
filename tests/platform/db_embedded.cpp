/*
 * Checks the database layer on files opened inside the test process: sharing a file between
 * processes, the engine's root and lock folders, creating a database, and splitting and running
 * scripts. For a second process, runSelf() starts this same program again with a filter that
 * selects DbEmbeddedChild and an environment variable that gives it the file's path. The tests of
 * prepareEmbedded() change FIREBIRD and FIREBIRD_LOCK, which belong to the whole process, so each
 * puts the old values back for the tests that run after it.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/db/SqlText.h"
#include "support/RowNames.h"
#include "support/TestDb.h"

// POSIX leaves it to the program to declare this; runSelf() copies the environment from it.
extern char** environ;

using namespace morvel;
namespace fs = std::filesystem;

namespace {

// Gives an empty string for a file that cannot be opened, so a check that looks for some text in
// it fails without an exception.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs this test program again with only `filter` selected and `var`=`value` added to the
// environment; returns its exit status.
int runSelf(const std::string& filter, const std::string& var, const std::string& value) {
    // The link leads to the running program itself, whatever the working folder or the name it was
    // started by.
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filterArg = "--gtest_filter=" + filter;
    // These strings own the text that envp points into. The list must be complete before the first
    // pointer is taken, because a push_back may move the strings and leave earlier pointers
    // dangling.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(var + "=" + value);
    // Both arrays must end with a null pointer, which is how the new process finds their end.
    std::vector<char*> envp, argv{exe.data(), filterArg.data(), nullptr};
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number, 0 for success. The result -1 cannot be mistaken for an
    // exit status, which lies between 0 and 255.
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and also counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The second process of TwoProcessesShareOneEmbeddedFile; does nothing on its own.
TEST(DbEmbeddedChild, WritesWhileAnotherProcessHoldsTheFile) {
    const char* path = std::getenv("MORVEL_DB_CHILD");
    if (!path) GTEST_SKIP() << "runs only as the second process of an embedded sharing test";
    db::ConnectionConfig config;
    config.database = path;
    db::Connection c("child", config);
    c.open();
    // The single row is the one the parent inserted, seen here while the parent still has the file
    // open.
    ASSERT_EQ(1, c.query("select count(*) as N from DBT_SHARED")->integer("N"));
    c.execute("insert into DBT_SHARED values (:ID)", {{"ID", 2}});
}

TEST(DbEmbedded, TwoProcessesShareOneEmbeddedFile) {
    test::TestDb t;
    auto c = t.connect();
    c->execute("create table DBT_SHARED (ID integer)");
    c->execute("insert into DBT_SHARED values (1)");
    auto open = c->query("select ID from DBT_SHARED");  // the file stays open here meanwhile
    ASSERT_EQ(0, runSelf("DbEmbeddedChild.*", "MORVEL_DB_CHILD", t.dbPath()));
    // The count proves that the child wrote its row: a child that skipped its test would exit with
    // 0 too.
    EXPECT_EQ(2, c->query("select count(*) as N from DBT_SHARED")->integer("N"));
    c->execute("insert into DBT_SHARED values (3)");
    EXPECT_EQ(3, c->query("select count(*) as N from DBT_SHARED")->integer("N"));
}

TEST(DbEmbedded, FirebirdRootRunsSuperClassicOnTheSystemsFiles) {
    test::TestDb t;
    const fs::path root = fs::path(t.dir()) / "firebird";
    // In its Super mode the engine keeps a database file to one process. SuperClassic lets several
    // processes share it through the lock tables, which TwoProcessesShareOneEmbeddedFile depends
    // on.
    EXPECT_NE(std::string::npos, readFile(root / "firebird.conf").find("ServerMode = SuperClassic"));
    for (const char* name : {"plugins/libEngine12.so", "plugins.conf", "intl/libfbintl.so", "fbintl.conf", "firebird.msg"})
        EXPECT_TRUE(fs::exists(root / name)) << name;
    EXPECT_TRUE(fs::is_directory(root / "lock"));
    EXPECT_NO_THROW(db::writeFirebirdRoot(t.dir())) << "writing it again over an existing root";
}

TEST(DbEmbedded, PrepareEmbeddedKeepsAnEnvironmentAlreadySet) {
    // Copied into strings because the pointers from getenv need not survive the setenv and
    // unsetenv calls below. Both variables must be set when the test begins, since a string cannot
    // be built from null.
    const std::string before = std::getenv("FIREBIRD");
    const std::string beforeLock = std::getenv("FIREBIRD_LOCK");
    db::prepareEmbedded("/elsewhere");
    EXPECT_EQ(before, std::getenv("FIREBIRD"));
    unsetenv("FIREBIRD");
    unsetenv("FIREBIRD_LOCK");
    // Expects that no folder /host exists: the lock folder then lies under the root, while an
    // existing folder gets one in /dev/shm, as the next test checks.
    db::prepareEmbedded("/host");
    EXPECT_STREQ("/host/firebird", std::getenv("FIREBIRD"));
    EXPECT_STREQ("/host/firebird/lock", std::getenv("FIREBIRD_LOCK"));
    setenv("FIREBIRD", before.c_str(), 1);
    setenv("FIREBIRD_LOCK", beforeLock.c_str(), 1);
}

TEST(DbEmbedded, LockFolderLiesInMemoryOnePerWorkingFolder) {
    // The engine's lock tables are mapped files: on the working folder's disk a full disk would
    // fault the process, so they live in memory, where every process on the folder meets.
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no memory file system at /dev/shm";
    const std::string before = std::getenv("FIREBIRD");
    const std::string beforeLock = std::getenv("FIREBIRD_LOCK");
    const std::string a = test::makeTestDir("host-a"), b = test::makeTestDir("host-b");
    // A second path to the same folder. The lock folder's name comes from device and inode, which
    // are the same through the link, so both paths must give one lock folder.
    fs::create_directory_symlink(a, b + "/to-a");
    auto lockOf = [](const std::string& dir) {
        // Cleared on each call, because prepareEmbedded() keeps values already set and would
        // otherwise leave the first folder's lock path in place for the others.
        unsetenv("FIREBIRD");
        unsetenv("FIREBIRD_LOCK");
        db::prepareEmbedded(dir);
        return std::string(std::getenv("FIREBIRD_LOCK"));
    };
    const std::string lockA = lockOf(a), lockB = lockOf(b), lockViaLink = lockOf(b + "/to-a");
    // Restored before the checks, as the ASSERT below can leave the test early.
    setenv("FIREBIRD", before.c_str(), 1);
    setenv("FIREBIRD_LOCK", beforeLock.c_str(), 1);
    EXPECT_EQ(lockA.rfind("/dev/shm/morvel-lock/", 0), 0u) << lockA;
    EXPECT_TRUE(fs::is_directory(lockA));
    EXPECT_NE(lockA, lockB);
    EXPECT_EQ(lockA, lockViaLink) << "every path to one folder meets in one lock folder";
    struct stat st {};
    ASSERT_EQ(::stat(lockA.c_str(), &st), 0);
    // The mask 07 keeps the permission bits of others: 0770 gives 0 and passes, 0755 gives 5 and
    // fails.
    EXPECT_EQ(st.st_mode & 07, 0u) << "others may not touch the lock tables";
    for (const auto& d : {a, b}) fs::remove_all(d);
    // A lock folder is named by the folder's device and inode: one of a folder removed earlier
    // may already hold that engine's lock files, so it is removed only when empty.
    std::error_code ec;
    // With an error code, remove() reports a folder that is not empty through ec instead of
    // throwing.
    for (const auto& d : {lockA, lockB}) fs::remove(d, ec);
}

TEST(DbEmbedded, ALockFolderThatCannotBeUsedIsNamedNotReplaced) {
    // Another lock folder than the one the folder's other processes use would be a second lock
    // table over one database: refused, naming the folder.
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no memory file system at /dev/shm";
    const std::string before = std::getenv("FIREBIRD");
    const std::string beforeLock = std::getenv("FIREBIRD_LOCK");
    const std::string host = test::makeTestDir("host-taken");
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    fs::create_directories("/dev/shm/morvel-lock");
    // Builds the name prepareEmbedded() will use, device then inode: device 26 and inode 4711 give
    // "26-4711". It must follow any change to that naming, or the link below blocks nothing.
    const std::string lock = "/dev/shm/morvel-lock/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    // An inode number can be used again, so a lock folder left by an earlier folder may stand here
    // and would make creating the link fail.
    fs::remove_all(lock);
    fs::create_directory_symlink(host, lock);  // someone put something else in its place
    unsetenv("FIREBIRD");
    unsetenv("FIREBIRD_LOCK");
    std::string error;
    // The exception is caught here so that the environment is restored before anything is checked.
    // If nothing is thrown, error stays empty and the search for the folder's name fails.
    try {
        db::prepareEmbedded(host);
    } catch (const db::DatabaseError& e) {
        error = e.what();
    }
    setenv("FIREBIRD", before.c_str(), 1);
    setenv("FIREBIRD_LOCK", beforeLock.c_str(), 1);
    EXPECT_NE(error.find(lock), std::string::npos) << error;
    // Removes the link alone; the host folder it points to goes with the next line.
    fs::remove(lock);
    fs::remove_all(host);
}

TEST(DbCreate, DatabaseHasLargePagesAndUtf8) {
    test::TestDb t;
    auto c = t.connect();
    EXPECT_EQ(16384, c->query("select MON$PAGE_SIZE as P from MON$DATABASE")->integer("P"));
    EXPECT_EQ("UTF8", c->query("select RDB$CHARACTER_SET_NAME as CS from RDB$DATABASE")->text("CS"));
}

TEST(DbCreate, SchemaScriptRunsWithCommentsAndTerminators) {
    test::TestDb t;
    db::ConnectionConfig config = t.config();
    config.database = t.dir() + "/fresh.fdb";
    // The procedure body holds semicolons of its own, so the script switches the terminator to ^
    // around it and back afterwards. The insert after that runs only if the switch back worked.
    // Semicolons and dashes inside quotes must reach the table unchanged.
    db::createDatabase(config,
                       "-- tables; with a comment holding a ;\n"
                       "create table DBT_A (ID integer, NOTE varchar(20));\n"
                       "insert into DBT_A values (1, 'a;b -- not a comment');\n"
                       "set term ^ ;\n"
                       "create procedure DBT_TWICE (X integer) returns (Y integer) as\n"
                       "begin\n  select :X * 2 from RDB$DATABASE into :Y;\n  suspend;\nend^\n"
                       "set term ; ^\n"
                       "insert into DBT_A values (2, 'b');\n");
    db::Connection c("c", config);
    auto q = c.query("select NOTE from DBT_A order by ID");
    EXPECT_EQ("a;b -- not a comment", q->text("NOTE"));
    EXPECT_EQ(14, c.query("select Y from DBT_TWICE(7)")->integer("Y"));
    EXPECT_THROW(db::createDatabase(config, ""), db::DatabaseError) << "an existing file is never overwritten";
}

TEST(DbScript, FailingStatementRollsBackTheWholeScript) {
    test::TestDb t;
    t.exec("create table DBT_A (ID integer not null primary key)");
    auto c = t.connect();
    // The second insert breaks the primary key. The first was valid, so the empty table below
    // shows that it was undone as well; the table itself was made outside the script and stays.
    EXPECT_THROW(db::runScript(*c, "insert into DBT_A values (1);\ninsert into DBT_A values (1);\n"),
                 db::DatabaseError);
    EXPECT_FALSE(c->inTransaction());
    EXPECT_TRUE(t.rows("select ID from DBT_A").empty());
}

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> statements;
};

class DbScriptSplit : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(DbScriptSplit, SplitsOnTerminatorsOutsideTextAndComments) {
    EXPECT_EQ(GetParam().statements, db::splitScript(GetParam().script)) << GetParam().script;
}

// Statements come back trimmed and without their terminator, and the last one needs none: "a; b
// ;\n\n;c" gives a, b and c. A line comment ahead of a statement is dropped, while a block comment
// within one stays in its text. SET TERM is obeyed but not returned; after "SET TERM !! ;" only !!
// ends a statement.
INSTANTIATE_TEST_SUITE_P(
    DbScript, DbScriptSplit,
    ::testing::Values(ScriptCase{"EmptyStatementsDropped", "a; b ;\n\n;c", {"a", "b", "c"}},
                      ScriptCase{"TerminatorInText", "insert 'x;y';", {"insert 'x;y'"}},
                      ScriptCase{"TerminatorInALineComment", "-- only a comment; here\nselect 1;", {"select 1"}},
                      ScriptCase{"TerminatorInABlockComment", "select 1 /* ; */;", {"select 1 /* ; */"}},
                      ScriptCase{"SetTerm", "SET TERM !! ;\nexecute block as begin end!!\nSET TERM ; !!\nx;",
                                 {"execute block as begin end", "x"}}),
    test::ByName());

}  // namespace
