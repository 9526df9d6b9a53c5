// The editor under faults: the database server killed in the middle of a save and started again, a
// row another workstation holds past the lock timeout, a settings file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "BillFixture.h"
#include "assembly/Assembly.h"
#include "bill/messages.h"
#include "entry/Toolbar.h"
#include "platform/files/Ini.h"
#include "support/FbServer.h"
#include "support/SavePause.h"
#include "support/SmallDisk.h"
#include "support/TestDb.h"
#include "platform/db/Fb.h"

using namespace morvel;
using namespace morvel::test;
namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// An editor whose working folder goes through a private server of its own (which a test may kill).
class ServerEditor : public ::testing::Test {
protected:
    FbServer server;
    EditorFixture fx;
    std::string dbPath;
    std::unique_ptr<db::Connection> check_;

    void SetUp() override {
        dbPath = db::readNamedConnection(fx.dir).database;
        std::ofstream(fx.dir + "/Tarvik") << "[Tarvik]\nDatabase=" << server.address(dbPath)
                                          << "\nUser_Name=" << server.user() << "\nLockTimeout=2\n";
        ::setenv("ISC_USER", server.user().c_str(), 1);
        ::setenv("ISC_PASSWORD", server.password().c_str(), 1);
        addProducts(check());
        fx.open();
        ed().settings.SAL_WORD = "S";
        ed().settings.SAL_ID = 0;
    }
    Editor& ed() { return fx.ed(); }
    RecordSet& master() { return ed().CDS_SaleMaster; }
    db::Connection& check() {
        if (!check_) {
            check_ = std::make_unique<db::Connection>("Check", server.config(dbPath));
            check_->open();
        }
        return *check_;
    }
    int64_t count(const std::string& sql, const db::Params& p = {}) {
        auto q = check().query(sql, p);
        return q->eof() ? 0 : q->value(0).toInteger();
    }
    void startBill(int lines) {
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); })) << shown();
        fillHeader(ed());
        for (int i = 0; i < lines; ++i) addLine(ed(), {i % 2 ? "P002" : "P001", double(i + 1), 10});
    }
    bool save() {
        return ed().run([this] { bill::saveBill(ed()); });
    }
    std::string shown() {
        std::string out;
        for (const auto& p : fx.prompter.shown) out += std::string(promptKindName(p.kind)) + ": " + p.text + "\n";
        return out;
    }
    /// A saved bill of two lines, being edited here (a third line added) while another workstation's
    /// open transaction holds its header row; returns its number.
    std::string editBillHeldElsewhere(const char* theirNote) {
        startBill(2);
        EXPECT_TRUE(save()) << shown();
        const std::string id = master().field("MASTERBILLID").text();
        EXPECT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shown();
        addLine(ed(), {"P002", 4, 10});
        check().startTransaction();
        check().execute("UPDATE SAL_MASTER SET NOTE = :NOTE WHERE MASTERBILLID = :ID", {{"NOTE", theirNote}, {"ID", id}});
        return id;
    }
};

TEST_F(ServerEditor, ServerKilledInTheMiddleOfASaveLosesTheBillWholeAndTheNextSaveWorks) {
    startBill(2);
    ASSERT_TRUE(save()) << shown();
    const std::string first = master().field("MASTERBILLID").text();

    // The next bill's save holds its transaction open; meanwhile the server dies and comes back.
    startBill(5);
    const std::string mark = fx.dir + "/saving.mark";
    holdSavesOpen(ed(), 1500, mark);
    std::thread crash([&] {
        for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.kill();
        server.restart();
    });
    fx.prompter.take();
    const bool saved = save();
    crash.join();
    bill::billState(ed()).beforeCommit = nullptr;
    ASSERT_TRUE(fs::exists(mark)) << "the save never reached its transaction";
    EXPECT_FALSE(saved);
    const auto lost = fx.prompter.take();
    ASSERT_EQ(lost.size(), 1u) << shown();
    EXPECT_EQ(lost[0].text, std::string(bill::msg::kWriteFailed) + "\n" + bill::msg::kWhyConnectionLost);
    check_.reset();  // the check connection went with the server
    const std::string second = master().field("MASTERBILLID").text();
    const int64_t headers = count("SELECT COUNT(*) FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", second}});
    const int64_t lines = count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", second}});
    EXPECT_TRUE((headers == 0 && lines == 0) || (headers == 1 && lines == 5))
        << "half a bill: " << headers << " header(s), " << lines << " line(s)";
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", first}}), 2);

    // The same editor saves the bill still on screen, then a new one, and says nothing more.
    EXPECT_TRUE(save()) << shown();
    const std::string again = master().field("MASTERBILLID").text();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", again}}), 5);
    startBill(3);
    EXPECT_TRUE(save()) << shown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID",
                    {{"ID", master().field("MASTERBILLID").text()}}),
              3);
    EXPECT_TRUE(fx.prompter.take().empty()) << shown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 3);
}

