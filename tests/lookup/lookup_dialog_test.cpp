/*
 * Drives the lookup dialog as an operator would and checks the rows it shows, the values it
 * returns and what it remembers. A typical test queues searches and a closing answer, then calls
 * Execute, which plays them in order. A search that succeeds puts a separate result set behind
 * rows(); as long as rows() equals base(), the opening rows are still shown. Two things outlive a
 * dialog and are followed over several openings: LastSearchSQL in the editor's lookup state, and
 * the sections of Search.ini.
 */
#include "LookupFixture.h"
#include "lookup/names.h"
#include "platform/files/Ini.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;
using lookup::LookupDialog;
namespace lctl = lookup::ctl;

// ---- Match modes: one row per case, each named for what it shows.

struct ModeCase {
    const char* name;
    const char* column;
    // On a text column 0 is exact, 1 prefix and 2 contains. On a numeric column the same modes
    // mean equal, at least and at most.
    int mode;
    const char* text;
    std::vector<std::string> found;  // empty: nothing found, the opening rows stay
};

class LookupModes : public LookupTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LookupModes, FindsTheRowsOfTheCondition) {
    const ModeCase& c = GetParam();
    LookupDialog dlg(ed(), customers());
    search(c.column, c.mode, c.text);
    accept();
    ASSERT_TRUE(dlg.Execute());
    if (c.found.empty()) {
        EXPECT_TRUE(saw(lookup::msg::NothingFound));
        // The addresses are compared, not the contents: a search that finds nothing must not swap
        // in an empty result set.
        EXPECT_EQ(dlg.rows(), &dlg.base());
        EXPECT_EQ(column(*dlg.rows(), "CUST_ID").size(), 5u);
        EXPECT_EQ(dlg.ValueOf("cust_id").toText(), "C001") << "accepting returns a row shown before";
        return;
    }
    EXPECT_FALSE(saw(lookup::msg::NothingFound));
    EXPECT_NE(dlg.rows(), &dlg.base());
    auto got = column(*dlg.rows(), "CUST_ID");
    // Sorted so that the comparison depends on which rows were found and not on their order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.found);
    EXPECT_EQ(dlg.rows()->field("CUST_NAME").caption, "客戶名稱") << "result columns carry the base captions";
}

// Even the exact mode honours wildcards: "%行" finds both names ending in that character. "大同_" as
// a prefix needs at least one character after the first two, which C001 and D001 both have. For
// numbers, "40" in mode 1 finds 40 and 50, and "20" in mode 2 finds 10 and 20.
INSTANTIATE_TEST_SUITE_P(
    Lookup, LookupModes,
    ::testing::Values(
        ModeCase{"ExactText", "CUST_NAME", 0, "大同商行", {"C001"}},
        ModeCase{"ExactTextIsWhole", "CUST_NAME", 0, "大同", {}},
        ModeCase{"PrefixText", "CUST_NAME", 1, "大", {"C001", "C002", "D001"}},
        ModeCase{"PrefixEmptyListsAllNotNull", "CUST_NAME", 1, "", {"C001", "C002", "C003", "D001", "D002"}},
        ModeCase{"ContainsText", "CUST_NAME", 2, "同", {"C001", "D001"}},
        ModeCase{"UnderscoreIsAWildcard", "CUST_NAME", 1, "大同_", {"C001", "D001"}},
        ModeCase{"PercentIsAWildcard", "CUST_NAME", 0, "%行", {"C001", "D002"}},
        ModeCase{"NumberExact", "CASH_DISCOUNT", 0, "20", {"C002"}},
        ModeCase{"NumberPrefixIsAtLeast", "CASH_DISCOUNT", 1, "40", {"D001", "D002"}},
        ModeCase{"NumberContainsIsAtMost", "CASH_DISCOUNT", 2, "20", {"C001", "C002"}},
        ModeCase{"ColumnByCaseInsensitiveName", "cust_id", 1, "D", {"D001", "D002"}}),
    test::ByName());

