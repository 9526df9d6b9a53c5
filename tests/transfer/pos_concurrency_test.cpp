// Two workstations on one Firebird server import the same front-counter transaction and save: the
// transaction ends up on exactly one bill and the other save is refused with its message.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TransferFixture.h"
#include "assembly/Assembly.h"
#include "support/FbServer.h"
#include "support/SavePause.h"
#include "transfer/messages.h"
#include "transfer/pos.h"

// POSIX leaves it to the program to declare environ. The parent test walks it to hand its own
// environment on to the workers.
extern char** environ;

using namespace morvel;
using namespace morvel::test;

namespace {

// An unset variable reads as "", the same as an empty one, and no std::string is built from a null
// pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A worker killed by a signal gives 128 plus the signal number, as shells report it: signal 11
    // becomes 139 and cannot pass for exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The worker: imports the transaction into a new bill, saves, and writes what happened.
TEST(PosWorker, ImportsAndSaves) {
    if (env("MORVEL_WORKER_DIR").empty()) GTEST_SKIP() << "started by PosConcurrency only";
    ScriptedPrompter prompter;
    FixedClock clock{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher;
    auto editor = makeEditor(env("MORVEL_WORKER_DIR"), prompter, clock, launcher);
    Editor& ed = *editor;
    ASSERT_TRUE(ed.run([&] { ed.show(); }));
    ed.settings.SAL_WORD = "S";
    ed.settings.SAL_ID = 0;
    test::holdSavesOpenAsAsked(ed);
    ASSERT_TRUE(ed.run([&] { bill::newBill(ed); }));
    // The till sold to no member: the operator types the customer in before the import.
    ASSERT_TRUE(ed.run([&] { ed.CDS_SaleMaster.field("CUST_ID").setText("C001"); }));
    fillHeader(ed);
    ed.CDS_SaleMaster.field("NOTE").setText(env("MORVEL_WORKER_TAG"));
    ASSERT_TRUE(ed.run([&] { transfer::importPosTransaction(ed, "2008/02/27", "0001"); }));
    if (const std::string ready = env("MORVEL_WORKER_READY"); !ready.empty()) std::ofstream(ready) << "imported\n";
    // Both have imported before either saves.
    if (const std::string go = env("MORVEL_WORKER_GO"); !go.empty())
        for (int i = 0; i < 6000 && !std::filesystem::exists(go); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool saved = ed.run([&] { bill::saveBill(ed); });
    std::string shown;
    for (const auto& p : prompter.shown) shown += p.text + "\n";
    std::ofstream(env("MORVEL_WORKER_RESULT")) << (saved ? "saved\n" : "refused\n") << shown;
}

TEST(PosConcurrency, TwoWorkstationsImportingOneTransactionMakeOneBill) {
    EditorFixture fx;
    const std::string dbPath = db::readNamedConnection(fx.dir).database;
    FbServer& server = FbServer::shared();
    // The workstations connect as their own user, with the editor's rights only.
    std::ofstream(fx.dir + "/Tarvik") << "[Tarvik]\nDatabase=" << server.address(dbPath)
                                      << "\nUser_Name=" << server.workstationUser() << "\n";
    server.grantWorkstation(dbPath);
    ::setenv("ISC_USER", server.workstationUser().c_str(), 1);
    ::setenv("ISC_PASSWORD", server.workstationPassword().c_str(), 1);
    // Embedded folders of the tests after this one take the engine's own user again.
    struct Logout {
        ~Logout() {
            ::unsetenv("ISC_USER");
            ::unsetenv("ISC_PASSWORD");
        }
    } logout;
    db::Connection c("Check", server.config(dbPath));
    c.open();
    addProducts(c);
    addCustomer(c);
    c.execute("INSERT INTO SYS_FORMDATA (FORM_NAME, FORM_CAPTION, MASTER_TABLE) VALUES ('FormMorvel', '銷售單據維護', 'SAL_MASTER')");
    c.execute("INSERT INTO POS_MASTERS (SAL_DATE, SAL_NO) VALUES ('2008/02/27', '0001')");
    c.execute("INSERT INTO POS_SUBS (SAL_DATE, SAL_NO, ORD_NO, V_BAR_CODE, V_CODE, ORG_QTY, ORG_PRICE, SAL_QTY, AMT, "
              "TTT_SHARE) VALUES ('2008/02/27', '0001', '1', 'P001', '', 2, 35, 2, 70, 0)");

    // The first holds its save open (as a slow workstation would) while the second saves.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string go = fx.dir + "/go", markA = fx.dir + "/saving.a";
    auto start = [&](const std::string& tag, std::vector<std::string> vars) {
        std::vector<std::string> args = {self, "--gtest_filter=PosWorker.ImportsAndSaves"};
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) envs.emplace_back(*e);
        envs.push_back("MORVEL_WORKER_DIR=" + fx.dir);
        envs.push_back("MORVEL_WORKER_TAG=" + tag);
        envs.push_back("MORVEL_WORKER_RESULT=" + fx.dir + "/result." + tag);
        envs.push_back("MORVEL_WORKER_READY=" + fx.dir + "/ready." + tag);
        envs.push_back("MORVEL_WORKER_GO=" + go);
        for (auto& v : vars) envs.push_back(v);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        return pid;
    };
    auto waitFor = [](const std::string& file) {
        for (int i = 0; i < 6000 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(file);
    };
    pid_t a = start("a", {"MORVEL_SAVE_PAUSE_MS=1500", "MORVEL_SAVE_PAUSE_MARK=" + markA});
    pid_t b = start("b", {});
    ASSERT_TRUE(waitFor(fx.dir + "/ready.a") && waitFor(fx.dir + "/ready.b")) << "the workers never imported";
    // A starts its save first and holds it; then B saves against it.
    std::ofstream(go) << "go\n";
    EXPECT_EQ(waitExit(a), 0);
    EXPECT_EQ(waitExit(b), 0);

    auto result = [&](const std::string& tag) {
        std::ifstream in(fx.dir + "/result." + tag);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ra = result("a"), rb = result("b");
    const int savedCount = (ra.rfind("saved", 0) == 0) + (rb.rfind("saved", 0) == 0);
    EXPECT_EQ(savedCount, 1) << "a: " << ra << "b: " << rb;
    const std::string& refused = ra.rfind("refused", 0) == 0 ? ra : rb;
    EXPECT_EQ(refused, std::string("refused\n") + transfer::msg::kPosTakenOrGone + "\n");
    auto q = c.query("SELECT COUNT(*) FROM SAL_MASTER WHERE SAL_DATE = '2008/02/27' AND SAL_NO = '0001'");
    EXPECT_EQ(q->value(0).toInteger(), 1);
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM SAL_SUB")->value(0).toInteger(), 1);
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM POS_MASTERS")->value(0).toInteger(), 0);
}
