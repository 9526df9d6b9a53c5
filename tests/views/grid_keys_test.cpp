// The line grid's keys without the grid: Enter and Tab over visible columns, the stop-entry wrap, new,
// deleted and cancelled lines, the F4 picker's lines, the package columns' lock and the title sort.
#include <gtest/gtest.h>

#include <sstream>

#include "assembly/Script.h"
#include "entry/ControlNames.h"
#include "entry/WindowScript.h"
#include "support/EditorFixture.h"
#include "support/RowNames.h"
#include "views/GridKeys.h"
#include "views/messages.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// Drives the line grid through the editor's own key and action entry points, then reads back the
// sale lines and the grid's current column. Set-up leaves a new demo bill in edit mode with
// customer C001 and no lines, so a test first types what it needs and then sends the key under
// test. Replies of the picker windows are queued before the key that opens them, because the
// window runs inside that key call. The parameterized classes reuse this set-up with one row of a
// case table per run. Two tests at the end of their groups stand apart with fixtures of their own:
// the script run and the column table.
class GridKeys : public ::testing::Test {
protected:
    void SetUp() override {
        fx.open();
        windows.attach(fx.prompter);
        // A fatal assertion here keeps the test body from running, so the tests can rely on an
        // editable bill.
        ASSERT_TRUE(ed().key("F5"));
        ASSERT_TRUE(ed().CDS_SaleMaster.isEditing());
        ed().run([&] { ed().CDS_SaleMaster.field("CUST_ID").setText("C001"); });
        fx.prompter.take();
    }
    Editor& ed() { return fx.ed(); }
    RecordSet& lines() { return ed().CDS_SaleSub; }
    views::GridState& grid() { return views::gridState(ed()); }
    /// A typed line: code and quantity, still open (a line open before is stored first).
    void typeLine(const char* code, double qty) {
        // The assertion returns from this helper only. A test calling it goes on after a failure,
        // and its later counts then fail as well.
        ASSERT_TRUE(ed().run([&] {
            lines().append();
            lines().field("TEMPPRODID").setText(code);
            lines().field("V_QTY").setNumber(qty);
        }));
    }
    // The stop is kept as a grid column number, the same numbering that columnOf and the grid's
    // current column use.
    void setStop(int column) { ed().controls.at(ctl::SubGridIndex).index = column; }
    // Queues the reply for the next picker window, one key per code in the order given. The reply
    // counts as a multiple choice only from two codes on.
    void choose(std::vector<std::string> codes) {
        WindowChoice c;
        c.kind = WindowChoice::Kind::Rows;
        c.several = codes.size() > 1;
        for (const auto& code : codes) c.keys.push_back({{"", Value(code)}});
        windows.queueChoice(c);
    }

    EditorFixture fx{[] {
        InitOptions o;
        o.demo = true;
        return o;
    }()};
    // Declared after the editor fixture, so it is destroyed first, while the prompter it is
    // attached to still exists.
    WindowScript windows;
};

TEST_F(GridKeys, EnterStepsThroughEveryVisibleColumnReadOnlyOnesIncluded) {
    typeLine("D0001", 2);
    grid().column = gridcol::TEMPPRODID;
    std::vector<std::string> walked;
    for (int i = 0; i < 4; ++i) {
        ed().key("Enter");
        walked.push_back(ed().gridColumns[static_cast<size_t>(grid().column)].field);
    }
    // Box and item columns are hidden by the demo settings; 名稱 is read-only and still a stop.
    std::vector<std::string> expected;
    // The expected stops are worked out from the visible flags, so the test follows whatever the
    // demo settings hide. It needs at least four visible columns to the right of the code, as the
    // loop ends only when four are found.
    for (int c = gridcol::TEMPPRODID + 1; expected.size() < 4; ++c)
        if (ed().gridColumns[static_cast<size_t>(c)].visible) expected.push_back(ed().gridColumns[static_cast<size_t>(c)].field);
    EXPECT_EQ(walked, expected);
    // Pins one name by hand, so that the walk is not judged by the computed list alone.
    EXPECT_EQ(walked[0], "V_NAME");
    EXPECT_EQ(lines().recordCount(), 1);
}

