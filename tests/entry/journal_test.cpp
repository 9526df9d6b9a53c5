// The unsaved bill kept in the working folder: an editor that ends without closing (killed, power
// lost, the disk full) leaves a bill the next editor of the operator brings back exactly; a save,
// a cancel or a close leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assembly/Assembly.h"
#include "bill/BillFixture.h"
#include "support/FbServer.h"
#include "support/SmallDisk.h"
#include "support/TestDb.h"
#include "entry/Journal.h"
#include "entry/messages.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"

using namespace morvel;
using namespace morvel::test;
namespace fs = std::filesystem;

namespace {

/// Every stored value of every row, as the record set holds them.
std::vector<std::vector<Value>> allRows(const RecordSet& set) {
    std::vector<std::vector<Value>> out;
    for (int r = 0; r < set.recordCount(); ++r) {
        std::vector<Value> row;
        // Calculated fields are left out, as they are not stored; a comparison of two results
        // therefore rests on stored values alone.
        for (const auto& f : set.fields())
            if (!f->calculated()) row.push_back(set.storedAt(r, f->index()));
        out.push_back(std::move(row));
    }
    return out;
}

// Reads the fields' present values instead of a stored row, which suits a header that is still
// being entered.
std::vector<Value> currentRow(const RecordSet& set) {
    std::vector<Value> row;
    for (const auto& f : set.fields())
        if (!f->calculated()) row.push_back(f->value());
    return row;
}

/// The header and line rows of a journal file.
size_t rowsIn(const std::string& path) {
    // A journal that does not exist reads as empty text and counts 0 rows.
    const std::string text = readWholeFile(path).value_or("");
    size_t n = 0;
    // The lengths 18 and 11 are those of the two texts compared. A row counts only if its first
    // attribute is MASTERBILLID or RECID; any other row in the file is passed over.
    for (size_t p = text.find("<ROW "); p != std::string::npos; p = text.find("<ROW ", p + 1))
        if (text.compare(p, 18, "<ROW MASTERBILLID=") == 0 || text.compare(p, 11, "<ROW RECID=") == 0) ++n;
    return n;
}

// Most tests here follow one path: enter a bill, end the editor without closing it, queue the
// operator's answer, open the next editor and compare. The answer must be queued before fx.open(),
// because the question about the kept bill comes up before that call returns.
class Journal : public BillTest {
public:
    /// The texts shown since the last call.
    std::vector<std::string> said() {
        std::vector<std::string> out;
        for (const auto& p : fx.prompter.take()) out.push_back(p.text);
        return out;
    }
    bool act(const std::function<void()>& f) { return ed().run(f); }
    // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but runs
    // on.
    void line(const LineSpec& l) {
        ASSERT_TRUE(act([&] { addLine(l); })) << shownTexts();
    }
    /// A new bill of `n` lines of different quantities and prices, one of them typed over.
    void enterBill(int n) {
        ASSERT_TRUE(act([this] { bill::newBill(ed()); })) << shownTexts();
        ASSERT_TRUE(act([this] { fillHeader(); }));
        ASSERT_TRUE(act([this] { master().field("NOTE").setText("午後送達"); }));
        // Products alternate, and quantity and price both rise by one. Three lines give P001 1 at
        // 10.25, P002 2 at 11.25 and P001 3 at 12.25, so a line lost, doubled or out of order
        // shows up in a comparison.
        for (int i = 0; i < n; ++i) line({i % 2 ? "P002" : "P001", double(i + 1), 10.25 + i});
    }
    /// The editor ends without its close steps, as when its process is killed.
    void kill() { fx.editor.reset(); }
    /// The journal's file, once what the editor handed its writer is in it.
    std::string journalPath() {
        // The journal is written behind the keys; without the flush the file could still lack the
        // last line entered.
        ed().journal().flush();
        return ed().journal().path();
    }
};

}  // namespace

