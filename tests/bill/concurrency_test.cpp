/*
 * The BillConcurrency tests start this binary again with a filter naming one BillWorker test, hand
 * it its task in MORVEL_ environment variables, and judge the result by its exit code and by SQL
 * on a connection of their own. A worker finds the parent's folder in MORVEL_WORKER_DIR and skips
 * without it, so the worker tests do nothing in a plain run. Where the parent must act at a
 * certain moment of a worker's life, it polls for a mark file.
 */
#include "assembly/Assembly.h"
// Several workstations on one Firebird server: real processes (this test program started again as a
// worker) saving bills of the same date at the same time, taking invoice numbers from one range, and
// one killed in the middle of its save.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "BillFixture.h"
#include "header/invoice.h"
#include "header/messages.h"
#include "support/FbServer.h"
#include "support/SavePause.h"

// POSIX leaves this declaration to the program; startWorker copies the array for its children.
extern char** environ;

using namespace morvel;
using namespace morvel::test;

namespace {

// The fallback serves an unset variable only; one set to an empty string yields "".
std::string env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? v : fallback;
}

/// A working folder whose named connection goes through the shared private server.
struct ServerFolder {
    EditorFixture fx;  // settings files and a database built from the schema
    std::string dbPath;

    ServerFolder() {
        // Read before the Tarvik file is rewritten below: that file then holds the server's
        // address for the database, while dbPath keeps the form that address() and config() take.
        dbPath = db::readNamedConnection(fx.dir).database;
        FbServer& server = FbServer::shared();
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a worker can read it. The password is not in the file: it reaches the
        // workers through ISC_PASSWORD, inherited with the rest of the environment.
        std::ofstream(fx.dir + "/Tarvik") << "[Tarvik]\nDatabase=" << server.address(dbPath)
                                          << "\nUser_Name=" << server.user() << "\n";
        ::setenv("ISC_USER", server.user().c_str(), 1);
        ::setenv("ISC_PASSWORD", server.password().c_str(), 1);
        addProducts(connection());
        // Registered as by an earlier start: the workstations below all start at the same moment.
        connection().execute("INSERT INTO SYS_FORMDATA (FORM_NAME, FORM_CAPTION, MASTER_TABLE) "
                             "VALUES ('FormMorvel', '銷售單據維護', 'SAL_MASTER')");
    }
    db::Connection& connection() {
        if (!conn_) {
            conn_ = std::make_unique<db::Connection>("Check", FbServer::shared().config(dbPath));
            conn_->open();
        }
        return *conn_;
    }
    int64_t count(const std::string& sql) {
        auto q = connection().query(sql);
        return q->eof() ? 0 : q->value(0).toInteger();
    }

    /// Starts this program again as a worker on the folder; `vars` are added to its environment.
    pid_t startWorker(const std::string& test, const std::vector<std::string>& vars) {
        // The Linux link to the running executable, so a worker is the same build whatever
        // directory or name the tests were started with.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::vector<std::string> args = {self, "--gtest_filter=" + test};
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) envs.emplace_back(*e);
        // Appended behind the inherited entries, not in place of them. The tests therefore pass
        // these names only through `vars` and never set them in the parent, where they would leave
        // two entries of one name.
        envs.push_back("MORVEL_WORKER_DIR=" + fx.dir);
        for (const auto& v : vars) envs.push_back(v);
        // posix_spawn takes arrays of char* ended by a null pointer. These point into the strings
        // of args and envs, so both vectors must be complete here and stay unchanged until the
        // spawn returns.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            throw std::runtime_error("cannot start a worker");
        return pid;
    }

private:
    // Opened at the first connection() call, which the constructor already makes. Declared after
    // fx, it is destroyed first.
    std::unique_ptr<db::Connection> conn_;
};