struct WrapCase {
    const char* name;
    const char* stopField;   // nullptr: the last column
    const char* fromField;
    // True: Enter stores the line and opens a new one in the code column. False: Enter moves to
    // the next visible column of the same line.
    bool wraps;
};

class GridWrap : public GridKeys, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(GridWrap, EnterInOrPastTheStopColumnGoesToTheNextLinesCode) {
    const WrapCase& c = GetParam();
    // Without a stop field the stop is the last column's number, the column count less one, hidden
    // columns included.
    setStop(c.stopField ? columnOf(ed(), c.stopField) : static_cast<int>(ed().gridColumns.size()) - 1);
    typeLine("D0001", 2);
    grid().column = columnOf(ed(), c.fromField);
    ed().key("Enter");
    if (c.wraps) {
        EXPECT_EQ(grid().column, gridcol::TEMPPRODID);
        EXPECT_EQ(lines().recordCount(), 2);  // the typed line was stored, a new one is open below
        EXPECT_EQ(lines().state(), DataSetState::Insert);
        EXPECT_EQ(lines().recNo(), 2);
    } else {
        // The target is the next visible column, not simply the next number, since hidden columns
        // lie between the visible ones.
        EXPECT_EQ(grid().column, views::nextVisibleColumn(ed().gridColumns, columnOf(ed(), c.fromField)));
        EXPECT_EQ(lines().recordCount(), 1);
    }
}

// B_PRICE appears twice with only the stop changed: it moves on when the stop is the last column
// and wraps when the stop is V_QTY. With the stop at V_QTY, the code lies before it and moves on,
// while V_QTY itself and the columns after it wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridWrap,
    ::testing::Values(WrapCase{"stopAtLastColumnNeverWrapsInPrice", nullptr, "B_PRICE", false},
                      WrapCase{"stopAtQuantityEnterInCodeMovesOn", "V_QTY", "TEMPPRODID", false},
                      WrapCase{"stopAtQuantityEnterInQuantityWraps", "V_QTY", "V_QTY", true},
                      WrapCase{"stopAtQuantityEnterInPriceWraps", "V_QTY", "B_PRICE", true},
                      WrapCase{"stopAtQuantityEnterInUnitWraps", "V_QTY", "V_UNIT", true},
                      WrapCase{"stopAtCodeEnterInCodeWraps", "TEMPPRODID", "TEMPPRODID", true},
                      WrapCase{"lastColumnWrapsWhateverTheStop", nullptr, "PD_SERIAL_NO", true}),
    test::ByName());

TEST_F(GridKeys, EveryNewBillStartsInTheCodeColumn) {
    typeLine("D0001", 2);
    // The column is moved off the code before each of the two keys. Otherwise the second check
    // would pass on the value left by the first.
    grid().column = columnOf(ed(), "B_PRICE");
    ASSERT_TRUE(ed().key("F9"));
    ASSERT_FALSE(ed().CDS_SaleMaster.isEditing());
    EXPECT_EQ(grid().column, gridcol::TEMPPRODID) << "a cancelled bill leaves the code column current";
    grid().column = columnOf(ed(), "V_NAME");
    ASSERT_TRUE(ed().key("F5"));
    EXPECT_EQ(grid().column, gridcol::TEMPPRODID) << "a new bill starts in the code column";
}

TEST_F(GridKeys, F12GoesToTheCodeOfTheLineBeingEntered) {
    // No line yet: the first one is made.
    ed().key("F12");
    EXPECT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    EXPECT_EQ(grid().column, gridcol::TEMPPRODID);
    // Its code still empty: F12 stays on it.
    grid().column = columnOf(ed(), "V_QTY");
    ed().key("F12");
    EXPECT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(grid().column, gridcol::TEMPPRODID);
    // With a code the line is stored and a new one starts below, also from an earlier line.
    ed().run([&] { lines().field("TEMPPRODID").setText("D0001"); });
    // Appending this line stores the D0001 line that was still open, so two lines exist before the
    // next F12.
    typeLine("F0001", 1);
    ed().run([&] { lines().post(); lines().first(); });
    ed().key("F12");
    EXPECT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(lines().recNo(), 3);
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    EXPECT_TRUE(lines().field("TEMPPRODID").text().empty());
    // Only while a bill is entered.
    ed().key("F9");
    // Counted after F9, because cancelling the bill may itself change the number of lines. Only
    // what F12 adds matters here.
    const int count = lines().recordCount();
    ed().key("F12");
    EXPECT_EQ(lines().recordCount(), count);
    EXPECT_FALSE(lines().isEditing());
}

