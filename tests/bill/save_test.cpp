/*
 * Drives the bill editor through new, edit, save and cancel, and checks both the data sets in
 * memory and the rows that reach the database. Actions go through ed().run, which returns false
 * when one fails and leaves the reason among the shown prompts; a direct call lets the exception
 * out instead. A bill has to be opened with newBill or editBill before its fields change and
 * saveBill runs. A good save puts the master back in Browse, while a failed one leaves it in
 * Insert or Edit, so the same bill can be saved again or cancelled.
 */
#include <stdexcept>

#include "BillFixture.h"
#include "bill/BillState.h"
#include "bill/messages.h"

using namespace morvel;
using namespace morvel::test;

using BillSave = BillTest;

TEST_F(BillSave, NewBillIsStoredWithItsDefaultsInOneGo) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    master().field("CUST_ID").setText("C001");
    // These three are emptied after the customer is set, so the values found in the stored row
    // must have been filled in later: CUST_IDAC from CUST_ID, ACC_DATE equal to the bill date,
    // U_DIS as 100.
    master().field("CUST_IDAC").clear();
    master().field("ACC_DATE").clear();
    master().field("U_DIS").clear();
    addLine({"P001", 2, 100});
    addLine({"P002", 1, 50});
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(master().state(), DataSetState::Browse);
    const std::string id = text("MASTERBILLID");
    const db::Params p{{"ID", id}};
    EXPECT_EQ(one("SELECT CUST_IDAC FROM SAL_MASTER WHERE MASTERBILLID = :ID", p), "C001");
    EXPECT_EQ(one("SELECT ACC_DATE FROM SAL_MASTER WHERE MASTERBILLID = :ID", p), "2008/02/27");
    EXPECT_EQ(one("SELECT U_DIS FROM SAL_MASTER WHERE MASTERBILLID = :ID", p), "100");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID AND ACC_DATE = '2008/02/27' "
                    "AND BILL_DATE = '2008/02/27' AND FLAG = '銷貨'",
                    p),
              2);
    // Looks at the write connection itself: rows of a transaction still open could also satisfy
    // the queries above if they read through that connection.
    EXPECT_FALSE(ed().write().inTransaction());
}

TEST_F(BillSave, EditedBillReplacesItsStoredLines) {
    // The quantities 1 to 5 differ so that the sum tells which lines are left. Without the first
    // and the last, 2 + 3 + 4 = 9 remains in three rows; a save that only added rows would leave
    // eight.
    const std::string id = saveNewBill({{"P001", 1, 10}, {"P001", 2, 10}, {"P001", 3, 10}, {"P001", 4, 10}, {"P001", 5, 10}});
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    lines().first();
    lines().deleteRecord();
    lines().last();
    lines().deleteRecord();
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(text("MASTERBILLID"), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", id}}), 3);
    EXPECT_EQ(one("SELECT SUM(QTY) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", id}}), "9");

    // What was saved is now what a cancel goes back to.
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    // The cancel has to drop this line and return to the three lines of the last save, not to the
    // five the bill had before its first edit.
    addLine({"P002", 1, 1});
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    EXPECT_EQ(lines().recordCount(), 3);
}

TEST_F(BillSave, FailedWriteStoresNothingAndKeepsTheBillForAnotherTry) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({"P001", 1, 100});
    addLine({"P002", 1, 50});
    // Two lines with one entry time break the line key: the second insert fails inside the save.
    lines().first();
    lines().edit();
    lines().field("KEYINTIME").setText("080227-000000 000");
    lines().post();
    lines().last();
    lines().edit();
    lines().field("KEYINTIME").setText("080227-000000 000");
    lines().post();

    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kWriteFailed)) << shownTexts();
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(lines().recordCount(), 2);
    // The first line's insert went through before the second one failed, so empty tables show that
    // the whole write was undone and not just the failing row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 0);
    EXPECT_TRUE(fx.launcher.launches.empty());  // no voucher, no upload after a failed save
    EXPECT_FALSE(ed().write().inTransaction());

    lines().last();
    lines().edit();
    // One digit more than the other line's entry time makes the line key unique again. Nothing
    // else is entered anew, because the failed save kept the header and both lines.
    lines().field("KEYINTIME").setText("080227-000000 001");
    lines().post();
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    // The number carries the bill date 20080227 and then a counter. The failed try used up 0001
    // and the retry draws 0002, so the rollback does not give a number back.
    EXPECT_EQ(text("MASTERBILLID"), "S200802270002");  // the failed try left a gap
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 2);
}

