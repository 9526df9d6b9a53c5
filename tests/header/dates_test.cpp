/*
 * These tests drive the bill's date boxes through the rules that decide whether a typed date is
 * stored. The free parser is tried first: it returns a padded date or throws ConversionError. The
 * fixture tests then put text in a control or field and run the handlers inside ed().run, which
 * gives false when a rule refuses. What a refusal leaves behind depends on the rule: the bill may
 * stay in Insert with its old date, or be thrown away.
 */
#include "../bill/BillFixture.h"
#include "bill/messages.h"
#include "header/dates.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

TEST(TypedDate, WrittenWithTwoDigitsOrRefused) {
    EXPECT_EQ(header::readTypedDate("2008/2/5"), "2008/02/05");
    EXPECT_EQ(header::readTypedDate("2008/02/29"), "2008/02/29");
    // Blanks inside a part are tolerated, so " 2/ 5" still becomes 02/05.
    EXPECT_EQ(header::readTypedDate(" 2008/ 2/ 5"), "2008/02/05");
}

struct BadDateCase {
    const char* name;
    const char* typed;
};

class TypedDateRefused : public ::testing::TestWithParam<BadDateCase> {};

TEST_P(TypedDateRefused, Throws) { EXPECT_THROW(header::readTypedDate(GetParam().typed), ConversionError); }

// "2008/02/30" has the right shape and fails on the calendar alone, since February 2008 has 29
// days. A two-digit year is refused, not completed.
INSTANTIATE_TEST_SUITE_P(
    TypedDate, TypedDateRefused,
    ::testing::Values(BadDateCase{"Empty", ""}, BadDateCase{"TheEmptyMask", "____/__/__"},
                      BadDateCase{"NoSuchDay", "2008/02/30"}, BadDateCase{"NoSuchMonth", "2008/13/01"},
                      BadDateCase{"TwoDigitYear", "08/02/05"}, BadDateCase{"Dashes", "2008-02-05"},
                      BadDateCase{"APartTooMany", "2008/02/05/1"}),
    test::ByName());

using BillDates = BillTest;

TEST_F(BillDates, TypedDateIsCheckedThenStoredOnLeavingTheBox) {
    // Changing the control's text fires nothing by itself, so the exit handler is run by hand;
    // false means the date was refused.
    auto leave = [this](const char* typed) {
        ed().controls.at(ctl::BillDate).text = typed;
        return ed().run(ed().controls.onExit.at(ctl::BillDate));
    };
    // While browsing nothing happens, whatever the box holds.
    EXPECT_TRUE(leave("nonsense"));

    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_TRUE(leave("2008/3/5"));
    EXPECT_EQ(text("BILL_DATE"), "2008/03/05");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TEMP_SALID WHERE BILL_DATE = '2008/03/05'"), 1);
    EXPECT_FALSE(leave("2008/02/30"));
    EXPECT_EQ(text("BILL_DATE"), "2008/03/05");

    // The date in the table's name is the first one still open: 2008/02/29 is refused, 2008/03/01
    // is accepted. This refusal keeps the new bill.
    fx.sql().execute("CREATE TABLE TEMPDEP_20080301 (A INTEGER)");
    EXPECT_FALSE(leave("2008/02/29"));
    EXPECT_TRUE(saw(bill::msg::kClosedEdit));
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_TRUE(leave("2008/03/01"));

    // Here the listed day itself is closed. 2008/03/03 passes, while 2008/03/02 is refused and
    // costs the operator the whole new bill.
    fx.sql().execute("INSERT INTO X_DAYACC_MASTER (SAL_DATE) VALUES ('2008/03/02')");
    EXPECT_TRUE(leave("2008/03/03"));
    EXPECT_FALSE(leave("2008/03/02"));
    EXPECT_TRUE(saw(bill::msg::kCostClosedEntry));
    EXPECT_EQ(master().state(), DataSetState::Browse) << "the new bill is discarded";
}

TEST_F(BillDates, SalesClosedDateIsRefusedForANewBill) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fx.sql().execute("INSERT INTO X_DAYPOS_MASTER (SAL_DATE) VALUES ('2008/03/01')");
    // The refusal comes from the field's own check, with no box involved, and the bill keeps the
    // date it was created with.
    EXPECT_FALSE(ed().run([this] { master().field("BILL_DATE").setText("2008/03/01"); }));
    EXPECT_TRUE(saw(bill::msg::kSalesClosedCreate));
    EXPECT_EQ(text("BILL_DATE"), "2008/02/27");
    EXPECT_TRUE(ed().run([this] { master().field("BILL_DATE").setText("2008/03/02"); }));
}

TEST_F(BillDates, AccountingDatePickerFollowsTheBoxAndSetsTheDateOnlyWhileEditing) {
    auto& picker = ed().controls.at(ctl::AccDatePicker);
    picker.text = "2008/05/06";
    EXPECT_TRUE(ed().run(ed().controls.onChange.at(ctl::AccDatePicker)));  // browsing: the bill stays

    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    // The field accepts this impossible date, but the picker cannot show it and stays on its last
    // good one.
    master().field("ACC_DATE").setText("2008/13/45");
    EXPECT_EQ(picker.text, "2008/02/27");
    EXPECT_EQ(text("ACC_DATE"), "2008/13/45");
    master().field("ACC_DATE").setText("2008/03/31");
    EXPECT_EQ(picker.text, "2008/03/31");

    picker.text = "2008/04/01";
    ASSERT_TRUE(ed().run(ed().controls.onChange.at(ctl::AccDatePicker)));
    EXPECT_EQ(text("ACC_DATE"), "2008/04/01");
}
