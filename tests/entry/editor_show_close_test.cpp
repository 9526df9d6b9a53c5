// The editor's show and close steps, the browse right, the permission lookup and the action runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "EntryTestUtil.h"
#include "entry/ControlNames.h"
#include "platform/files/Ini.h"
#include "support/EditorFixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Must run before the editor is opened for the bill to be in the list. An empty dep is stored as
// an empty text.
void addBill(EditorFixture& f, const std::string& id, const std::string& dep) {
    f.sql().execute("insert into SAL_MASTER (MASTERBILLID, PD_DEPID, BILL_DATE) values (:ID, :DEP, '2008/02/01')",
                    {{"ID", Value(id)}, {"DEP", Value(dep)}});
}

std::vector<std::string> column(RecordSet& set, const std::string& field) {
    // The record count covers only the rows fetched so far, so without this a list longer than one
    // packet would come back cut short.
    set.fetchAll();
    std::vector<std::string> out;
    for (int r = 0; r < set.recordCount(); ++r) out.push_back(set.valueAt(r, set.field(field).index()).toText());
    return out;
}

std::vector<std::string> texts(const ScriptedPrompter& p) {
    std::vector<std::string> out;
    for (const auto& r : p.shown) out.push_back(r.text);
    return out;
}

}  // namespace

// The bills go in as S009, S001, S003, so the expected order can come only from sorting.
// Department D1 leaves out S001, which belongs to D2, and an empty department lists all three.
TEST(EditorShow, ListsTheDepartmentsBillsOrderedByNumber) {
    struct Case {
        const char* dep;
        std::vector<std::string> bills;
    };
    for (const Case& c : {Case{"D1", {"S003", "S009"}}, Case{"", {"S001", "S003", "S009"}}}) {
        InitOptions o;
        o.pdDepid = c.dep;
        EditorFixture f(o);
        // The employee's own department would override the one from the options; null leaves c.dep
        // in force.
        f.sql().execute("update EMPLOYEE set PD_DEPID = null");
        addBill(f, "S009", "D1");
        addBill(f, "S001", "D2");
        addBill(f, "S003", "D1");
        f.open();
        EXPECT_TRUE(f.ed().shared.headerLoaded);
        EXPECT_EQ(column(f.ed().CDS_SaleMaster, "MASTERBILLID"), c.bills) << "department '" << c.dep << "'";
    }
}

// The numbers run from S1000 to S1599. Opening fetches the first 500, and going to the last row
// has to bring in the remaining 100 before it can stand on S1599.
TEST(EditorShow, BillListComesInPacketsOf500) {
    EditorFixture f;
    f.sql().startTransaction();
    for (int i = 0; i < 600; ++i)
        f.sql().execute("insert into SAL_MASTER (MASTERBILLID) values (:ID)", {{"ID", Value(std::string("S").append(std::to_string(1000 + i)))}});
    f.sql().commit();
    f.open();
    RecordSet& m = f.ed().CDS_SaleMaster;
    // Checked before anything moves the cursor or fetches, because either could load more rows.
    EXPECT_EQ(m.recordCount(), 500);
    EXPECT_FALSE(m.allFetched());
    m.last();
    EXPECT_EQ(m.field("MASTERBILLID").text(), "S1599");
}

// 0 lists every customer by CUST_ID, 1 only those of department D1 by CUST_ID, and 2 every
// customer by CHRCODE.
TEST(EditorShow, CustomerListFollowsCustShared) {
    struct Case {
        const char* custShared;
        std::vector<std::string> ids;
    };
    InitOptions o;
    o.pdDepid = "D1";
    EditorFixture f(o);
    f.sql().execute("update EMPLOYEE set PD_DEPID = null");
    // CHRCODE runs opposite to CUST_ID (C3 has A, C1 has C), so the two sort orders cannot be
    // mistaken for each other.
    f.sql().execute("insert into CUSTOMER (CUST_ID, CHRCODE, PD_DEPID) values ('C3', 'A', 'D1')");
    f.sql().execute("insert into CUSTOMER (CUST_ID, CHRCODE, PD_DEPID) values ('C1', 'C', 'D2')");
    f.sql().execute("insert into CUSTOMER (CUST_ID, CHRCODE, PD_DEPID) values ('C2', 'B', 'D1')");
    for (const Case& c : {Case{"0", {"C1", "C2", "C3"}}, Case{"1", {"C2", "C3"}}, Case{"2", {"C3", "C2", "C1"}}}) {
        rewritePacket(f.file("Quorvan.dat"), {{"CUST_SHARED", c.custShared}});
        f.open();
        EXPECT_EQ(column(f.ed().CDS_CUST, "CUST_ID"), c.ids) << "CUST_SHARED " << c.custShared;
    }
}