struct ArrivalCase {
    const char* name;
    bool browsing;         // the bill is only shown (F9 first)
    bool withLine;         // the bill has a stored line already
    const char* column;    // the grid's column before the cursor arrives
    // Compared with the count taken just before the arrival, so stored lines do not enter into it.
    int added;             // lines the arrival adds
    const char* arrivesIn;
};

class GridArrival : public GridKeys, public ::testing::WithParamInterface<ArrivalCase> {};

// The cursor arriving in the grid, as a click into it does in the window and in a script: what the
// view runs as the grid takes the focus.
TEST_P(GridArrival, FirstLineOnAnEmptyBillAndTheCodeCellFromTheFirstColumns) {
    const ArrivalCase& c = GetParam();
    if (c.withLine) {
        typeLine("D0001", 1);
        // The line is stored first, so that the arrival finds a bill with a finished line and not
        // one still being entered.
        ASSERT_TRUE(ed().run([&] { lines().post(); }));
    }
    if (c.browsing) ASSERT_TRUE(ed().key("F9"));
    grid().column = columnOf(ed(), c.column);
    const int before = lines().recordCount();
    int closed = 0;
    grid().closeSourceList = [&] { ++closed; };
    // Runs the grid's registered handler directly. The lookup throws if no handler is registered
    // under that name, so a lost registration fails the test.
    ASSERT_TRUE(ed().run(ed().controls.onChange.at(ctl::LineGrid)));
    EXPECT_EQ(lines().recordCount(), before + c.added);
    EXPECT_EQ(ed().gridColumns[static_cast<size_t>(grid().column)].field, c.arrivesIn);
    EXPECT_EQ(closed, 1) << "the source-document list closes";
    // Only an empty bill being entered gets a line from the arrival, so only there must a new line
    // be open.
    if (!c.withLine && !c.browsing) EXPECT_EQ(lines().state(), DataSetState::Insert);
    // Arriving again adds nothing.
    ASSERT_TRUE(ed().run(ed().controls.onChange.at(ctl::LineGrid)));
    EXPECT_EQ(lines().recordCount(), before + c.added);
}

// The line-number column RECID leads to the code, while V_QTY keeps its place. The browsed bill
// separates the two effects: its column still moves to the code, but no line is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridArrival,
    ::testing::Values(ArrivalCase{"emptyBillGetsItsFirstLine", false, false, "RECID", 1, "TEMPPRODID"},
                      ArrivalCase{"lineNumberColumnGoesToTheCode", false, true, "RECID", 0, "TEMPPRODID"},
                      ArrivalCase{"laterColumnStays", false, true, "V_QTY", 0, "V_QTY"},
                      ArrivalCase{"browsedBillGetsNoLine", true, false, "RECID", 0, "TEMPPRODID"},
                      ArrivalCase{"billWithALineGetsNoOther", false, true, "TEMPPRODID", 0, "TEMPPRODID"}),
    test::ByName());

TEST(GridArrivalScript, AClickIntoTheGridOfANewBillStartsItsFirstLineInTheCode) {
    EditorFixture fx{[] {
        InitOptions o;
        o.demo = true;
        return o;
    }()};
    std::ostringstream out;
    script::connectOutput(fx.prompter, fx.launcher, out);
    fx.open();
    script::Runner run(fx.ed(), fx.prompter, fx.clock, out);
    run.run(R"({"key":"F5"})");
    run.run(R"({"type":"Cmb_Cust","value":"C001"})");
    run.run(R"({"click":"bsSkinDBGrid1"})");
    // Drops the output of the three steps before, so that the comparison sees the focus reply
    // alone.
    out.str("");
    run.run(R"({"focus":true})");
    EXPECT_EQ(out.str(), "{\"focus\":\"bsSkinDBGrid1\",\"column\":\"TEMPPRODID\"}\n");
    EXPECT_EQ(fx.ed().CDS_SaleSub.recordCount(), 1);
    EXPECT_EQ(fx.ed().CDS_SaleSub.state(), DataSetState::Insert);
}