TEST_F(Journal, KilledEditorsBillComesBackExactlyAsItWas) {
    enterBill(50);
    // Both are copies, taken while the first editor still exists, and are compared with what the
    // next editor brings back.
    const auto header = currentRow(master());
    const auto lineRows = allRows(lines());
    const std::string path = journalPath();
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(rowsIn(path), 51u) << "the header and 50 lines";
    kill();

    fx.prompter.queue("Yes");
    fx.open();
    EXPECT_EQ(said(), std::vector<std::string>{msg::RecoverJournal});
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(currentRow(master()), header);
    ASSERT_EQ(lines().recordCount(), 50);
    EXPECT_EQ(allRows(lines()), lineRows) << "every line with its quantity and price";

    // The bill goes on as it was: another line, then the save, and no journal is left.
    line({"P001", 51, 9});
    ASSERT_TRUE(act([this] { bill::saveBill(ed()); })) << shownTexts();
    const std::string id = text("MASTERBILLID");
    EXPECT_EQ(count("select count(*) from SAL_SUB where MASTERBILLID = :ID", {{"ID", Value(id)}}), 51);
    EXPECT_EQ(one("select NOTE from SAL_MASTER where MASTERBILLID = :ID", {{"ID", Value(id)}}), "午後送達");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Journal, NoDropsTheKeptBill) {
    enterBill(3);
    kill();
    fx.prompter.queue("No");
    fx.open();
    EXPECT_EQ(master().state(), DataSetState::Browse);
    EXPECT_FALSE(fs::exists(journalPath()));
    EXPECT_EQ(said(), std::vector<std::string>{msg::RecoverJournal});
    // One more editor with no answer queued: after a No, the question must not come again.
    fx.create();
    ASSERT_TRUE(ed().show());
    EXPECT_TRUE(said().empty()) << "asked once only";
}

TEST_F(Journal, UnreadableJournalIsToldAndPutAside) {
    enterBill(1);
    const std::string path = journalPath();
    kill();
    // Written only after the editor has ended, so that no writer puts a good journal back over it.
    // The text breaks off inside an open element and cannot be parsed as a whole document.
    std::ofstream(path, std::ios::trunc) << "<DATAPACKET Version=\"2.0\"><METADATA>";
    fx.open();
    const auto texts = said();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(path), std::string::npos) << texts[0];
    EXPECT_EQ(master().state(), DataSetState::Browse);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".unreadable")) << "what it held is not thrown away";
    fx.open();
    EXPECT_TRUE(said().empty()) << "not offered again";
}