// Blocks until the child ends and reaps it. A normal end gives the exit code, which googletest
// makes non-zero when an assertion failed, so a worker's failure reaches the parent. Death by a
// signal gives 128 plus its number, as shells do: SIGKILL, 9, gives 137.
int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The worker's editor, as ShowForm would build it on the folder.
struct Workstation {
    // The prompter, clock and launcher stand before the editor because it is built from them, and
    // members are destroyed in reverse order, so they outlive it.
    ScriptedPrompter prompter;
    // The same instant in each worker, so all their bills compete for numbers of one date.
    FixedClock clock{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher;
    std::unique_ptr<Editor> editor = makeEditor(env("MORVEL_WORKER_DIR"), prompter, clock, launcher);
    Editor& ed = *editor;
    Workstation() {
        ed.show();
        ed.settings.SAL_WORD = "S";
        ed.settings.SAL_ID = 0;
        holdSavesOpenAsAsked(ed);
    }
    std::string shown() {
        std::string out;
        for (const auto& p : prompter.shown) out += p.text + "\n";
        return out;
    }
};

}  // namespace

// ---- Workers: run only when started by the tests below.

TEST(BillWorker, SavesBills) {
    if (env("MORVEL_WORKER_DIR").empty()) GTEST_SKIP() << "started by BillConcurrency only";
    Workstation w;
    const std::string tag = env("MORVEL_WORKER_TAG");
    const int bills = std::atoi(env("MORVEL_WORKER_BILLS", "1").c_str());
    const int linesPerBill = std::atoi(env("MORVEL_WORKER_LINES", "2").c_str());
    for (int i = 0; i < bills; ++i) {
        ASSERT_TRUE(w.ed.run([&] { bill::newBill(w.ed); })) << w.shown();
        fillHeader(w.ed);
        // Tag and counter make each note unique across the workers, as in "w2-7"; the parent
        // counts distinct notes to find a lost or overwritten bill.
        w.ed.CDS_SaleMaster.field("NOTE").setText(tag + "-" + std::to_string(i));
        // Products alternate and quantities rise: the default two lines are P001 with 1 and P002
        // with 2.
        for (int k = 0; k < linesPerBill; ++k) addLine(w.ed, {k % 2 ? "P002" : "P001", double(k + 1), 10});
        ASSERT_TRUE(w.ed.run([&] { bill::saveBill(w.ed); })) << w.shown();
    }
}