// ---- The search itself.

TEST_F(LookupTest, SearchWithoutAColumnSaysSoAndShowsTheOpeningRows) {
    LookupDialog dlg(ed(), customers());
    // An unknown column name leaves no column chosen, so the search is refused with a message and
    // the dialog can still be accepted.
    search("NO_SUCH_COLUMN", 1, "C");
    accept();
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(saw(lookup::msg::NoColumn));
    EXPECT_EQ(dlg.rows(), &dlg.base());
}

TEST_F(LookupTest, SearchTextAndTailAreBoundNeverPasted) {
    auto lookupSpec = customers();
    // The tail continues the WHERE clause with its own condition and brings its own parameter,
    // which has to be bound next to the search text.
    lookupSpec.SqlTail = {"AND CUST_ID <> :SKIP ORDER BY CUST_ID", {{"SKIP", "C002"}}};
    LookupDialog dlg(ed(), lookupSpec);
    // Pasted into the statement, this text would end the string and match every row. Bound, it is
    // just a name nobody has, and the next search works normally.
    search("CUST_NAME", 2, "' OR 1 = 1 --");
    search("CUST_NAME", 1, "大");
    accept();
    ASSERT_TRUE(dlg.Execute());
    // The prefix matches C001, C002 and D001; the tail takes C002 out.
    EXPECT_EQ(column(*dlg.rows(), "CUST_ID"), (std::vector<std::string>{"C001", "D001"}));
    const auto& last = lookup::state(ed()).LastSearchSQL;
    EXPECT_EQ(last.sql.find("大"), std::string::npos);
    ASSERT_FALSE(last.params.empty());
    // The wildcard is part of the bound value, and the search text comes before the parameters of
    // the tail.
    EXPECT_EQ(last.params.front().second.toText(), "大%");
}

TEST_F(LookupTest, LastSearchSqlIsSetOnAcceptOnlyAndEmptyWithoutASearch) {
    // A reference to the live state, so it shows the effect of each dialog below without being
    // read again.
    auto& last = lookup::state(ed()).LastSearchSQL;
    {
        LookupDialog dlg(ed(), customers());
        search("CUST_NAME", 1, "大");
        accept();
        ASSERT_TRUE(dlg.Execute());
        EXPECT_NE(last.sql.find("FROM CUSTOMER WHERE CUST_NAME LIKE"), std::string::npos) << last.sql;
    }
    // A copy, since comparing the reference with itself after the cancel would prove nothing.
    const auto kept = last.sql;
    {
        LookupDialog dlg(ed(), customers());
        search("CUST_NAME", 1, "新");
        cancel();
        EXPECT_FALSE(dlg.Execute());
        EXPECT_EQ(last.sql, kept) << "a cancel leaves it";
    }
    {
        LookupDialog dlg(ed(), customers());
        // Picks a row from the opening rows and closes the dialog with no search run.
        choose("C003");
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(dlg.ValueOf("CUST_NAME").toText(), "新興百貨");
        EXPECT_TRUE(last.empty()) << "accepting without a search empties it";
    }
}

// ---- The typed query.

TEST_F(LookupTest, TypedSelectRunsAsTypedButIsNotRemembered) {
    LookupDialog dlg(ed(), customers());
    // The fourth field is the typed query. It runs in place of the column search, so the empty
    // text beside it is not used.
    windows.queueSearch({"CUST_ID", 0, "", "SELECT CUST_ID, CUST_NAME FROM CUSTOMER WHERE CUST_ID IN ('C002', 'C003')"});
    accept();
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(column(*dlg.rows(), "CUST_ID"), (std::vector<std::string>{"C002", "C003"}));
    // The captions are matched by column name, so even a result of a typed query gets them.
    EXPECT_EQ(dlg.rows()->field("CUST_NAME").caption, "客戶名稱");
    EXPECT_TRUE(lookup::state(ed()).LastSearchSQL.empty());
}

