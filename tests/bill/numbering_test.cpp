/*
 * Checks how bill numbers are built and how the counters behind them advance. The first tests call
 * the formatting and the counter key directly, without an editor. The later ones go through the
 * editor's database, where TEMP_SALID keeps one counter row per key and LAST_ID holds the number
 * to be given next, not the last one given. An allocation reads that row, passes over numbers
 * already stored and leaves the row one past the number it returns.
 */
#include "BillFixture.h"
#include "bill/messages.h"
#include "bill/numbering.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

// One row of the format table: format, prefix word, date counter and warehouse go in, and the
// expected text comes out.
struct NumberCase {
    const char* name;
    int salId;
    const char* word;
    int64_t n;
    const char* stock;
    const char* expected;
};

class BillNumberFormats : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BillNumberFormats, FourFormatsPadAndOverflow) {
    const NumberCase& c = GetParam();
    // A refused format becomes "?", which equals no expected number, so it fails as a plain
    // mismatch.
    EXPECT_EQ(bill::formatBillNumber(c.salId, c.word, "2008/02/27", c.n, c.stock).value_or("?"), c.expected);
}

// Formats 0 to 2 put twelve digits after the word, and the counter takes what the date leaves:
// 20080227 with 4, 200802 with 6, 2008 with 8. Format 3 is the daily one with a dash and the
// warehouse. The width is a minimum, so 12345 is written in full and not cut to four digits.
INSTANTIATE_TEST_SUITE_P(
    BillNumberFormat, BillNumberFormats,
    ::testing::Values(NumberCase{"ByDay", 0, "S", 1, "01", "S200802270001"},
                      NumberCase{"ByDayWithoutAWord", 0, "", 12, "01", "200802270012"},
                      NumberCase{"ByDayOutgrowsTheWidthWithAllItsDigits", 0, "S", 12345, "01", "S2008022712345"},
                      NumberCase{"ByMonth", 1, "S", 7, "01", "S200802000007"},
                      NumberCase{"ByYear", 2, "SA", 7, "01", "SA200800000007"},
                      NumberCase{"ByDayAndWarehouse", 3, "S", 3, "W2", "S200802270003-W2"}),
    test::ByName());

TEST(BillNumberFormat, UnknownFormatsGiveNoNumber) {
    EXPECT_FALSE(bill::formatBillNumber(4, "S", "2008/02/27", 1, "01"));
    EXPECT_FALSE(bill::formatBillNumber(-1, "S", "2008/02/27", 1, "01"));
}

// A number that leaves out the day needs one counter for the whole period, so its key is the
// period's first day: 2008/02/01 for the month, 2008/01/01 for the year.
TEST(BillNumberFormat, MonthAndYearFormatsCountPerPeriod) {
    EXPECT_EQ(bill::counterKey(0, "2008/02/27"), "2008/02/27");
    EXPECT_EQ(bill::counterKey(3, "2008/02/27"), "2008/02/27");
    EXPECT_EQ(bill::counterKey(1, "2008/02/27"), "2008/02/01");
    EXPECT_EQ(bill::counterKey(2, "2008/02/27"), "2008/01/01");
}

using Numbering = BillTest;

TEST_F(Numbering, FirstBillOfADateCreatesTheCounterAndTakesOne) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_EQ(text("MASTERBILLID"), "WAIT");
    // Starting a bill creates the row at 1 but spends nothing. The two allocations then return
    // 0001 and 0002, leaving 2 and 3.
    EXPECT_EQ(one("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = '2008/02/27'"), "1");

    EXPECT_EQ(bill::allocateNumber(ed(), "2008/02/27", "01"), "S200802270001");
    EXPECT_EQ(one("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = '2008/02/27'"), "2");
    EXPECT_EQ(bill::allocateNumber(ed(), "2008/02/27", "01"), "S200802270002");
    // An allocation has to close its own transaction, for it is called here with none around it.
    EXPECT_FALSE(ed().write().inTransaction());
}

TEST_F(Numbering, DateChangedDuringEntryKeepsWaitAndMakesACounterPerDate) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    master().field("BILL_DATE").setText("2008/02/28");
    // The same date is set twice on purpose: the second time must find the counter and not add
    // another row.
    master().field("BILL_DATE").setText("2008/02/28");
    EXPECT_EQ(text("MASTERBILLID"), "WAIT");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TEMP_SALID WHERE BILL_DATE IN ('2008/02/27','2008/02/28')"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TEMP_SALID"), 2);
}

TEST_F(Numbering, MonthFormatNeverRepeatsANumberAcrossDates) {
    ed().settings.SAL_ID = 1;
    // Both February dates share the key 2008/02/01 and count 1, 2. March has its own key and
    // starts again at 1.
    EXPECT_EQ(bill::allocateNumber(ed(), "2008/02/27", "01"), "S200802000001");
    EXPECT_EQ(bill::allocateNumber(ed(), "2008/02/28", "01"), "S200802000002");
    EXPECT_EQ(bill::allocateNumber(ed(), "2008/03/01", "01"), "S200803000001");
}

TEST_F(Numbering, NumberAlreadyStoredIsPassedOver) {
    // The counter offers 5, but a stored bill already has 0005. The allocation takes 6 and moves
    // the counter to 7.
    fx.sql().execute("INSERT INTO TEMP_SALID (BILL_DATE, LAST_ID) VALUES ('2008/02/27', 5)");
    fx.sql().execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE) VALUES ('S200802270005', '2008/02/27')");
    EXPECT_EQ(bill::allocateNumber(ed(), "2008/02/27", "01"), "S200802270006");
    EXPECT_EQ(one("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = '2008/02/27'"), "7");
}

TEST_F(Numbering, UnusableSettingsRefuseWithoutSpendingANumber) {
    fx.sql().execute("INSERT INTO TEMP_SALID (BILL_DATE, LAST_ID) VALUES ('2008/02/27', 1)");
    // No format has the number 7, so there is nothing to build.
    ed().settings.SAL_ID = 7;
    EXPECT_FALSE(ed().run([this] { bill::allocateNumber(ed(), "2008/02/27", "01"); }));
    EXPECT_TRUE(saw(bill::msg::kBadNumberFormat));

    ed().settings.SAL_ID = 3;
    ed().settings.SAL_WORD = "SALESBILL";  // 9 + 8 + 4 + 1 + 10 characters
    EXPECT_FALSE(ed().run([this] { bill::allocateNumber(ed(), "2008/02/27", "WAREHOUSE1"); }));
    EXPECT_TRUE(saw(bill::msg::kNumberTooLong));
    // Neither refusal may move the counter, or a wrong setting would leave gaps in the numbering.
    EXPECT_EQ(one("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = '2008/02/27'"), "1");
    EXPECT_FALSE(ed().write().inTransaction());
}