// The grid has 21 columns, so 0 to 20 are valid. 21, 99, -3 and a missing key all select 20, the
// last one.
TEST(EditorShow, StopEntryColumnSelectsStoredIndexOrTheLast) {
    EditorFixture f;
    struct Case {
        const char* stored;  // nullptr: no key
        int selected;
    };
    for (const Case& c : {Case{nullptr, 20}, Case{"5", 5}, Case{"0", 0}, Case{"21", 20}, Case{"99", 20}, Case{"-3", 20}}) {
        IniFile bill(f.file("Bill.ini"));
        // Removes the key left by the previous case; without this the nullptr case would not test
        // a missing key in a reused file.
        bill.eraseSection("FormMorvel");
        if (c.stored) bill.writeString("FormMorvel", "SUBGRID_INDEX", c.stored);
        bill.save();
        f.open();
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        const auto& box = f.ed().controls.at(ctl::SubGridIndex);
        EXPECT_EQ(box.items.size(), 21u);
        // The size check above does not end the test, and front() or back() on an empty list is
        // undefined.
        if (!box.items.empty()) {
            EXPECT_EQ(box.items.front(), "序");
            EXPECT_EQ(box.items.back(), "商品序號");
        }
        EXPECT_EQ(box.index, c.selected);
    }
}

// One digit for each grid column, 1 for visible. Input mode 1 hides positions 9 to 16, from
// B_PRICE to DISCOUNT. Positions 5 and 6 are hidden in both modes, since ITEMCOUNT_SHOW governs
// them.
TEST(EditorShow, InputModeShowsAndHidesThePriceColumns) {
    EditorFixture f;
    IniFile bill(f.file("Bill.ini"));
    bill.writeInteger("FormMorvel", "VIEW_MODE", 1);
    bill.save();
    f.open();
    Editor& e = f.ed();
    EXPECT_EQ(visibility(e.gridColumns), "111110011000000001111");
    // Back to the normal mode: the price before discount stays hidden.
    e.controls.at(ctl::ViewMode).index = 0;
    // Setting the index does not run the handler, so the test calls it as a change by the operator
    // would. The handler both redraws the columns and updates prefs.
    e.controls.onChange[ctl::ViewMode]();
    EXPECT_EQ(visibility(e.gridColumns), "111110011011111111111");
    EXPECT_EQ(e.prefs.VIEW_MODE, 0);
}

TEST(EditorShow, WithoutBrowseRightLoadsNothing) {
    InitOptions o;
    o.rights["S_BROWSE"] = 0;
    EditorFixture f(o);
    // With a bill present, an empty window cannot be put down to an empty table.
    addBill(f, "S001", "");
    f.create();
    bool denied = false;
    f.ed().onBrowseDenied = [&] { denied = true; };
    EXPECT_FALSE(f.ed().show());
    EXPECT_TRUE(denied);
    EXPECT_EQ(texts(f.prompter), std::vector<std::string>{"權限不足"});
    EXPECT_EQ(f.prompter.shown[0].kind, PromptKind::Message);
    // Not merely empty: neither set was opened.
    EXPECT_FALSE(f.ed().CDS_SaleMaster.active());
    EXPECT_FALSE(f.ed().CDS_SaleSub.active());
}

