// Two workstations on one database: what one saves while the other has the bill on screen is never
// overwritten by the other's edit.
#include "BillFixture.h"
#include "assembly/Assembly.h"
#include "bill/messages.h"
#include "entry/Toolbar.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// A second editor on the fixture's working folder, as another workstation would start it.
struct OtherWorkstation {
    ScriptedPrompter prompter;
    FixedClock clock{DateTime{2008, 2, 27, 11, 0, 0, 0}};
    RecordingLauncher launcher;
    std::unique_ptr<Editor> editor;
    explicit OtherWorkstation(const std::string& dir, const std::string& department = "")
        : editor(makeEditor(dir, prompter, clock, launcher)) {
        if (!department.empty()) editor->settings.PD_DEPID = department;
        editor->show();
    }
    Editor& ed() { return *editor; }
    bool run(const std::function<void()>& f) { return ed().run(f); }
};

class LostUpdate : public BillTest {
public:
    std::string id;
    db::Params p;

    void SetUp() override {
        BillTest::SetUp();
        ed().settings.PRICE_DOT = 2;
        id = saveNewBill({{"P001", 1, 10}, {"P002", 2, 20}});
        p = {{"ID", id}};
    }
    /// Workstation A (the fixture's editor) changes the note and the first line's quantity.
    void changeOnA() {
        ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
        master().field("NOTE").setText("theirs");
        lines().first();
        lines().edit();
        lines().field("V_QTY").setNumber(7);
        lines().post();
        ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    }
    std::string stored(const char* sql) { return one(sql, p); }
};

}  // namespace

TEST_F(LostUpdate, ChangeSavedAfterTheOtherLoadedIsReloadedAtEditAndKept) {
    OtherWorkstation b(fx.dir);  // B loads the bill as first saved
    ASSERT_EQ(b.ed().CDS_SaleMaster.field("MASTERBILLID").text(), id);
    changeOnA();

    ASSERT_TRUE(b.run([&] { bill::editBill(b.ed()); }));
    EXPECT_TRUE(b.prompter.sawText(bill::msg::kReloadedElsewhere));
    auto& m = b.ed().CDS_SaleMaster;
    auto& s = b.ed().CDS_SaleSub;
    EXPECT_EQ(m.state(), DataSetState::Edit);
    EXPECT_EQ(m.field("MASTERBILLID").text(), id);
    EXPECT_EQ(m.field("NOTE").text(), "theirs");  // the current version is on screen
    s.first();
    EXPECT_EQ(s.field("QTY").number(), 7);

    m.field("REC_MEM").setText("mine");
    ASSERT_TRUE(b.run([&] { bill::saveBill(b.ed()); })) << b.prompter.shown.size();
    EXPECT_EQ(stored("SELECT NOTE || '|' || REC_MEM FROM SAL_MASTER WHERE MASTERBILLID = :ID"), "theirs|mine");
    EXPECT_EQ(stored("SELECT SUM(QTY) FROM SAL_SUB WHERE MASTERBILLID = :ID"), "9");
}

TEST_F(LostUpdate, BillDeletedAfterTheOtherLoadedIsNotEdited) {
    OtherWorkstation b(fx.dir);
    fx.sql().execute("DELETE FROM SAL_SUB WHERE MASTERBILLID = :ID", p);
    fx.sql().execute("DELETE FROM SAL_MASTER WHERE MASTERBILLID = :ID", p);
    EXPECT_FALSE(b.run([&] { bill::editBill(b.ed()); }));
    EXPECT_TRUE(b.prompter.sawText(bill::msg::kAlreadyDeleted));
    EXPECT_EQ(b.ed().CDS_SaleMaster.state(), DataSetState::Browse);
    EXPECT_EQ(b.ed().CDS_SaleMaster.recordCount(), 0);
}