TEST_F(LookupTest, TypedQueryInLowerCaseIsNotTakenAsAQuery) {
    LookupDialog dlg(ed(), customers());
    windows.queueSearch({"CUST_ID", 1, "D", "select CUST_ID from CUSTOMER"});
    // The column search runs instead: prefix "D" finds two rows, where the typed query would have
    // listed all five.
    accept();
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(column(*dlg.rows(), "CUST_ID"), (std::vector<std::string>{"D001", "D002"}));
}

// A typed query given alone is typed into the query box and searched with the column choice as it
// stands: the remembered column runs it, no column chosen refuses it as every search is refused.
TEST_F(LookupTest, TypedQueryAloneKeepsTheDialogsColumnChoice) {
    const char* query = "SELECT CUST_ID FROM CUSTOMER WHERE CUST_ID STARTING WITH 'C'";
    {
        IniFile ini(fx.file("Search.ini"));
        // Combo is the position in the spec's column list, so 1 is CUST_NAME; Radio 0 is the exact
        // mode. The file must be saved before the dialog is created to have an effect.
        ini.writeInteger("CUSTOMER", "Combo", 1);
        ini.writeInteger("CUSTOMER", "Radio", 0);
        ini.save();
        LookupDialog dlg(ed(), customers());
        // With no column named, the mode 2 given here is ignored too, and both choices stay as the
        // file set them.
        windows.queueSearch({"", 2, "", query});
        commands({{"read", lctl::Column, ""}, {"read", lctl::Mode, ""}});
        accept();
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(column(*dlg.rows(), "CUST_ID"), (std::vector<std::string>{"C001", "C002", "C003"}));
        // The first line reports the window itself; the two reads follow in the order they were
        // queued.
        ASSERT_EQ(output.size(), 3u);
        EXPECT_NE(output[1].find("\"text\":\"客戶名稱\""), std::string::npos) << output[1];
        EXPECT_NE(output[2].find("\"index\":0"), std::string::npos) << "the mode stays exact: " << output[2];
    }
    {
        IniFile ini(fx.file("Search.ini"));
        // -1 means that no column is chosen, and the same query is now refused although it does
        // not use the column.
        ini.writeInteger("CUSTOMER", "Combo", -1);
        ini.save();
        LookupDialog dlg(ed(), customers());
        windows.queueSearch({"", 2, "", query});
        accept();
        ASSERT_TRUE(dlg.Execute());
        EXPECT_TRUE(saw(lookup::msg::NoColumn));
        EXPECT_EQ(dlg.rows(), &dlg.base());
    }
}

struct TypedCase {
    const char* name;
    const char* sql;
    // Tells the two refusals apart: the program's own OnlySelect message, or an error prompt
    // carrying the server's answer.
    bool refusedAsNoSelect;  // else the server refuses it
};

