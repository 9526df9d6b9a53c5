/*
 * Checks what keeps a bill from being edited: closed periods, approval and settlements. The
 * comparisons are tried on plain dates first, then the lookup of closing dates from table names
 * and rows. The last test piles the obstacles up on one saved bill and reads from the message
 * shown which guard answers first.
 */
#include "BillFixture.h"
#include "bill/closedperiods.h"
#include "bill/messages.h"

using namespace morvel;
using namespace morvel::test;

TEST(ClosedPeriods, TextClosingIsStrictCalendarClosingIncludesTheDay) {
    const std::optional<std::string> closing = "2008/03/01";
    EXPECT_TRUE(bill::closedByText("2008/02/29", closing));
    EXPECT_FALSE(bill::closedByText("2008/03/01", closing));
    // Without a closing date nothing is closed.
    EXPECT_FALSE(bill::closedByText("2008/02/29", std::nullopt));
    EXPECT_TRUE(bill::closedByCalendar("2008/03/01", closing));
    EXPECT_FALSE(bill::closedByCalendar("2008/03/02", closing));
    // February 30 does not exist: the calendar comparison converts its date and throws rather than
    // giving an answer.
    EXPECT_THROW(bill::closedByCalendar("2008/02/30", closing), ConversionError);
}

using EditGuards = BillTest;

TEST_F(EditGuards, ClosingDatesAreReadFromTheCatalogueAndTheClosingTables) {
    auto& c = ed().read();
    EXPECT_FALSE(bill::backupClosingDate(c));
    EXPECT_FALSE(bill::salesClosingDate(c));
    fx.sql().execute("CREATE TABLE BKDEP20080229 (A INTEGER)");
    // Of several backup tables the latest date counts, so 20080301 wins over 20080229.
    fx.sql().execute("CREATE TABLE BKDEP20080301 (A INTEGER)");
    fx.sql().execute("CREATE TABLE TEMPDEP_20080115 (A INTEGER)");
    fx.sql().execute("INSERT INTO X_DAYPOS_MASTER (SAL_DATE) VALUES ('2008/3/1')");
    // The trailing blanks must not spoil the date: it is read as "2008/02/01".
    fx.sql().execute("INSERT INTO X_DAYACC_MASTER (SAL_DATE) VALUES ('2008/02/01  ')");
    EXPECT_EQ(bill::backupClosingDate(c).value_or(""), "2008/03/01");
    EXPECT_EQ(bill::tempClosingDate(c).value_or(""), "2008/01/15");
    EXPECT_FALSE(bill::salesClosingDate(c));  // written without leading zeros: ignored
    EXPECT_EQ(bill::costClosingDate(c).value_or(""), "2008/02/01");
}

TEST_F(EditGuards, GuardsRefuseInOrderAndTheBatchResaveLiftsApprovalAndOffset) {
    const std::string id = saveNewBill();
    const db::Params p{{"ID", id}};
    // Old messages are taken away first, so saw() judges this try alone. An edit that succeeds is
    // cancelled at once, so the next try does not start inside it.
    auto tryEdit = [this] {
        fx.prompter.take();
        const bool ok = ed().run([this] { bill::editBill(ed()); });
        if (ok) ed().run([this] { bill::cancelBill(ed()); });
        return ok;
    };
    // The approval is written by SQL past the editor, so the bill is loaded again and found by its
    // number before the next try.
    auto reload = [this, id] {
        master().close();
        master().open();
        master().locate("MASTERBILLID", Value(id));
    };

    fx.sql().execute("INSERT INTO REC_SUB (TRAN_BILLID, FLAG, PATCH_AMT) VALUES (:ID, '銷貨', 0)", p);
    fx.sql().execute("INSERT INTO REC_SUB (TRAN_BILLID, FLAG, PATCH_AMT) VALUES (:ID, '退貨', 5)", p);
    EXPECT_TRUE(tryEdit()) << "settlements of 0 and of other kinds do not block";

    fx.sql().execute("INSERT INTO REC_SUB (TRAN_BILLID, FLAG, PATCH_AMT) VALUES (:ID, '銷貨', 5)", p);
    EXPECT_FALSE(tryEdit());
    EXPECT_TRUE(saw(bill::msg::kOffset));

    fx.sql().execute("UPDATE SAL_MASTER SET AGREE = 'Y' WHERE MASTERBILLID = :ID", p);
    reload();
    EXPECT_FALSE(tryEdit());
    EXPECT_TRUE(saw(bill::msg::kApproved));
    // The settlement of 5 is still there, so its silence shows that approval is checked first.
    EXPECT_FALSE(saw(bill::msg::kOffset));

    // Approval and settlement both remain in force, and this one flag lifts both.
    ed().shared.batchResave = true;
    EXPECT_TRUE(tryEdit());

    fx.sql().execute("INSERT INTO X_DAYPOS_MASTER (SAL_DATE) VALUES ('2008/02/27')");
    EXPECT_FALSE(tryEdit()) << "closings hold during the batch re-save too";
    EXPECT_TRUE(saw(bill::msg::kSalesClosedEdit));

    fx.sql().execute("CREATE TABLE BKDEP20080228 (A INTEGER)");
    EXPECT_FALSE(tryEdit());
    EXPECT_TRUE(saw(bill::msg::kClosedEdit));
    // The sales closing still stands, but the backup closing is asked first and its message alone
    // appears.
    EXPECT_FALSE(saw(bill::msg::kSalesClosedEdit));
}