TEST_F(GridKeys, UpFromAnUntouchedNewLineGoesToTheLineAboveIt) {
    typeLine("D0001", 1);
    typeLine("D0002", 2);
    typeLine("D0003", 3);
    // Below the last line: the new line goes and the last one is current.
    ed().key("Down");
    ASSERT_EQ(lines().state(), DataSetState::Insert);
    // The untouched fourth line is dropped on leaving. That puts the count back to 3 with D0003
    // current, not D0002 as a plain step up from D0003 would give.
    ed().key("Up");
    EXPECT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(lines().field("PROD_ID").text(), "D0003");
    // Inserted between two lines: the one above it.
    ed().key("Up");
    // The Up before this moved from D0003 to D0002, and Insert opens the new line above D0002.
    // Leaving it upwards must therefore land on D0001, with the count again 3.
    ed().key("Insert");
    ASSERT_EQ(lines().state(), DataSetState::Insert);
    ed().key("Up");
    EXPECT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(lines().field("PROD_ID").text(), "D0001");
}

TEST_F(GridKeys, DownAppendsBelowTheLastLineButNotBelowAnUntouchedNewOne) {
    typeLine("D0001", 2);
    ed().key("Down");
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    // Nothing was typed in the open line, so a second Down must not stack another empty one under
    // it.
    ed().key("Down");
    EXPECT_EQ(lines().recordCount(), 2);  // still the one empty new line
    ed().key("Up");
    EXPECT_EQ(lines().recordCount(), 1);  // leaving it drops it
    EXPECT_EQ(lines().field("TEMPPRODID").text(), "D0001");
}

TEST_F(GridKeys, InsertDeleteAndCancelPassTheirQuestions) {
    typeLine("D0001", 2);
    typeLine("H0001", 1);
    ed().run([&] { lines().post(); });
    ASSERT_EQ(lines().recordCount(), 2);

    // The answer is queued ahead of the key, since the question is asked while the key is being
    // handled. The key and the delete action ask with different texts, so each is checked for its
    // own.
    fx.prompter.queue("No");
    ed().key("Ctrl+Delete");
    EXPECT_TRUE(fx.prompter.sawText(views::msg::DeleteRecordQuestion));
    EXPECT_EQ(lines().recordCount(), 2);

    fx.prompter.queue("Yes");
    ed().press(ActionId::DeleteLine);
    EXPECT_TRUE(fx.prompter.sawText(views::msg::DeleteLineQuestion));
    EXPECT_EQ(lines().recordCount(), 1);

    ed().key("Insert");
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    EXPECT_EQ(lines().recordCount(), 2);
    ed().key("Escape");
    EXPECT_EQ(lines().recordCount(), 1);

    // Changes the stored line from 2 to 9 without posting, so that cancelling has an old value to
    // bring back.
    ed().run([&] { lines().edit(); lines().field("V_QTY").setNumber(9); });
    ed().press(ActionId::CancelLine);
    // The 2 also tells which line was deleted: it is D0001's quantity, while H0001 was typed with
    // 1.
    EXPECT_EQ(lines().field("V_QTY").number(), 2);
}

TEST_F(GridKeys, LinesAreRefusedWhileTheBillIsOnlyBrowsed) {
    fx.prompter.queue("Yes");
    ed().key("F9");
    ASSERT_FALSE(ed().CDS_SaleMaster.isEditing());
    // The line set may be closed once the bill is cancelled. Its records are counted only while it
    // is active, and a closed set counts as 0.
    const int before = lines().active() ? lines().recordCount() : 0;
    ed().key("Insert");
    EXPECT_FALSE(lines().isEditing());
    EXPECT_EQ(lines().active() ? lines().recordCount() : 0, before);
}

TEST_F(GridKeys, PickedCodesReplaceTheEmptyNewLineAndTheLastStaysOpen) {
    typeLine("D0001", 2);
    ed().key("Down");  // an empty new line
    ASSERT_EQ(lines().recordCount(), 2);
    choose({"F0001", "H0001"});
    grid().column = gridcol::TEMPPRODID;
    ed().key("F4");
    // One typed line and two picked codes make 3. A result of 4 would mean the empty line had been
    // kept beside them.
    ASSERT_EQ(lines().recordCount(), 3);
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    EXPECT_EQ(lines().field("TEMPPRODID").text(), "H0001");
    EXPECT_EQ(lines().field("PROD_ID").text(), "H0001");
    lines().setRecNo(2);
    EXPECT_EQ(lines().field("PROD_ID").text(), "F0001");
}