TEST_F(LostUpdate, UnchangedBillEditsWithoutAWord) {
    // Loaded from the server, and just saved by this editor (the screen holds the bill as posted,
    // with empty fields the save filled in): neither is taken for another workstation's change.
    OtherWorkstation b(fx.dir);
    ASSERT_TRUE(b.run([&] { bill::editBill(b.ed()); }));
    ASSERT_TRUE(b.run([&] { bill::cancelBill(b.ed()); }));
    EXPECT_TRUE(b.prompter.shown.empty());

    changeOnA();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
        master().field("NOTE").setText("again " + std::to_string(i));
        ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    }
    EXPECT_EQ(shownTexts(), "");
    EXPECT_EQ(stored("SELECT NOTE FROM SAL_MASTER WHERE MASTERBILLID = :ID"), "again 1");
}

TEST_F(LostUpdate, BillTheReloadNoLongerListsIsNotEditedNorAnotherInItsPlace) {
    // B works in department D1; while it shows the second of two bills, another workstation moves
    // that bill to another department, so the reload at F7 no longer lists it.
    const std::string other = saveNewBill({{"P002", 3, 30}});
    fx.sql().execute("UPDATE SAL_MASTER SET PD_DEPID = 'D1'");
    fx.sql().execute("UPDATE SAL_SUB SET PD_DEPID = 'D1'");
    OtherWorkstation b(fx.dir, "D1");
    auto& m = b.ed().CDS_SaleMaster;
    ASSERT_EQ(m.recordCount(), 2);
    ASSERT_TRUE(m.locate("MASTERBILLID", Value(other)));
    fx.sql().execute("UPDATE SAL_MASTER SET PD_DEPID = 'D2', NOTE = 'moved' WHERE MASTERBILLID = :ID",
                     {{"ID", other}});
    const std::string before = stored("SELECT NOTE || '|' || COALESCE(REC_MEM, '') FROM SAL_MASTER WHERE MASTERBILLID = :ID");

    EXPECT_FALSE(b.run([&] { bill::editBill(b.ed()); }));
    EXPECT_TRUE(b.prompter.sawText(bill::msg::kLeftTheList));
    EXPECT_EQ(m.state(), DataSetState::Browse) << "no edit begins on the bill the list shows instead";
    EXPECT_EQ(stored("SELECT NOTE || '|' || COALESCE(REC_MEM, '') FROM SAL_MASTER WHERE MASTERBILLID = :ID"), before);
}

TEST_F(LostUpdate, BillSavedEarlierWhileTheEditorStayedOpenEditsWithoutAWord) {
    // The first bill's screen row is the one posted (its freight empty, stored as 0); another bill
    // saved after it leaves the first with no memory of its save but the row itself.
    const std::string second = saveNewBill({{"P002", 3, 30}});
    ASSERT_TRUE(master().locate("MASTERBILLID", Value(id)));
    ASSERT_TRUE(master().field("FR_AMT").value().isNull() || master().field("FR_AMT").text().empty());
    fx.prompter.take();
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    EXPECT_EQ(shownTexts(), "");
    EXPECT_EQ(master().state(), DataSetState::Edit);
    EXPECT_EQ(master().field("MASTERBILLID").text(), id);
}

TEST_F(LostUpdate, UploadMarkTheSaveDoesNotKeepIsNoChangeOfAnotherWorkstation) {
    // The upload program marked the bill; this editor's edit saves it without the mark (the save
    // writes every header column but UPLOAD), and the screen keeps the mark it was loaded with.
    fx.sql().execute("UPDATE SAL_MASTER SET UPLOAD = 'Y' WHERE MASTERBILLID = :ID", p);
    ASSERT_TRUE(ed().run([this] { ed().action(ActionId::Refresh).run(); }));
    ASSERT_TRUE(master().locate("MASTERBILLID", Value(id)));
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    master().field("NOTE").setText("edited");
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    saveNewBill({{"P002", 1, 5}});
    ASSERT_TRUE(master().locate("MASTERBILLID", Value(id)));
    fx.prompter.take();
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    EXPECT_EQ(shownTexts(), "");
}