TEST_F(Journal, SaveCancelAndCloseLeaveNoJournal) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The three ways a bill ends in an orderly manner. Only closing asks first, so only that case
    // queues an answer.
    const Case cases[] = {
        {"saved", [this] { ASSERT_TRUE(act([this] { bill::saveBill(ed()); })) << shownTexts(); }},
        {"cancelled", [this] { ASSERT_TRUE(act([this] { bill::cancelBill(ed()); })); }},
        {"closed without saving", [this] {
             fx.prompter.queue("Yes");
             ASSERT_TRUE(ed().close());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterBill(2);
        EXPECT_TRUE(fs::exists(journalPath())) << c.name;
        c.end();
        // The editor object still exists after each ending, also after close(), so it can still be
        // asked for its journal's path.
        EXPECT_FALSE(fs::exists(journalPath())) << c.name;
        // Drops the texts of the ending itself, so that said() below holds only what the new
        // editor shows. That new editor also serves the next case, which needs one that has not
        // been closed.
        fx.prompter.take();
        fx.open();
        EXPECT_TRUE(said().empty()) << c.name << ": nothing to bring back";
    }
}

TEST_F(Journal, EditedBillComesBackInEditOnItsOwnRow) {
    const std::string id = saveNewBill({{"P001", 1, 100}, {"P002", 2, 50}});
    ASSERT_TRUE(act([this] { bill::editBill(ed()); })) << shownTexts();
    // Changes the first line, P001, from quantity 1 to 7. The change is posted to the record set
    // only; the database still has 1 until the save after the recovery.
    ASSERT_TRUE(act([this] {
        lines().first();
        lines().edit();
        lines().field("V_QTY").setNumber(7);
        lines().post();
    }));
    const auto lineRows = allRows(lines());
    kill();

    fx.prompter.queue("Yes");
    fx.open();
    // Edit and not Insert: the save must update the bill's existing row. The count of 1 at the end
    // shows that no second bill was made.
    EXPECT_EQ(master().state(), DataSetState::Edit);
    EXPECT_EQ(text("MASTERBILLID"), id);
    EXPECT_EQ(allRows(lines()), lineRows);
    ASSERT_TRUE(act([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(one("select V_QTY from SAL_SUB where MASTERBILLID = :ID and PROD_ID = 'P001'", {{"ID", Value(id)}}), "7");
    EXPECT_EQ(count("select count(*) from SAL_MASTER where MASTERBILLID = :ID", {{"ID", Value(id)}}), 1);
}

TEST_F(Journal, EditOfABillSavedElsewhereSinceIsNotResumed) {
    const std::string id = saveNewBill({{"P001", 1, 100}});
    ASSERT_TRUE(act([this] { bill::editBill(ed()); })) << shownTexts();
    // This second line exists only in the edit and its journal; the database has the one saved
    // line.
    line({"P002", 4, 50});
    const std::string path = journalPath();
    kill();
    // Another workstation saves the same bill meanwhile.
    fx.sql().execute("update SAL_MASTER set NOTE = 'saved elsewhere' where MASTERBILLID = :ID", {{"ID", Value(id)}});

    fx.prompter.queue("Yes");
    fx.open();
    // The order matters: the operator is asked first and answers Yes, and only then is told that
    // the bill has changed.
    EXPECT_EQ(said(), (std::vector<std::string>{msg::RecoverJournal, msg::JournalBillChangedElsewhere}));
    EXPECT_EQ(master().state(), DataSetState::Browse);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".outdated")) << "what the edit held is not thrown away";
    EXPECT_EQ(one("select NOTE from SAL_MASTER where MASTERBILLID = :ID", {{"ID", Value(id)}}), "saved elsewhere");
    // Still the one line saved at first, so nothing of the kept edit reached the database.
    EXPECT_EQ(count("select count(*) from SAL_SUB where MASTERBILLID = :ID", {{"ID", Value(id)}}), 1);
}

TEST_F(Journal, EachOperatorHasAJournalOfItsOwnInsideTheFolder) {
    enterBill(1);
    const std::string a001 = journalPath();
    kill();
    IniFile ini(fx.file("Quorvan.ini"));
    // Used as it stands in a file name, this operator's id would lead to the parent folder; it
    // also has a space. The ini file is changed while no editor is open, and the next one starts
    // with the new id.
    ini.writeString("privite", "userid", "../B 2");
    ini.save();
    fx.sql().execute("insert into EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) values ('../B 2', 'B')");
    fx.open();
    EXPECT_TRUE(said().empty()) << "another operator's bill is not offered";
    // The journal lies directly in the working folder, in spite of the two dots and the slash in
    // the id.
    EXPECT_EQ(fs::path(journalPath()).parent_path(), fs::path(fx.dir));
    EXPECT_NE(journalPath(), a001);
    EXPECT_TRUE(fs::exists(a001));
}

TEST_F(Journal, EditorsOpenAtOnceKeepTheirOwnBills) {
    // Two editors of one operator on one folder: the second never offers the bill the first is
    // entering; when the second ends without closing, the next editor brings back the second's bill.
    enterBill(2);
    const std::string first = journalPath();
    // Each editor has a prompter of its own, so it is clear which of them asked something. The
    // folder, clock and launcher are shared.
    ScriptedPrompter prompter2;
    auto second = makeEditor(fx.dir, prompter2, fx.clock, fx.launcher);
    ASSERT_TRUE(second->show());
    EXPECT_TRUE(prompter2.take().empty()) << "the first editor's bill is its own";
    EXPECT_NE(second->journal().path(), first);
    ASSERT_TRUE(second->run([&] {
        bill::newBill(*second);
        test::fillHeader(*second);
        test::addLine(*second, {"P002", 9, 5});
    }));
    second->journal().flush();
    ASSERT_TRUE(fs::exists(second->journal().path()));
    // The second editor ends without close() while the first is still running, so two kept bills
    // now lie in the folder and only one of them has no editor.
    second.reset();

    ScriptedPrompter prompter3;
    prompter3.queue("Yes");
    auto third = makeEditor(fx.dir, prompter3, fx.clock, fx.launcher);
    ASSERT_TRUE(third->show());
    // Exactly one text: the second's bill is offered, the first's is not. The single line with
    // quantity 9 confirms which bill came back.
    ASSERT_EQ(prompter3.take().size(), 1u);
    ASSERT_EQ(third->CDS_SaleSub.recordCount(), 1);
    EXPECT_EQ(third->CDS_SaleSub.field("V_QTY").number(), 9);
    third.reset();
    EXPECT_EQ(lines().recordCount(), 2) << "the first editor's bill is untouched";
    EXPECT_TRUE(fs::exists(first));
}

TEST_F(Journal, FullDiskStillKeepsTheBill) {
    // The folder moves to a disk of its own, database and all, and the disk fills while lines are
    // entered: the room kept beside the journal takes the lines entered after that.
    SmallDisk disk("40m");
    if (!disk.mounted) GTEST_SKIP() << "mounting a small file system needs root";
    // The fixture's editor must end before the folder is copied, so that it is not using the
    // database during the copy.
    kill();
    const std::string host = disk.dir + "/w";
    fs::copy(fx.dir, host, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    IniFile tarvik(host + "/Tarvik");
    // Points the copy at the database copied along with it, so that the bills and the journal both
    // live on the small disk.
    tarvik.writeString("Tarvik", "Database", "morvel.fdb");
    tarvik.save();
    fx.editor = makeEditor(host, fx.prompter, fx.clock, fx.launcher);
    ASSERT_TRUE(ed().show());

    enterBill(20);
    disk.fill();
    for (int i = 20; i < 30; ++i) line({"P001", double(i + 1), 10});
    // One header, the 20 lines entered while there was room and the 10 entered after the disk was
    // full make 31.
    EXPECT_EQ(rowsIn(journalPath()), 31u) << shownTexts();
    const auto lineRows = allRows(lines());
    kill();

    // Room is made again before the next editor starts; the test is about keeping the bill, not
    // about opening on a full disk.
    disk.free();
    fx.prompter.take();
    fx.prompter.queue("Yes");
    fx.editor = makeEditor(host, fx.prompter, fx.clock, fx.launcher);
    ASSERT_TRUE(ed().show());
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(allRows(lines()), lineRows);
    // The disk is a local object and ends before the fixture does, so the editor working on it has
    // to go first.
    fx.editor.reset();
}

TEST(JournalOnServer, LostServerStillKeepsTheBill) {
    // A workstation (as the workstations' own user) on a private server that dies under the save.
    FbServer server;
    EditorFixture fx;
    // Read before the next line overwrites the file it comes from: the same database is then
    // reached through the server.
    const std::string dbPath = db::readNamedConnection(fx.dir).database;
    std::ofstream(fx.dir + "/Tarvik") << "[Tarvik]\nDatabase=" << server.address(dbPath) << "\nLockTimeout=2\n";
    server.grantWorkstation(dbPath);
    {
        db::Connection c("arrange", server.config(dbPath));
        c.open();
        addProducts(c);
        addCustomer(c);
    }
    // The login lasts to the end of the test, so the editor opened after the restart also connects
    // as the workstations' user.
    struct Login {
        Login(const FbServer& s) {
            ::setenv("ISC_USER", s.workstationUser().c_str(), 1);
            ::setenv("ISC_PASSWORD", s.workstationPassword().c_str(), 1);
        }
        ~Login() {
            ::unsetenv("ISC_USER");
            ::unsetenv("ISC_PASSWORD");
        }
    } login(server);
    fx.open();
    // A pointer, because the editor is replaced after the restart and ed has to be set to the new
    // one.
    Editor* ed = &fx.ed();
    ASSERT_TRUE(ed->run([&] {
        bill::newBill(*ed);
        fillHeader(*ed);
    }));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ed->run([&] { addLine(*ed, {"P001", double(i + 1), 20}); }));

    server.kill();
    // With the server gone the save fails and run returns false. The header is still in Insert, so
    // the bill can be saved later.
    EXPECT_FALSE(ed->run([&] { bill::saveBill(*ed); }));
    EXPECT_EQ(ed->CDS_SaleMaster.state(), DataSetState::Insert) << "the bill stays on screen";
    fx.editor.reset();  // and then the workstation goes down too

    server.restart();
    fx.prompter.take();
    fx.prompter.queue("Yes");
    fx.open();
    ed = &fx.ed();
    // The lines come from the journal in the working folder: the bill was never saved before the
    // server died. The save that follows writes all three to the restarted server.
    ASSERT_EQ(ed->CDS_SaleSub.recordCount(), 3);
    ASSERT_TRUE(ed->run([&] { bill::saveBill(*ed); }));
    const std::string id = ed->CDS_SaleMaster.field("MASTERBILLID").text();
    fx.editor.reset();
    db::Connection check("check", server.config(dbPath));
    check.open();
    EXPECT_EQ(check.query("select count(*) from SAL_SUB where MASTERBILLID = :ID", {{"ID", Value(id)}})->value(0).toInteger(),
              3);
}
