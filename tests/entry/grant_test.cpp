// The workstations' own user on a server folder: made and granted by `morvel grant` as the server's
// administrator, it enters, saves and deletes bills, and can do nothing the editor does not do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "assembly/Assembly.h"
#include "bill/BillFixture.h"
#include "entry/WorkFolder.h"
#include "platform/files/FileText.h"
#include "support/FbServer.h"
#include "support/TestDb.h"
#include "support/Workstation.h"

using namespace morvel;
using namespace morvel::test;
namespace fs = std::filesystem;

namespace {

/// ISC_USER / ISC_PASSWORD for the time of a scope.
struct Login {
    // The last argument makes setenv replace a value already there, so the login given here wins
    // over one the test program was started with.
    Login(const std::string& user, const std::string& password) {
        ::setenv("ISC_USER", user.c_str(), 1);
        ::setenv("ISC_PASSWORD", password.c_str(), 1);
    }
    // The variables are removed, not put back to what they held before. Of two overlapping Logins,
    // the end of the inner one would leave the outer without a login, so the tests end the
    // administrator's scope before the workstation's begins.
    ~Login() {
        ::unsetenv("ISC_USER");
        ::unsetenv("ISC_PASSWORD");
    }
};

/// One workstation's editor on the folder, with what it showed the operator.
struct Station {
    explicit Station(const std::string& dir) : editor(makeEditor(dir, prompter, clock, launcher)) {}
    // The text streamed after an assertion is evaluated only when that assertion fails, so calling
    // this there takes nothing from the prompter while the test passes.
    std::string shown() {
        std::string out;
        for (const auto& p : prompter.take()) out += p.text + "\n";
        return out;
    }
    // These three stand before the editor on purpose: members are built in the order declared and
    // destroyed in reverse, so they exist when makeEditor receives them and are still there while
    // the editor is destroyed.
    ScriptedPrompter prompter;
    FixedClock clock{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher;
    std::unique_ptr<Editor> editor;
};

class WorkstationUser : public ::testing::Test {
protected:
    FbServer& server = FbServer::shared();
    std::string base = makeTestDir("grant");
    std::string dir = base + "/host";
    // The server is shared with the command-line test below, so each test gets a database file of
    // its own: the process id keeps runs apart, the test's name keeps the tests of one run apart.
    std::string dbPath = server.dir() + "/grant-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".fdb";

