/*
 * Checks db::readNamedConnection(), which turns the section [Tarvik] of the file Tarvik in a host
 * folder into connection settings. The fixture gives each test its own folder and clears ISC_USER
 * and ISC_PASSWORD, since these override the file. A test then calls write() to lay down the file
 * with a chosen mode, and either reads the settings or takes the refusal's message from errorOf().
 * The last test goes on to open a real server connection with the settings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/FbServer.h"
#include "support/RowNames.h"
#include "support/TestDb.h"

using namespace morvel;
namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class EnvVar {
public:
    // A null value clears the variable. The name is kept as a pointer, so it must outlive the
    // object, as a literal does.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set, which differs from set to an empty text: the destructor
    // then clears it instead of setting it.
    std::optional<std::string> old_;
};

class DbNamedConnection : public ::testing::Test {
protected:
    std::string host = test::makeTestDir("host");
    // Cleared before the test body runs. An EnvVar inside a test sets its value on top of this and
    // is destroyed first, so the values unwind in the right order.
    EnvVar noUser{"ISC_USER", nullptr};
    EnvVar noPassword{"ISC_PASSWORD", nullptr};

    ~DbNamedConnection() override {
        if (!test::keepTestDirs()) fs::remove_all(host);
    }
    void write(const std::string& text, mode_t mode) {
        std::string file = host + "/Tarvik";
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the mode changes. chmod sets the mode exactly, free of the umask, also when the
        // file already exists.
        std::ofstream(file, std::ios::trunc) << text;
        chmod(file.c_str(), mode);
    }
    // Returns an empty text when the read succeeds, so a caller looking for a name in the message
    // fails in that case too.
    std::string errorOf() {
        try {
            db::readNamedConnection(host);
        } catch (const db::DatabaseError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(DbNamedConnection, ReadsEveryKeyOfItsSection) {
    // The Database of [Other] comes first and must not be taken. The key in small letters with
    // blanks around its equals sign must still be recognised.
    write("[Other]\nDatabase=/wrong.fdb\n\n[Tarvik]\ndatabase = db.fdb\nUser_Name=MARY\nRoleName=CLERK\n"
          "LockTimeout=7\n",
          0644);
    auto c = db::readNamedConnection(host);
    EXPECT_EQ(host + "/db.fdb", c.database) << "a relative file lies in the host folder";
    EXPECT_FALSE(c.isRemote());
    EXPECT_EQ("MARY", c.user);
    EXPECT_EQ("CLERK", c.role);
    EXPECT_EQ(7, c.lockTimeoutSeconds);
}

struct PasswordCase {
    // Free text with blanks; rowName() makes the test's name from it.
    const char* what;
    const char* database;
    const char* filePassword;
    // Decides whether the file's password may be used: only the owner may have read access.
    mode_t mode;
    const char* envUser;
    const char* envPassword;
    const char* user;      // expected
    const char* password;  // expected; nullptr: refused
};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// PasswordCase.
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.what; }

class NamedConnectionPassword : public DbNamedConnection, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(NamedConnectionPassword, ComesFromTheEnvironmentOrAPrivateFile) {
    const PasswordCase& k = GetParam();
    EnvVar user("ISC_USER", k.envUser);
    EnvVar password("ISC_PASSWORD", k.envPassword);
    write(std::string("[Tarvik]\nDatabase=") + k.database + "\nUser_Name=SYSDBA\nPassword=" + k.filePassword + "\n",
          k.mode);
    // A refusal must name the file, so that the user knows which one to correct.
    if (!k.password) {
        std::string error = errorOf();
        EXPECT_NE(std::string::npos, error.find(host + "/Tarvik")) << error;
        return;
    }
    auto c = db::readNamedConnection(host);
    EXPECT_EQ(k.user, c.user);
    EXPECT_EQ(k.password, c.password);
}

// A database written as "srv:/path" or "srv/3050:/path" is remote and needs a password; a plain
// path needs none, and one in the file is left out of the result. For a remote one, 0600 and 0700
// pass, while 0640 and 0604 are refused because group or others may read. A password from the
// environment makes the file's mode irrelevant, so 0644 passes there, and user and password are
// replaced independently.
INSTANTIATE_TEST_SUITE_P(
    DbNamedConnection, NamedConnectionPassword,
    ::testing::Values(
        PasswordCase{"embedded needs none", "/data/a.fdb", "", 0644, nullptr, nullptr, "SYSDBA", ""},
        PasswordCase{"embedded ignores a readable file's password", "/data/a.fdb", "secret", 0644, nullptr, nullptr,
                     "SYSDBA", ""},
        PasswordCase{"private file", "srv/3050:/data/a.fdb", "secret", 0600, nullptr, nullptr, "SYSDBA", "secret"},
        PasswordCase{"owner may also write and run", "srv:/data/a.fdb", "secret", 0700, nullptr, nullptr, "SYSDBA",
                     "secret"},
        PasswordCase{"group may read", "srv:/data/a.fdb", "secret", 0640, nullptr, nullptr, "SYSDBA", nullptr},
        PasswordCase{"anyone may read", "srv:/data/a.fdb", "secret", 0604, nullptr, nullptr, "SYSDBA", nullptr},
        PasswordCase{"no password at all", "srv:/data/a.fdb", "", 0600, nullptr, nullptr, "SYSDBA", nullptr},
        PasswordCase{"environment wins", "srv:/data/a.fdb", "secret", 0644, "JOHN", "fromenv", "JOHN", "fromenv"},
        PasswordCase{"environment password, file user", "srv:/data/a.fdb", "", 0644, nullptr, "fromenv", "SYSDBA",
                     "fromenv"}),
    [](const auto& info) { return morvel::test::rowName(info.param.what); });

// Three failures in turn: no file at all, a file without Database, and a LockTimeout that is no
// number. The last two must name the key at fault.
TEST_F(DbNamedConnection, MissingOrBrokenFileIsNamed) {
    EXPECT_NE(std::string::npos, errorOf().find(host + "/Tarvik"));
    write("[Tarvik]\nUser_Name=SYSDBA\n", 0600);
    EXPECT_NE(std::string::npos, errorOf().find("Database"));
    write("[Tarvik]\nDatabase=/a.fdb\nLockTimeout=soon\n", 0600);
    EXPECT_NE(std::string::npos, errorOf().find("LockTimeout"));
}

struct LockTimeoutCase {
    const char* name;
    const char* text;
    // Zero is a valid timeout, so only a negative number can mark a refusal.
    int seconds;  // -1: refused
};

void PrintTo(const LockTimeoutCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class NamedConnectionLockTimeout : public DbNamedConnection,
                                   public ::testing::WithParamInterface<LockTimeoutCase> {};

TEST_P(NamedConnectionLockTimeout, IsAWholeNumberOfSeconds) {
    const LockTimeoutCase& c = GetParam();
    write(std::string("[Tarvik]\nDatabase=/a.fdb\nLockTimeout=") + c.text + "\n", 0600);
    if (c.seconds < 0) {
        const std::string err = errorOf();
        EXPECT_NE(std::string::npos, err.find(host + "/Tarvik")) << err;
        EXPECT_NE(std::string::npos, err.find("LockTimeout")) << err;
    } else {
        EXPECT_EQ(db::readNamedConnection(host).lockTimeoutSeconds, c.seconds);
    }
}

// The whole text has to be a number: "10abc" is refused, not cut to 10, and "1.5" is not rounded.
// Blanks around it are allowed, so " 7 " gives 7. There is an upper limit, which 99999 exceeds.
INSTANTIATE_TEST_SUITE_P(DbNamedConnection, NamedConnectionLockTimeout,
                         ::testing::Values(LockTimeoutCase{"Negative", "-5", -1},
                                           LockTimeoutCase{"TrailingLetters", "10abc", -1},
                                           LockTimeoutCase{"Fraction", "1.5", -1},
                                           LockTimeoutCase{"TooLong", "99999", -1},
                                           LockTimeoutCase{"BlanksAround", " 7 ", 7}, LockTimeoutCase{"Zero", "0", 0}),
                         test::ByName());

TEST_F(DbNamedConnection, AFolderNamedTarvikIsReportedAsAFolder) {
    // On Linux a folder can be opened for reading and fails only when read, so it could pass for a
    // file without keys; the message must tell the two apart.
    fs::create_directory(host + "/Tarvik");
    const std::string err = errorOf();
    EXPECT_NE(std::string::npos, err.find(host + "/Tarvik")) << err;
    EXPECT_NE(std::string::npos, err.find("is a folder")) << err;
}

TEST_F(DbNamedConnection, ConnectsToAServerWithThePrivateFilesPassword) {
    test::TestDb t;
    auto& server = test::FbServer::shared();
    write("[Tarvik]\nDatabase=" + server.address(t.dbPath()) + "\nUser_Name=" + server.user() +
              "\nPassword=" + server.password() + "\n",
          0600);
    // No open() is needed here: the first query connects by itself.
    db::Connection c("SQLConnection1", db::readNamedConnection(host));
    EXPECT_EQ(1, c.query("select 1 as ONE from RDB$DATABASE")->integer("ONE"));

    write("[Tarvik]\nDatabase=" + server.address(t.dbPath()) + "\nUser_Name=" + server.user() + "\nPassword=wrong\n",
          0600);
    // Reading the settings succeeds, as it cannot tell a wrong password from a right one; the
    // server refuses it when open() connects.
    db::Connection wrong("SQLConnection1", db::readNamedConnection(host));
    EXPECT_THROW(wrong.open(), db::DatabaseError);
}

}  // namespace