class TypedQueryRefused : public LookupTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedQueryRefused, ChangesNothingAndKeepsTheRows) {
    // A procedure that can be selected from and yet updates rows, so the wording of the statement
    // alone does not show that it writes.
    fx.sql().execute(
        "CREATE OR ALTER PROCEDURE P_RENAME RETURNS (N INTEGER) AS BEGIN "
        "UPDATE CUSTOMER SET CUST_NAME = 'x'; N = ROW_COUNT; SUSPEND; END");
    LookupDialog dlg(ed(), customers());
    // Run first so that there is a result of three rows to keep. The refused query must leave
    // these, not fall back to the five opening rows.
    search("CUST_NAME", 1, "大");
    windows.queueSearch({"CUST_ID", 0, "", GetParam().sql});
    accept();
    ASSERT_TRUE(dlg.Execute());
    // The refusal is the last prompt shown, hence back() below.
    auto shown = fx.prompter.take();
    ASSERT_FALSE(shown.empty());
    if (GetParam().refusedAsNoSelect) EXPECT_EQ(shown.back().text, lookup::msg::OnlySelect);
    else EXPECT_EQ(shown.back().kind, PromptKind::Error) << shown.back().text;
    EXPECT_EQ(column(*dlg.rows(), "CUST_ID"), (std::vector<std::string>{"C001", "C002", "D001"}));
    // A rename that got through would show in this count, a delete in the next one.
    auto names = fx.sql().query("SELECT COUNT(*) FROM CUSTOMER WHERE CUST_NAME = 'x'");
    EXPECT_EQ(names->value(0).toInteger(), 0);
    EXPECT_EQ(fx.sql().query("SELECT COUNT(*) FROM CUSTOMER")->value(0).toInteger(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, TypedQueryRefused,
    ::testing::Values(
        TypedCase{"SelectForUpdate", "SELECT CUST_ID FROM CUSTOMER FOR UPDATE", true},
        TypedCase{"SelectWithLock", "SELECT CUST_ID FROM CUSTOMER WITH LOCK", false},
        TypedCase{"SelectFromAWritingProcedure", "SELECT N FROM P_RENAME", false},
        TypedCase{"TwoStatements", "SELECT CUST_ID FROM CUSTOMER; DELETE FROM CUSTOMER", false}),
    test::ByName());

// Calls the read connection directly, without a dialog. NotASelectError is the one type caught, so
// an error of another kind, such as one raised by the server, fails the test.
TEST_F(LookupTest, SelectOnlyRefusesEveryOtherStatementBeforeRunningIt) {
    const std::vector<std::string> statements = {
        "UPDATE CUSTOMER SET CUST_NAME = 'x'", "DELETE FROM CUSTOMER",
        "EXECUTE BLOCK AS BEGIN DELETE FROM CUSTOMER; END", "INSERT INTO CUSTOMER (CUST_ID) VALUES ('Z')"};
    for (const auto& sql : statements) {
        try {
            ed().read().selectOnly(sql);
            ADD_FAILURE() << "ran: " << sql;
        } catch (const db::NotASelectError&) {
        }
    }
    // An update or delete that ran would bring the count below 5.
    EXPECT_EQ(fx.sql().query("SELECT COUNT(*) FROM CUSTOMER WHERE CUST_NAME <> 'x'")->value(0).toInteger(), 5);
}

// ---- Sorting and the incremental search.

TEST_F(LookupTest, TitleSortsTheCallersOwnRowsAndBindsTheIncrementalSearch) {
    RecordSet& cust = ed().CDS_CUST;
    // The third argument makes the dialog work on the caller's record set instead of opening rows
    // of its own.
    LookupDialog dlg(ed(), customers(), &cust);
    // Sorting and typing have to happen while the window is open, so the test hooks the window
    // here instead of queueing answers.
    fx.prompter.onWindow = [&](Window& w) {
        dlg.titleClicked("CUST_NAME");
        EXPECT_EQ(dlg.focusTarget, lctl::Incremental);
        // The incremental search follows the column sorted last: names here, and CUST_ID after the
        // next title click, where "d00" stops at D001, the first match.
        dlg.incremental("新");
        EXPECT_EQ(dlg.ValueOf("CUST_ID").toText(), "C003");
        dlg.titleClicked("CUST_ID");
        dlg.incremental("d00");  // without regard to case
        EXPECT_EQ(dlg.ValueOf("CUST_ID").toText(), "D001");
        // Sorts by name once more, so that the order checked after closing differs from the
        // CUST_ID order used in between.
        dlg.titleClicked("CUST_NAME");
        w.accept();
        return true;
    };
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(cust.indexFieldNames(), "CUST_NAME") << "the sort stays on the caller's record set";
    auto names = column(cust, "CUST_NAME");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(lookup::state(ed()).SearchFields, "CUST_ID,CUST_NAME,CHRCODE");
}

// ---- Choosing and marking.

TEST_F(LookupTest, MarkedRowsAreTheSelectedValues) {
    auto lookupSpec = customers();
    lookupSpec.multiSelect = true;
    LookupDialog dlg(ed(), lookupSpec);
    // The final true marks the rows instead of choosing one. D002 is marked before C001 to show
    // that the values come back in the order of marking, separated by line breaks.
    WindowChoice c{WindowChoice::Kind::Rows, {{{"", Value("D002")}}, {{"", Value("C001")}}}, true};
    windows.queueChoice(c);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedValues("CUST_ID"), "D002\nC001");
    EXPECT_EQ(dlg.SelectedValues("CUST_NAME"), "50%折扣行\n大同商行");
}

TEST_F(LookupTest, KeyOfSeveralColumnsChoosesTheRowMatchingAll) {
    LookupDialog dlg(ed(), customers());
    // Both columns have to match; the number is compared by value with the stored discount of 20.
    WindowChoice c{WindowChoice::Kind::Rows, {{{"CUST_NAME", Value("大華公司")}, {"CASH_DISCOUNT", Value(20.0)}}}, false};
    windows.queueChoice(c);
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.ValueOf("CUST_ID").toText(), "C002");
    // The script reports the window's title and the number of opening rows before it answers.
    EXPECT_EQ(output.front(), "{\"dialog\":\"資料查詢擷取\",\"rows\":5}");
}