// The rows before and after this form's grant everything, and the last differs only in letter
// case. A match on the wrong row would therefore turn the expected 0 of S_DELETE or S_EDIT into 1.
// The stored 2 reads as 0, because only 1 allows.
TEST(EditorPermission, ReadsThisFormsRowOnlyAndOnlyOneAllows) {
    EditorFixture f;
    writePacket(f.file("Power.dat"), {"Form_name", "S_INSERT", "S_DELETE", "S_EDIT", "S_BROWSE"},
                {{"FormOther", "1", "1", "1", "1"}, {"FormMorvel", "1", "2", "0", "1"}, {"formmorvel", "1", "1", "1", "1"}},
                {"S_INSERT", "S_DELETE", "S_EDIT", "S_BROWSE"});
    f.create();
    Editor& e = f.ed();
    EXPECT_EQ(e.permission("S_INSERT"), 1);
    EXPECT_EQ(e.permission("S_DELETE"), 0);
    EXPECT_EQ(e.permission("S_EDIT"), 0);
    EXPECT_EQ(e.permission("S_AGREE"), 0) << "a right the file does not carry is denied";

    EXPECT_NO_THROW(e.requireRight("S_INSERT"));
    EXPECT_TRUE(f.prompter.shown.empty());
    // A refusal shows the message itself and then throws Abort, which run() swallows silently, so
    // the operator sees one message and not two.
    EXPECT_THROW(e.requireRight("S_EDIT"), Abort);
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].kind, PromptKind::Message);
    EXPECT_EQ(f.prompter.shown[0].text, "權限不足...!");
}

TEST(EditorPermission, NoRowForTheFormDeniesEverything) {
    EditorFixture f;
    // The file is readable and grants S_BROWSE, but to another form.
    writePacket(f.file("Power.dat"), {"Form_name", "S_BROWSE"}, {{"FormOther", "1"}}, {"S_BROWSE"});
    f.create();
    EXPECT_EQ(f.ed().permission("S_BROWSE"), 0);
    EXPECT_FALSE(f.ed().show());
}

// run() returns true only when the work finished. Both exceptions give false; they differ in that
// a runtime_error is shown with its own text.
TEST(EditorRun, AbortIsSilentAndOtherErrorsAreShownOnce) {
    EditorFixture f;
    f.open();
    Editor& e = f.ed();
    EXPECT_TRUE(e.run([] {}));
    EXPECT_FALSE(e.run([] { throw Abort{}; }));
    EXPECT_TRUE(f.prompter.shown.empty());
    EXPECT_FALSE(e.run([] { throw std::runtime_error("boom"); }));
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].kind, PromptKind::Error);
    EXPECT_EQ(f.prompter.shown[0].text, "boom");
}

TEST(EditorRun, ActionsByCaptionAndShortcut) {
    EditorFixture f;
    f.open();
    Editor& e = f.ed();
    int runs = 0;
    e.action(ActionId::CopyNote).run = [&] { ++runs; };
    e.action(ActionId::CopyNote).shortcut = "F3";
    e.action(ActionId::CopyNote).enabled = false;
    // press() returns true although the work did not run, so its result cannot be used to tell
    // whether anything happened.
    EXPECT_TRUE(e.press(ActionId::CopyNote));
    EXPECT_EQ(runs, 0) << "a disabled button cannot be clicked";
    EXPECT_TRUE(e.key("F3"));
    EXPECT_EQ(runs, 1) << "its shortcut still acts";
    EXPECT_FALSE(actionNamed("沒有")) << "no action has that caption";
    EXPECT_FALSE(e.key("Ctrl+F12"));
}