TEST(BillWorker, TakesInvoiceNumbers) {
    if (env("MORVEL_WORKER_DIR").empty()) GTEST_SKIP() << "started by BillConcurrency only";
    Workstation w;
    const int bills = std::atoi(env("MORVEL_WORKER_BILLS", "1").c_str());
    auto& m = w.ed.CDS_SaleMaster;
    for (int i = 0; i < bills; ++i) {
        ASSERT_TRUE(w.ed.run([&] { bill::newBill(w.ed); })) << w.shown();
        fillHeader(w.ed);
        m.field("INVOICE_CLASS").setText("6,電子式");
        // Must lie within INI_DATE and END_DATE of the range the parent inserts.
        m.field("INVOICE_DATE").setText("2008/02/27");
        // The other workstation holds the range until it saves: try again a little later.
        for (int tries = 0; m.field("INVOICE_NUM").text().empty(); ++tries) {
            // At 5 ms a try, the worker waits at least 15 seconds before it gives up.
            ASSERT_LT(tries, 3000) << w.shown();
            // The result is left unchecked, since a refusal is expected while the range is held;
            // the field still being empty keeps the loop going.
            w.ed.run([&] { header::takeInvoiceNumber(w.ed); });
            if (m.field("INVOICE_NUM").text().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        addLine(w.ed, {});
        ASSERT_TRUE(w.ed.run([&] { bill::saveBill(w.ed); })) << w.shown();
    }
}

TEST(BillWorker, TakesAnInvoiceNumberAndWaits) {
    if (env("MORVEL_WORKER_DIR").empty()) GTEST_SKIP() << "started by BillConcurrency only";
    Workstation w;
    auto& m = w.ed.CDS_SaleMaster;
    ASSERT_TRUE(w.ed.run([&] { bill::newBill(w.ed); })) << w.shown();
    fillHeader(w.ed);
    m.field("INVOICE_CLASS").setText("6,電子式");
    m.field("INVOICE_DATE").setText("2008/02/27");
    ASSERT_TRUE(w.ed.run([&] { header::takeInvoiceNumber(w.ed); })) << w.shown();
    ASSERT_FALSE(m.field("INVOICE_NUM").text().empty()) << w.shown();
    // Written only once the number is taken, so the parent may rely on the range being held as
    // soon as the file exists.
    std::ofstream(env("MORVEL_WORKER_MARK")) << m.field("INVOICE_NUM").text() << "\n";
    // Keeps the editor open, its bill unsaved, until the parent kills the process. Should the
    // parent fail first, the worker still ends by itself.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

// ---- The tests.

TEST(BillConcurrency, FourWorkstationsSavingOneDateLoseAndRepeatNothing) {
    ServerFolder folder;
    constexpr int workers = 4, bills = 12;
    // All workers are started before the first is waited for; waiting inside the loop would run
    // them one after another and test nothing.
    std::vector<pid_t> pids;
    for (int i = 0; i < workers; ++i)
        pids.push_back(folder.startWorker("BillWorker.SavesBills",
                                          {"MORVEL_WORKER_TAG=w" + std::to_string(i),
                                           "MORVEL_WORKER_BILLS=" + std::to_string(bills)}));
    for (pid_t pid : pids) EXPECT_EQ(waitExit(pid), 0);

    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER"), workers * bills);
    EXPECT_EQ(folder.count("SELECT COUNT(DISTINCT NOTE) FROM SAL_MASTER"), workers * bills);
    // Each underscore matches exactly one character: S, the date and a four-character serial.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER WHERE MASTERBILLID NOT LIKE 'S20080227____'"), 0);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_SUB"), workers * bills * 2);
    // Finds lines stored under the wrong bill, which the total of 96 would hide: three on one bill
    // and one on another still add up.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER m WHERE (SELECT COUNT(*) FROM SAL_SUB s "
                           "WHERE s.MASTERBILLID = m.MASTERBILLID) <> 2"),
              0);
    // 48 bills leave the counter at 49, one past the last number used.
    EXPECT_EQ(folder.count("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = '2008/02/27'"), workers * bills + 1);
}

TEST(BillConcurrency, TwoWorkstationsNeverShareAnInvoiceNumber) {
    ServerFolder folder;
    folder.connection().execute("INSERT INTO EINVOICE_WORD (EWORD, CURR_NUMER, STATE, INI_DATE, END_DATE, MCH_NO) "
                                "VALUES ('AB', '00000100', 'B', '2008/01/01', '2008/02/29', 'ZZZZ')");
    constexpr int workers = 2, bills = 10;
    std::vector<pid_t> pids;
    for (int i = 0; i < workers; ++i)
        pids.push_back(folder.startWorker("BillWorker.TakesInvoiceNumbers", {"MORVEL_WORKER_BILLS=" + std::to_string(bills)}));
    for (pid_t pid : pids) EXPECT_EQ(waitExit(pid), 0);

    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER"), workers * bills);
    // A number given twice would make this less than 20.
    EXPECT_EQ(folder.count("SELECT COUNT(DISTINCT INVOICE_NUM) FROM SAL_MASTER"), workers * bills);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER WHERE INVOICE_NUM NOT STARTING WITH 'AB00000'"), 0);
    auto q = folder.connection().query("SELECT STATE, CURR_NUMER FROM EINVOICE_WORD");
    EXPECT_EQ(q->text("STATE"), "B");
    // 20 bills from 00000100 use the numbers up to 00000119, so the range now stands at the next
    // one and none was skipped.
    EXPECT_EQ(q->text("CURR_NUMER"), "00000120");
}

TEST(BillConcurrency, KilledDuringTheSaveLeavesNoPartOfTheBill) {
    ServerFolder folder;
    const std::string mark = folder.fx.dir + "/saving.mark";
    pid_t pid = folder.startWorker("BillWorker.SavesBills",
                                   {"MORVEL_WORKER_TAG=killed", "MORVEL_WORKER_LINES=5",
                                    "MORVEL_SAVE_PAUSE_MS=60000", "MORVEL_SAVE_PAUSE_MARK=" + mark});
    // Polls for at least a minute, since starting the worker and its editor takes time. The pause
    // of 60000 ms asked for above keeps the save open while the kill is sent.
    for (int i = 0; i < 6000 && !std::filesystem::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(mark)) << "the worker never reached its save";
    ::kill(pid, SIGKILL);
    // 137 shows that the worker died by the signal and had not already finished its save.
    EXPECT_EQ(waitExit(pid), 128 + SIGKILL);

    // Read on another connection than the worker's: whatever the save had written was uncommitted,
    // and the server rolls it back when the connection is lost.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_SUB"), 0);

    // The server went on: the next workstation stores its bill whole, under the next number.
    pid = folder.startWorker("BillWorker.SavesBills", {"MORVEL_WORKER_TAG=after", "MORVEL_WORKER_LINES=5"});
    EXPECT_EQ(waitExit(pid), 0);
    // Serial 0001 stays used up although its bill was rolled back, so a gap in the numbers is the
    // expected outcome here.
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER WHERE MASTERBILLID = 'S200802270002'"), 1);
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = 'S200802270002'"), 5);
}

TEST(BillConcurrency, InvoiceRangeOfAKilledOrClosedEditorIsFreeForTheNextNumber) {
    ServerFolder folder;
    folder.connection().execute("INSERT INTO EINVOICE_WORD (EWORD, CURR_NUMER, STATE, INI_DATE, END_DATE, MCH_NO) "
                                "VALUES ('AB', '00000100', 'B', '2008/01/01', '2008/02/29', 'ZZZZ')");
    const std::string mark = folder.fx.dir + "/taken.mark";
    pid_t pid = folder.startWorker("BillWorker.TakesAnInvoiceNumberAndWaits", {"MORVEL_WORKER_MARK=" + mark});
    for (int i = 0; i < 6000 && !std::filesystem::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(mark)) << "the worker never took its number";

    ScriptedPrompter prompter;
    FixedClock clock{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher;
    auto open = [&] {
        auto e = makeEditor(folder.fx.dir, prompter, clock, launcher);
        e->show();
        e->settings.SAL_WORD = "S";
        return e;
    };
    // Starts a bill only when none is being edited. A call after a refusal thus retries on the
    // same open bill, and a call after a save begins a new one.
    auto take = [&](Editor& ed) {
        auto& m = ed.CDS_SaleMaster;
        if (!m.isEditing()) {
            EXPECT_TRUE(ed.run([&] { bill::newBill(ed); }));
            fillHeader(ed);
            m.field("INVOICE_CLASS").setText("6,電子式");
            m.field("INVOICE_DATE").setText("2008/02/27");
        }
        prompter.take();
        ed.run([&] { header::takeInvoiceNumber(ed); });
        return m.field("INVOICE_NUM").text();
    };
    auto ed = open();
    EXPECT_EQ(take(*ed), "") << "the live holder keeps its range";
    EXPECT_TRUE(prompter.sawText(header::msg::kInvoiceLocked));

    ::kill(pid, SIGKILL);
    EXPECT_EQ(waitExit(pid), 128 + SIGKILL);
    // The server ends the killed editor's attachment as soon as it sees its socket close.
    std::string number;
    // The server may notice the closed socket a little late, so up to 50 tries are made, 100 ms
    // apart.
    for (int i = 0; i < 50 && number.empty(); ++i) {
        number = take(*ed);
        if (number.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(number, "AB00000100") << "the number the killed editor never used is drawn again";
    addLine(*ed, {});
    ASSERT_TRUE(ed->run([&] { bill::saveBill(*ed); }));

    // Closed with a number taken for a bill never saved: the range is free at once.
    EXPECT_EQ(take(*ed), "AB00000101");
    // Destroys the editor while its bill is still open and unsaved.
    ed.reset();
    auto q = folder.connection().query("SELECT STATE, CURR_NUMER FROM EINVOICE_WORD");
    EXPECT_EQ(q->text("STATE"), "B");
    // Past 00000100, which the saved bill used, but not past 00000101, which was only drawn.
    EXPECT_EQ(q->text("CURR_NUMER"), "00000101");
    q.reset();
    auto next = open();
    EXPECT_EQ(take(*next), "AB00000101");
    EXPECT_EQ(folder.count("SELECT COUNT(*) FROM SAL_MASTER WHERE INVOICE_NUM = 'AB00000100'"), 1);
}
