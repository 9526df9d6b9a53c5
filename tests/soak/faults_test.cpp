// The editor under faults: the database server killed in the middle of a save and started again, a
// row another workstation holds past the lock timeout, a settings file that cannot be written.
#include <gtest/gtest.h>
#include <sys/mount.h>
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
#include "platform/files/Ini.h"
#include "support/FbServer.h"
#include "support/TestDb.h"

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
    void TearDown() override {
        ::unsetenv("MORVEL_SAVE_PAUSE_MS");
        ::unsetenv("MORVEL_SAVE_PAUSE_MARK");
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
};

TEST_F(ServerEditor, ServerKilledInTheMiddleOfASaveLosesTheBillWholeAndTheNextSaveWorks) {
    startBill(2);
    ASSERT_TRUE(save()) << shown();
    const std::string first = master().field("MASTERBILLID").text();

    // The next bill's save holds its transaction open; meanwhile the server dies and comes back.
    startBill(5);
    const std::string mark = fx.dir + "/saving.mark";
    ::setenv("MORVEL_SAVE_PAUSE_MS", "1500", 1);
    ::setenv("MORVEL_SAVE_PAUSE_MARK", mark.c_str(), 1);
    std::thread crash([&] {
        for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.kill();
        server.restart();
    });
    fx.prompter.take();
    const bool saved = save();
    crash.join();
    ::unsetenv("MORVEL_SAVE_PAUSE_MS");
    ASSERT_TRUE(fs::exists(mark)) << "the save never reached its transaction";
    EXPECT_FALSE(saved);
    const auto lost = fx.prompter.take();
    ASSERT_EQ(lost.size(), 1u) << shown();
    EXPECT_EQ(lost[0].text, bill::msg::kWriteFailed);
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
    startBill(2);
    ASSERT_TRUE(save()) << shown();
    const std::string id = master().field("MASTERBILLID").text();
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shown();
    addLine(ed(), {"P002", 4, 10});

    // Another workstation holds the bill's header row and the day's number counter, and keeps them.
    check().startTransaction();
    check().execute("UPDATE SAL_MASTER SET NOTE = 'held' WHERE MASTERBILLID = :ID", {{"ID", id}});
    check().execute("UPDATE TEMP_SALID SET LAST_ID = LAST_ID");
    fx.prompter.take();
    struct Case {
        const char* name;
        std::function<void()> begin;
    };
    const Case cases[] = {
        {"the edited bill's own row", [] {}},
        {"the number counter of a new bill", [&] {
             EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
             startBill(1);
             fx.prompter.take();
         }},
    };
    for (const Case& c : cases) {
        c.begin();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(save()) << c.name;
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_LT(waited, std::chrono::seconds(10)) << c.name << ": the editor hung on the held row";
        const auto said = fx.prompter.take();
        ASSERT_EQ(said.size(), 1u) << c.name << "\n" << shown();
        EXPECT_TRUE(master().isEditing()) << c.name << ": the bill stays on screen for another try";
    }

    // Once the other workstation lets go, the same bill saves.
    check().rollback();
    EXPECT_TRUE(save()) << shown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID",
                    {{"ID", master().field("MASTERBILLID").text()}}),
              1);
}

/// A working folder on a tiny file system of its own, with its database elsewhere.
struct SmallDisk {
    std::string dir = makeTestDir("smalldisk");
    bool mounted = false;
    SmallDisk() { mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0; }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Fills the file system to its last byte.
    void fill() {
        std::ofstream f(dir + "/filler", std::ios::binary);
        std::string block(4096, 'x');
        for (int i = 0; i < 10000 && f.write(block.data(), block.size()); ++i) f.flush();
        f.close();
        for (int i = 0; i < 100; ++i) std::ofstream(dir + "/small" + std::to_string(i)) << "x";
    }
};

TEST(SettingsWrite, FailingWriteOfBillIniKeepsTheOldFile) {
    EditorFixture fx;
    SmallDisk disk;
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