// ACC_LINK N leaves the box unticked, so the stored acc_check of true is overwritten with 0. The
// section Other shows that closing updates the file and does not replace it.
TEST(EditorClose, BrowsingAsksNothingAndWritesTheSixPreferences) {
    InitOptions o;
    o.settings["ACC_LINK"] = "N";
    EditorFixture f(o);
    IniFile before(f.file("Bill.ini"));
    before.writeString("Other", "keep", "me");
    before.writeBool("FormMorvel", "acc_check", true);
    before.save();
    f.open();
    Editor& e = f.ed();
    // Only the boxes are changed and no handler runs, so the values found afterwards must have
    // been read from the boxes at closing.
    e.controls.at(ctl::PidClass).index = 3;
    e.controls.at(ctl::SubGridIndex).index = 7;
    e.controls.at(ctl::ViewMode).index = 1;
    e.controls.at(ctl::TitleLock).checked = true;
    e.controls.at(ctl::PostInsert).checked = true;
    EXPECT_TRUE(e.close());
    EXPECT_TRUE(f.prompter.shown.empty());

    // Opened after close(), because the object above still holds what it read and wrote before.
    IniFile after(f.file("Bill.ini"));
    EXPECT_EQ(after.readString("FormMorvel", "PID_CLASS"), "3");
    EXPECT_EQ(after.readString("FormMorvel", "SUBGRID_INDEX"), "7");
    EXPECT_EQ(after.readString("FormMorvel", "VIEW_MODE"), "1");
    EXPECT_EQ(after.readString("FormMorvel", "acc_check"), "0") << "written even when the link is off";
    EXPECT_EQ(after.readString("FormMorvel", "title_check"), "1");
    EXPECT_EQ(after.readString("FormMorvel", "post_insert"), "1");
    EXPECT_EQ(after.readString("Other", "keep"), "me");
}

// Answering No has to leave everything as it was: the set in edit state, the typed note, and no
// preferences written.
TEST(EditorClose, UnsavedBillAsksOnceAndNoKeepsIt) {
    EditorFixture f;
    addBill(f, "S001", "");
    f.open();
    Editor& e = f.ed();
    e.CDS_SaleMaster.edit();
    e.CDS_SaleMaster.field("NOTE").setText("pending");
    // Removed so that its existence afterwards shows whether close() got as far as writing the
    // preferences.
    std::filesystem::remove(f.file("Bill.ini"));

    EXPECT_FALSE(e.close());  // nothing queued: No
    ASSERT_EQ(f.prompter.shown.size(), 1u);
    EXPECT_EQ(f.prompter.shown[0].kind, PromptKind::Question);
    EXPECT_EQ(f.prompter.shown[0].text, "單據位存檔是否離開. now?");
    EXPECT_EQ(e.CDS_SaleMaster.state(), DataSetState::Edit);
    EXPECT_EQ(e.CDS_SaleMaster.field("NOTE").text(), "pending");
    EXPECT_FALSE(std::filesystem::exists(f.file("Bill.ini")));

    f.prompter.queue("Yes");
    EXPECT_TRUE(e.close());
    // Two in all, one for each close(): the second attempt asks again and asks only once.
    EXPECT_EQ(f.prompter.shown.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(f.file("Bill.ini")));
    // Asked of the database and not of the data set, which could still hold the typed text.
    EXPECT_EQ(f.sql().query("select count(*) from SAL_MASTER where NOTE = 'pending'")->value(0).toInteger(), 0)
        << "the pending bill is not saved";
}

TEST(EditorFollowUp, ListHoldsTheDistinctMatters) {
    EditorFixture f;
    f.open();
    f.sql().execute("insert into CUST_SRVINFO (SOURCE_ID, SOURCE_FLAG, NEXT_PROCE) values ('A', 'G', '回電')");
    f.sql().execute("insert into CUST_SRVINFO (SOURCE_ID, SOURCE_FLAG, NEXT_PROCE) values ('B', 'G', '回電')");
    f.sql().execute("insert into CUST_SRVINFO (SOURCE_ID, SOURCE_FLAG, NEXT_PROCE) values ('C', 'G', '送樣')");
    // The rows were added after opening, so the list has to be read again to see them.
    f.ed().refreshFollowUpList();
    auto items = f.ed().controls.at(ctl::FollowUpList).items;
    // Sorted here because the test promises only which matters are listed, not their order. 回電
    // occurs in two rows and must appear once.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"回電", "送樣"}));
}