TEST_F(LookupTest, NothingQueuedCancels) {
    LookupDialog dlg(ed(), customers());
    // A script that has run out closes the window as a cancel, so a test with too few answers ends
    // instead of waiting.
    EXPECT_FALSE(dlg.Execute());
}

// ---- Search.ini.

TEST_F(LookupTest, SearchIniRemembersEachSectionAcrossOpenings) {
    const std::string ini = fx.file("Search.ini");
    // Start without a file, because a missing file and a missing section have different defaults.
    std::filesystem::remove(ini);
    {
        LookupDialog dlg(ed(), customers());
        cancel();
        // The settings are written even though the dialog is cancelled, and the file created here
        // is read back below.
        dlg.Execute();
        EXPECT_EQ(dlg.controls.at(lctl::Mode).index, 2) << "no file: contains";
        EXPECT_EQ(dlg.controls.at(lctl::Column).index, 0);
        EXPECT_EQ(dlg.controls.at(lctl::Text).text, "");
    }
    IniFile written(ini);
    EXPECT_EQ(written.keys("CUSTOMER"), (std::vector<std::string>{"Combo", "Radio", "Edit"}));
    {
        LookupDialog dlg(ed(), customers());
        search("CUST_NAME", 1, "大");
        // Cancelling drops the result but not the search settings, which the next opening must
        // show again.
        cancel();
        dlg.Execute();
    }
    {
        LookupDialog dlg(ed(), customers());
        cancel();
        dlg.Execute();
        EXPECT_EQ(dlg.controls.at(lctl::Column).index, 1);
        EXPECT_EQ(dlg.controls.at(lctl::Column).text, "客戶名稱");
        EXPECT_EQ(dlg.controls.at(lctl::Mode).index, 1);
        EXPECT_EQ(dlg.controls.at(lctl::Text).text, "大");
    }
    {
        // The file exists by now but has no such section, so the mode starts at 0, not at the 2
        // used when there was no file.
        LookupDialog dlg(ed(), customers("PROJ_ITEM"));
        cancel();
        dlg.Execute();
        EXPECT_EQ(dlg.controls.at(lctl::Mode).index, 0) << "a section missing from the file: exact";
        EXPECT_EQ(dlg.controls.at(lctl::Text).text, "");
    }
    {
        LookupDialog dlg(ed(), customers(""));
        search("CASH_DISCOUNT", 2, "30");
        cancel();
        dlg.Execute();
    }
    LookupDialog again(ed(), customers(""));
    cancel();
    again.Execute();
    EXPECT_EQ(again.controls.at(lctl::Column).index, 2) << "the section with the empty name is kept";
    EXPECT_EQ(again.controls.at(lctl::Text).text, "30");
    // The dialogs opened on other sections have not touched this one.
    EXPECT_EQ(IniFile(ini).readString("CUSTOMER", "Edit"), "大");
}