TEST_F(GridKeys, PickerWithNothingCollectedChangesTheCurrentLine) {
    typeLine("D0001", 2);
    ed().run([&] { lines().post(); });
    // The search lands on H0001 and the window is accepted without any collected rows, so the row
    // found counts as the choice. It replaces D0001 in the stored line instead of adding a second
    // one.
    windows.queueSearch({"PROD_ID", 0, "H0001", {}});
    windows.queueChoice({WindowChoice::Kind::Accept, {}, false});
    grid().column = gridcol::TEMPPRODID;
    ed().key("F4");
    EXPECT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(lines().field("PROD_ID").text(), "H0001");
}

TEST_F(GridKeys, PackColumnsLockWhenThePackCountIsNotOne) {
    typeLine("D0001", 2);
    ed().run([&] { lines().field("PACK_QTY").setNumber(1); });
    EXPECT_FALSE(views::packColumnsLocked(ed()));
    ed().run([&] { lines().field("PACK_QTY").setNumber(12); });
    EXPECT_TRUE(views::packColumnsLocked(ed()));
    // The pack-size pick does nothing on such a line.
    const auto before = fx.prompter.shown.size();
    // A pick that went ahead would have to show something, so an unchanged number of shown prompts
    // proves that it returned early.
    views::packSizePick(ed());
    EXPECT_EQ(fx.prompter.shown.size(), before);
}

TEST_F(GridKeys, TitleClickSortsUnlessTitleLockAndRecIdSortsByEntryTime) {
    typeLine("H0001", 1);
    typeLine("D0001", 5);
    ed().run([&] { lines().post(); });
    EXPECT_TRUE(views::sortByTitle(ed(), columnOf(ed(), "TEMPPRODID")));
    EXPECT_EQ(lines().indexFieldNames(), "TEMPPRODID");
    // D0001 was typed second but sorts before H0001, so finding it first shows that the rows were
    // really reordered.
    lines().first();
    EXPECT_EQ(lines().field("TEMPPRODID").text(), "D0001");
    EXPECT_TRUE(views::sortByTitle(ed(), gridcol::RECID));
    EXPECT_EQ(lines().indexFieldNames(), "KEYINTIME");
    // With the lock on, the call returns false and the earlier KEYINTIME order stays, instead of
    // falling back to no order.
    ed().controls.at(ctl::TitleLock).checked = true;
    EXPECT_FALSE(views::sortByTitle(ed(), columnOf(ed(), "V_QTY")));
    EXPECT_EQ(lines().indexFieldNames(), "KEYINTIME");
}

TEST(GridColumns, ReadOnlyColumnsWidthsAndButtonsFollowTheGridTable) {
    EditorFixture fx;
    fx.open();
    struct Expect {
        const char* field;
        int width;
        bool readOnly;
        bool button;
    };
    const Expect table[] = {{"RECID", 24, true, false},    {"TEMPPRODID", 112, false, true},
                            {"V_NAME", 191, true, true},   {"BOX_PACKQTY", 45, false, true},
                            {"V_QTY", 59, false, false},   {"V_UNIT", 37, true, true},
                            {"V_PRICE", 47, true, false},  {"AMT", 0, true, false},
                            {"DISCOUNT", 46, true, false}, {"B_PRICE", 58, false, false}};
    for (const auto& e : table) {
        SCOPED_TRACE(e.field);
        const int c = columnOf(fx.ed(), e.field);
        // A missing column is reported and skipped, so the remaining rows are still checked and
        // the negative number never becomes an index.
        if (c < 0) {
            ADD_FAILURE() << "no column";
            continue;
        }
        const GridColumn& col = fx.ed().gridColumns[static_cast<size_t>(c)];
        EXPECT_EQ(col.width, e.width);
        EXPECT_EQ(col.readOnly, e.readOnly);
        EXPECT_EQ(col.editButton, e.button);
    }
    // The position is pinned as well, counted from 0. Inserting or removing a column before this
    // one changes it and fails here.
    EXPECT_EQ(columnOf(fx.ed(), "PD_SERIAL_NO"), 20);
}

}  // namespace