TEST_F(BillSave, FaultOfTheProgramInTheSaveIsShownAsItselfNotAsAFailedWrite) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({"P001", 1, 100});
    // The hook stays set until it is cleared further down, so both the save through run and the
    // direct call run into it.
    bill::billState(ed()).beforeCommit = [] { throw std::logic_error("a step broke its promise"); };
    // Empties the prompts collected so far; the next take then returns only what the failing save
    // has shown.
    fx.prompter.take();

    // It rolls back like a failed write, but the operator action shows the fault, not the write's text.
    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    const auto shown = fx.prompter.take();
    ASSERT_EQ(shown.size(), 1u) << shownTexts();
    EXPECT_EQ(shown[0].kind, PromptKind::Error);
    EXPECT_EQ(shown[0].text, "a step broke its promise");
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 0);
    EXPECT_FALSE(ed().write().inTransaction());

    // The exception itself leaves the save: a caller outside an operator action sees it.
    EXPECT_THROW(bill::saveBill(ed()), std::logic_error);
    EXPECT_FALSE(saw(bill::msg::kWriteFailed)) << shownTexts();
    // The bill is still in Insert after two failed saves, so removing the hook is enough for the
    // third to store it.
    bill::billState(ed()).beforeCommit = nullptr;
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 1);
}

TEST_F(BillSave, EditRefusedWhenAnotherWorkstationChangedOrDeletedTheBill) {
    const std::string id = saveNewBill();
    const db::Params p{{"ID", id}};
    // A change made in the database while the bill is open for editing, with the text the save
    // must refuse it with.
    struct Case {
        const char* name;
        const char* sql;
        const char* message;
    } cases[] = {
        {"changed", "UPDATE SAL_MASTER SET NOTE = 'elsewhere' WHERE MASTERBILLID = :ID", bill::msg::kChangedElsewhere},
        {"approved", "UPDATE SAL_MASTER SET AGREE = 'Y' WHERE MASTERBILLID = :ID", bill::msg::kApproved},
        {"deleted", "DELETE FROM SAL_MASTER WHERE MASTERBILLID = :ID", bill::msg::kDeletedElsewhere},
    };
    // The cases share one stored bill, so their order matters: the deletion comes last because no
    // later case could edit the bill after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
        master().field("NOTE").setText("mine");
        // Has to run between editBill and saveBill. Made earlier, the change could already belong
        // to the state the edit starts from, and there would be no conflict to find.
        fx.sql().execute(c.sql, p);
        EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
        EXPECT_TRUE(saw(c.message)) << shownTexts();
        EXPECT_EQ(master().state(), DataSetState::Edit);
        EXPECT_NE(one("SELECT NOTE FROM SAL_MASTER WHERE MASTERBILLID = :ID", p), "mine");
        EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
        // Undoes the note and the approval so the next case starts from an open bill. After the
        // deletion it matches no row and does nothing.
        fx.sql().execute("UPDATE SAL_MASTER SET NOTE = NULL, AGREE = 'N' WHERE MASTERBILLID = :ID", p);
    }
}

TEST_F(BillSave, FollowUpRowOnlyWithAFullDateAndAMatter) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({});
    master().field("NEXT_PROCE").setText("回訪");
    // The day is missing, so the date is not a full one. The save still succeeds and merely leaves
    // the follow-up row out.
    ed().controls.at(ctl::NextDate).text = "2008/03/";
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CUST_SRVINFO"), 0);

    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    // Only the date is completed here; the matter was saved with the bill and is still found in
    // the row below.
    ed().controls.at(ctl::NextDate).text = "2008/03/05";
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    // Joins four columns into one text to compare them at once. The end of CR_TIME is the clock's
    // millisecond as to_string writes it, without leading zeros.
    EXPECT_EQ(one("SELECT NEXT_DATE || '|' || NEXT_PROCE || '|' || SOURCE_FLAG || '|' || CR_TIME FROM CUST_SRVINFO "
                  "WHERE SOURCE_ID = :ID",
                  {{"ID", text("MASTERBILLID")}}),
              "2008/03/05|回訪|銷貨|080227101112-" + std::to_string(fx.clock.now().millisecond));
}

// Varies one condition at a time: setting 1 with kind 0 keeps O1, setting 0 with kind 1 keeps O2,
// and only setting 0 with kind 0 removes the order.
TEST_F(BillSave, TransferredOrderIsRemovedOnlyWhenSetUpAndFromAnOrder) {
    fx.sql().execute("INSERT INTO ORDER_MASTER (MASTERBILLID, CUST_ID) VALUES ('O1', 'C001')");
    fx.sql().execute("INSERT INTO ORDER_MASTER (MASTERBILLID, CUST_ID) VALUES ('O2', 'C001')");
    // A failed ASSERT in here leaves only the lambda, so the counts after the call are still
    // checked.
    auto saveFrom = [this](const char* order, const char* kind) {
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader();
        master().field("CUST_ID").setText("C001");  // an order without lines then brings no customer
        master().field("TRNIN_FLAG").setText(kind);
        addLine({});
        master().field("SOURCEID").setText(order);
        ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    };
    saveFrom("O1", "0");  // AUTO_DEL_BUY 1 keeps the order
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORDER_MASTER WHERE MASTERBILLID = 'O1'"), 1);
    ed().settings.AUTO_DEL_BUY = 0;
    saveFrom("O2", "1");  // picked, not ordered
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORDER_MASTER WHERE MASTERBILLID = 'O2'"), 1);
    saveFrom("O1", "0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ORDER_MASTER WHERE MASTERBILLID = 'O1'"), 0);
}