TEST_F(ServerEditor, RowHeldByAnotherWorkstationGivesAMessageWithinTheLockTimeout) {
    // Another workstation holds the bill's header row and the day's number counter, and keeps them.
    const std::string id = editBillHeldElsewhere("held");
    check().execute("UPDATE TEMP_SALID SET LAST_ID = LAST_ID");
    fx.prompter.take();
    struct Case {
        const char* name;
        std::function<void()> begin;
        std::function<bool()> act;
        std::string said;
    };
    const std::string timedOut = std::string("\n") + bill::msg::kWhyLockTimeout;
    const Case cases[] = {
        {"the edited bill's own row", [] {}, [this] { return save(); }, bill::msg::kWriteFailed + timedOut},
        {"the number counter of a new bill",
         [&] {
             EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
             startBill(1);
             fx.prompter.take();
         },
         [this] { return save(); }, bill::msg::kWriteFailed + timedOut},
        {"the deletion of the held bill",
         [&] {
             EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
             ASSERT_TRUE(master().locate("MASTERBILLID", Value(id)));
             fx.prompter.take();
             fx.prompter.queue("Yes");
         },
         [this] { return ed().run([this] { bill::deleteBill(ed()); }); }, bill::msg::kDeleteFailed + timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.begin();
        const bool editing = master().isEditing();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.act()) << c.name;
        const auto waited = std::chrono::steady_clock::now() - started;
        // LockTimeout is 2 s: every retry together stays within it (and its rounding to whole seconds);
        // a second wait of its own would take 4 s or more.
        EXPECT_LT(waited, std::chrono::milliseconds(3900)) << c.name << ": waited past the lock timeout";
        const auto said = fx.prompter.take();
        EXPECT_FALSE(said.empty()) << c.name;
        if (!said.empty()) EXPECT_EQ(said.back().text, c.said) << c.name << " after " << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms\n" << shown();
        EXPECT_EQ(master().isEditing(), editing) << c.name << ": the bill stays as it was for another try";
        EXPECT_EQ(master().state() == DataSetState::Browse ? master().field("MASTERBILLID").text() : id, id) << c.name;
    }
    startBill(1);
    fx.prompter.take();

    // Once the other workstation lets go, the same bill saves.
    check().rollback();
    EXPECT_TRUE(save()) << shown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID",
                    {{"ID", master().field("MASTERBILLID").text()}}),
              1);
}

TEST_F(ServerEditor, SaveMeetingAnotherWorkstationsSaveOfTheBillSaysSo) {
    // The other workstation's save holds the bill and commits while this one waits for it.
    const std::string id = editBillHeldElsewhere("theirs");
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        check().commit();
    });
    fx.prompter.take();
    const bool saved = save();
    other.join();
    EXPECT_FALSE(saved);
    const auto said = fx.prompter.take();
    ASSERT_EQ(said.size(), 1u) << shown();
    EXPECT_EQ(said[0].text, std::string(bill::msg::kWriteFailed) + "\n" + bill::msg::kWhyBusy);
    EXPECT_TRUE(master().isEditing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", id}}), 2);
}