    void SetUp() override {
        // Neither initWorkFolder nor grantWorkstationUser is passed the administrator's login; it
        // stands in the environment for both calls and is gone when SetUp returns, so a test body
        // starts without it.
        Login admin(server.user(), server.password());
        InitOptions o;
        o.server = server.address(dbPath);
        initWorkFolder(dir, o);
        // Products and the customer go in over the administrator's connection, because the
        // workstation's user is refused changes to such tables, as HasNothingTheEditorDoesNotUse
        // checks.
        db::Connection c("arrange", server.config(dbPath));
        c.open();
        addProducts(c);
        addCustomer(c);
        c.close();
        grantWorkstationUser(dir, server.workstationUser(), server.workstationPassword());
    }
    // The error_code forms do not throw when a file cannot be removed; an exception leaving a
    // destructor would end the whole test program.
    ~WorkstationUser() override {
        std::error_code ec;
        fs::remove_all(base, ec);
        fs::remove(dbPath, ec);
    }
};

}  // namespace

TEST_F(WorkstationUser, EntersSavesAndDeletesBills) {
    Login workstation(server.workstationUser(), server.workstationPassword());
    Station station(dir);
    // A reference to the station's own pointer, so the reset below really ends that editor. After
    // it ed refers to nothing and must not be used.
    auto& editor = station.editor;
    Editor& ed = *editor;
    ASSERT_TRUE(ed.show());
    auto shown = [&] { return station.shown(); };
    ASSERT_TRUE(ed.run([&] {
        bill::newBill(ed);
        fillHeader(ed);
        ed.CDS_SaleMaster.field("CUST_ID").setText("C001");
        addLine(ed, {"P001", 2, 100});
        addLine(ed, {"P002", 1, 50});
        bill::saveBill(ed);
    })) << shown();
    // Copied out now, since the editor is gone by the time the database is checked. A bill that
    // still reads WAIT after the save has received no number.
    const std::string id = ed.CDS_SaleMaster.field("MASTERBILLID").text();
    EXPECT_EQ(ed.CDS_SaleMaster.state(), DataSetState::Browse) << shown();
    ASSERT_NE(id, "WAIT") << shown();
    // Edited and saved again, then deleted with its audit row and backup copies.
    ASSERT_TRUE(ed.run([&] {
        bill::editBill(ed);
        addLine(ed, {"P001", 3, 90});
        bill::saveBill(ed);
    })) << shown();
    // The answer is queued first, because the question comes up inside deleteBill.
    station.prompter.queue("Yes");
    ASSERT_TRUE(ed.run([&] { bill::deleteBill(ed); })) << shown();
    editor.reset();

    // A connection of its own sees only committed work, so these counts show what reached the
    // database and not what the editor believed.
    db::Connection check("check", server.config(dbPath));
    check.open();
    EXPECT_EQ(check.query("select count(*) from SAL_MASTER where MASTERBILLID = :ID", {{"ID", Value(id)}})->value(0).toInteger(), 0);
    // The 3 matches the two lines of the first save and the one added in the edit.
    EXPECT_EQ(check.query("select count(*) from SAL_SUB_TEMP where MASTERBILLID = :ID", {{"ID", Value(id)}})->value(0).toInteger(), 3);
    EXPECT_EQ(check.query("select count(*) from DATA_DEL_HIST")->value(0).toInteger(), 1);
}

TEST_F(WorkstationUser, TakesAnInvoiceNumberAndSavesIt) {
    {
        // The inner block ends this login before the workstation's is set. The range has to be put
        // in by the administrator, since the workstation's user may change a range but not insert
        // one.
        Login admin(server.user(), server.password());
        db::Connection c("arrange", server.config(dbPath));
        c.open();
        c.execute("INSERT INTO EINVOICE_WORD (EWORD, CURR_NUMER, STATE, INI_DATE, END_DATE, MCH_NO) "
                  "VALUES ('AB', '00001234', 'B', '2008/01/01', '2008/02/29', 'ZZZZ')");
        c.close();
    }
    Login workstation(server.workstationUser(), server.workstationPassword());
    Station station(dir);
    auto& editor = station.editor;
    Editor& ed = *editor;
    ASSERT_TRUE(ed.show());
    auto shown = [&] { return station.shown(); };
    // Holding the range keeps a row of the workstation's own attachment: a right the save needs too.
    ASSERT_TRUE(ed.run([&] {
        bill::newBill(ed);
        fillHeader(ed);
        ed.CDS_SaleMaster.field("CUST_ID").setText("C001");
        ed.CDS_SaleMaster.field("INVOICE_CLASS").setText("6,電子式");
        ed.CDS_SaleMaster.field("INVOICE_DATE").setText("2008/02/27");
    })) << shown();
    // The number is the range's word followed by its current number: AB and 00001234 give
    // AB00001234.
    ASSERT_TRUE(ed.press(ActionId::TakeInvoiceNumber)) << shown();
    EXPECT_EQ(ed.CDS_SaleMaster.field("INVOICE_NUM").text(), "AB00001234") << shown();
    ASSERT_TRUE(ed.run([&] {
        addLine(ed, {"P001", 2, 100});
        bill::saveBill(ed);
    })) << shown();
    EXPECT_EQ(ed.CDS_SaleMaster.state(), DataSetState::Browse) << shown();
    editor.reset();

    db::Connection check("check", server.config(dbPath));
    check.open();
    // Taking one number moves the range on by one with its leading zeros kept, 00001234 to
    // 00001235, and leaves the state at B. The bill holds the number from before the step.
    EXPECT_EQ(check.query("select STATE || CURR_NUMER from EINVOICE_WORD")->value(0).toText(), "B00001235");
    EXPECT_EQ(check.query("select INVOICE_NUM from SAL_MASTER")->value(0).toText(), "AB00001234");
}

TEST_F(WorkstationUser, HasNothingTheEditorDoesNotUse) {
    // A direct connection, with no editor between: whatever is refused below is refused by the
    // database's own rights and not by a check in the program.
    db::Connection c("workstation", server.workstationConfig(dbPath));
    c.open();
    // The server shows any user its own rows of the security and monitoring tables, no more.
    EXPECT_EQ(c.query("select count(*) from SEC$USERS")->value(0).toInteger(), 1);
    EXPECT_EQ(c.query("select count(*) from SEC$USERS where SEC$USER_NAME = 'SYSDBA'")->value(0).toInteger(), 0);
    {
        // The administrator stays connected while the count runs, so that a zero means the
        // attachment is hidden from this user, not that there was none.
        db::Connection admin("admin", server.config(dbPath));
        admin.open();
        EXPECT_EQ(c.query("select count(*) from MON$ATTACHMENTS where MON$USER = 'SYSDBA'")->value(0).toInteger(), 0);
    }
    // One statement for each kind of change that must be refused: to customers, employees,
    // products and invoice ranges, to the tables themselves, and to the server's users.
    for (const char* sql : {"insert into CUSTOMER (CUST_ID, CUST_NAME) values ('X1', 'x')",
                            "update CUSTOMER set CUST_NAME = 'x'", "delete from EMPLOYEE", "delete from PRODUCT",
                            "insert into EINVOICE_WORD (MCH_NO) values ('ZZZZ')", "drop table SAL_MASTER",
                            "create table X_MINE (A integer)", "create user INTRUDER password 'x'"}) {
        EXPECT_THROW(c.execute(sql), db::DatabaseError) << sql;
    }
    EXPECT_EQ(c.query("select count(*) from CUSTOMER where CUST_ID = 'C001'")->value(0).toInteger(), 1)
        << "reading is granted";
    c.close();
}

TEST(WorkstationGrants, NamesAreCheckedAndThePrintedFormKeepsNoPassword) {
    // The name becomes part of the statement's text, where no parameter can stand, so it has to be
    // checked: empty, starting with a digit, carrying a second statement, a quote or a space are
    // all refused.
    for (const char* bad : {"", "1ABC", "WS; DROP TABLE SAL_MASTER", "WS'", "A B"})
        EXPECT_THROW(workstationGrants(bad), WorkFolderError) << bad;
    EXPECT_THROW(workstationUserStatement("WS", ""), WorkFolderError);
    // The name is put in capitals and a quote inside the password is doubled, so ws becomes WS and
    // it's becomes 'it''s'.
    EXPECT_EQ(workstationUserStatement("ws", "it's"), "CREATE OR ALTER USER WS PASSWORD 'it''s' USING PLUGIN Srp");
    EXPECT_EQ(workstationUserText("WS").find("it's"), std::string::npos);
    for (const auto& g : workstationGrants("WS")) {
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the statement begins with GRANT.
        EXPECT_EQ(g.rfind("GRANT ", 0), 0u) << g;
        EXPECT_EQ(g.find("MON$"), std::string::npos) << g;
        EXPECT_EQ(g.find("SEC$"), std::string::npos) << g;
        EXPECT_EQ(g.find(" ALL "), std::string::npos) << g;
    }
}

TEST(WorkstationGrants, InitPrintsAndGrantRunsTheStatementsWithoutThePassword) {
    // The commands as the administrator types them: the folder on the server, then its user.
    FbServer& server = FbServer::shared();
    const std::string base = makeTestDir("grant-cli"), dir = base + "/host";
    const std::string dbPath = server.dir() + "/grant-cli-" + std::to_string(::getpid()) + ".fdb";
    const std::string bin = MORVEL_BIN_DIR "/morvel";
    // The child processes get the administrator's login as extra environment; this process sets no
    // variables of its own.
    const std::vector<std::string> admin{"ISC_USER=" + server.user(), "ISC_PASSWORD=" + server.password()};
    ChildRun init = runWorkstation({bin, "init", dir, "--server", server.address(dbPath)}, base + "/init.out", admin);
    ASSERT_TRUE(init.exitedWith(0)) << describeStatus(init.status) << init.out;
    // The opening angle bracket shows that a placeholder is printed where the password belongs.
    EXPECT_NE(init.out.find("CREATE OR ALTER USER MORVEL_WS PASSWORD '<"), std::string::npos) << init.out;
    EXPECT_NE(init.out.find("GRANT INSERT, UPDATE, DELETE ON SAL_MASTER TO USER MORVEL_WS;"), std::string::npos);
    EXPECT_NE(init.out.find("morvel grant " + dir), std::string::npos);
    EXPECT_EQ(init.out.find(server.password()), std::string::npos);

    // Both kinds of quote are in it, so the login further down succeeds only if the password went
    // through the environment and the SQL text unchanged.
    const std::string password = "pw'of\"the-ws";
    std::vector<std::string> env = admin;
    env.push_back("MORVEL_WORKSTATION_PASSWORD=" + password);
    ChildRun grant = runWorkstation({bin, "grant", dir, "--user", "SHOP_WS"}, base + "/grant.out", env);
    ASSERT_TRUE(grant.exitedWith(0)) << describeStatus(grant.status) << grant.out;
    EXPECT_EQ(grant.out.find(password), std::string::npos) << grant.out;
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        const std::string text = readWholeFile(f.path().string()).value_or("");
        EXPECT_EQ(text.find(password), std::string::npos) << f.path() << " holds the password";
    }

    // The administrator's settings with only the login exchanged: opening this connection proves
    // that the user exists with exactly this password.
    db::ConnectionConfig ws = server.config(dbPath);
    ws.user = "SHOP_WS";
    ws.password = password;
    db::Connection c("workstation", ws);
    c.open();
    EXPECT_EQ(c.query("select count(*) from EMPLOYEE")->value(0).toInteger(), 1);
    c.close();

    // Without a password to give, nothing is made.
    ChildRun none = runWorkstation({bin, "grant", dir}, base + "/none.out", admin);
    // The environment here is admin, which lacks MORVEL_WORKSTATION_PASSWORD, and the command ends
    // with status 2.
    EXPECT_TRUE(none.exitedWith(2)) << describeStatus(none.status);
    fs::remove_all(base);
    std::error_code ec;
    fs::remove(dbPath, ec);
}