TEST_F(ServerEditor, ActionsWhileTheServerIsAwayLeaveTheListOpenAndTheFirstAfterItsReturnWorks) {
    startBill(2);
    ASSERT_TRUE(save()) << shown();
    startBill(1);
    ASSERT_TRUE(save()) << shown();
    const std::string current = master().field("MASTERBILLID").text();
    auto refresh = [this] { return ed().run([this] { ed().action(ActionId::Refresh).run(); }); };
    auto onTheSameBill = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(master().active());
        EXPECT_EQ(master().state(), DataSetState::Browse);
        EXPECT_EQ(master().field("MASTERBILLID").text(), current);
        EXPECT_TRUE(ed().CDS_SaleSub.active());
        EXPECT_EQ(ed().CDS_SaleSub.recordCount(), 1);
    };
    ASSERT_TRUE(refresh()) << shown();

    server.kill();
    check_.reset();
    fx.prompter.take();
    EXPECT_FALSE(refresh());
    onTheSameBill("更新");
    EXPECT_FALSE(ed().run([this] { bill::newBill(ed()); }));
    onTheSameBill("F5");
    ed().run([this] { bill::cancelBill(ed()); });
    EXPECT_FALSE(refresh());
    onTheSameBill("更新 again");
    // Moving to another bill meets the lost server while reading its lines: a new bill still takes lines.
    EXPECT_FALSE(ed().run([this] { master().prior(); }));
    EXPECT_TRUE(ed().CDS_SaleSub.active());
    EXPECT_FALSE(ed().run([this] { bill::newBill(ed()); }));
    ed().run([this] { bill::cancelBill(ed()); });
    ed().run([&] { master().locate("MASTERBILLID", Value(current)); });
    for (const auto& p : fx.prompter.take())
        EXPECT_EQ(p.text.find("closed dataset"), std::string::npos) << p.text;

    server.restart();
    EXPECT_TRUE(refresh()) << shown();
    onTheSameBill("更新 after the restart");
    startBill(3);
    EXPECT_TRUE(save()) << shown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID",
                    {{"ID", master().field("MASTERBILLID").text()}}),
              3);
    // Nothing the lost connection cut short stays open on the server.
    EXPECT_EQ(count("SELECT COUNT(*) FROM MON$TRANSACTIONS t JOIN MON$ATTACHMENTS a ON a.MON$ATTACHMENT_ID = "
                    "t.MON$ATTACHMENT_ID WHERE a.MON$REMOTE_PID = :PID AND t.MON$READ_ONLY = 0 AND "
                    "a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION",
                    {{"PID", static_cast<int64_t>(::getpid())}}),
              0);
}

/// An editor whose database, through its own private server, lies on a small file system of its
/// own with synchronous writes, so that a full disk meets the save that needs a new page.
class FullServerDisk : public ::testing::Test {
protected:
    SmallDisk disk{"12m"};  // unmounted last, after the server let go of the database
    FbServer server;
    EditorFixture fx;
    std::unique_ptr<db::Connection> check_;

    void SetUp() override {
        if (!disk.mounted) GTEST_SKIP() << "cannot mount a small file system";
        const std::string dbPath = disk.dir + "/bills.fdb";
        fs::copy_file(db::readNamedConnection(fx.dir).database, dbPath);
        std::ofstream(fx.dir + "/Tarvik") << "[Tarvik]\nDatabase=" << server.address(dbPath)
                                          << "\nUser_Name=" << server.user() << "\nLockTimeout=2\n";
        ::setenv("ISC_USER", server.user().c_str(), 1);
        ::setenv("ISC_PASSWORD", server.password().c_str(), 1);
        {
            // Forced writes: each page reaches the disk at the commit that wrote it.
            using namespace db::fb;
            db::ConnectionConfig config = server.config(dbPath);
            const std::string dpb = buildDpb(config, false, 1);
            Status st;
            Ref<IProvider> provider(master()->getDispatcher());
            IAttachment* att = provider->attachDatabase(st.get(), config.database.c_str(), dpb.size(),
                                                        reinterpret_cast<const unsigned char*>(dpb.data()));
            att->detach(st.get());
        }
        check_ = std::make_unique<db::Connection>("Check", server.config(dbPath));
        addProducts(*check_);
        check_.reset();
        fx.open();
        fx.ed().settings.SAL_WORD = "S";
        fx.ed().settings.SAL_ID = 0;
    }
    void TearDown() override { fx.editor.reset(); }
};

TEST_F(FullServerDisk, SaveOnAFullDiskSaysSoAndKeepsTheBill) {
    Editor& ed = fx.ed();
    ASSERT_TRUE(ed.run([&] { bill::newBill(ed); }));
    fillHeader(ed);
    for (int i = 0; i < 3000; ++i) addLine(ed, {i % 2 ? "P002" : "P001", double(i % 7 + 1), 10});
    disk.fill();
    fx.prompter.take();
    EXPECT_FALSE(ed.run([&] { bill::saveBill(ed); }));
    const auto said = fx.prompter.take();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().text, std::string(bill::msg::kWriteFailed) + "\n" + bill::msg::kWhyDiskFull);
    EXPECT_TRUE(ed.CDS_SaleMaster.isEditing()) << "the bill stays on screen";
    EXPECT_EQ(ed.CDS_SaleSub.recordCount(), 3000);

    // Room made on the disk: the same bill saves whole.
    disk.free();
    EXPECT_TRUE(ed.run([&] { bill::saveBill(ed); })) << fx.prompter.take().size();
    db::Connection check("Check", db::readNamedConnection(fx.dir));
    auto q = check.query("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID",
                         {{"ID", ed.CDS_SaleMaster.field("MASTERBILLID").text()}});
    EXPECT_EQ(q->value(0).toInteger(), 3000);
}

TEST(SettingsWrite, FailingWriteOfBillIniKeepsTheOldFile) {
    EditorFixture fx;
    SmallDisk disk("64k");
    std::string host = fx.dir;
    if (disk.mounted) {
        // The settings files move to the small disk; the named connection keeps the database where it is.
        const std::string database = db::readNamedConnection(fx.dir).database;
        for (const char* name : {"Quorvan.ini", "Quorvan.dat", "Power.dat", "Bill.ini"})
            fs::copy_file(fx.file(name), disk.dir + "/" + name);
        std::ofstream(disk.dir + "/Tarvik") << "[Tarvik]\nDatabase=" << database << "\nUser_Name=SYSDBA\n";
        host = disk.dir;
    } else if (::geteuid() != 0) {
        // No file system of our own: a folder that may not be written stands in for a full disk.
    } else {
        GTEST_SKIP() << "cannot mount a small file system, and root writes every folder";
    }
    {
        IniFile ini(host + "/Bill.ini");
        ini.writeInteger("FormMorvel", "VIEW_MODE", 0);
        ini.writeString("Other", "kept", "yes");
        ini.save();
    }
    const std::string before = readAll(host + "/Bill.ini");

    ScriptedPrompter prompter;
    FixedClock clock(DateTime{2008, 2, 27, 10, 11, 12, 345});
    RecordingLauncher launcher;
    std::unique_ptr<Editor> editor = makeEditor(host, prompter, clock, launcher);
    Editor& ed = *editor;
    ASSERT_TRUE(ed.show());
    ed.controls.at(ctl::ViewMode).index = 1;  // a preference changed, to be written on close
    if (disk.mounted) disk.fill();
    else fs::permissions(host, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        ed.close();
        ADD_FAILURE() << "the write was reported as done";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Bill.ini"), std::string::npos) << e.what();
    }
    if (!disk.mounted) fs::permissions(host, fs::perms::owner_all);
    EXPECT_EQ(readAll(host + "/Bill.ini"), before) << "the old file is intact";
    for (const auto& entry : fs::directory_iterator(host))
        EXPECT_EQ(entry.path().filename().string().find("Bill.ini.tmp"), std::string::npos)
            << "left behind: " << entry.path();
}

}  // namespace
