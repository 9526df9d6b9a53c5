/*
 * Checks how a staged front-counter transaction gets onto a bill. A test stages header and line
 * rows, starts a bill, imports by the pair of date and number, and may then save. The import fills
 * the bill but the staged rows remain until the save, which looks again whether the transaction is
 * still free and then removes them. A refusal at either step must leave the data as it was. The
 * last tests cover the chooser window, its purge, and quantities and prices beyond the allowed
 * range.
 */
#include "TransferFixture.h"
#include "entry/WindowScript.h"
#include "header/messages.h"
#include "support/RowNames.h"
#include "transfer/messages.h"
#include "lines/messages.h"
#include "transfer/pos.h"

using namespace morvel;
using namespace morvel::test;

class PosImport : public TransferTest {
protected:
    void arrange() override {
        // M01 exists as a customer, so a transaction of this member can supply the customer of a
        // bill that has none. M99, used in a refusal case, is left out on purpose.
        fx.sql().execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, SALES_ID) VALUES ('M01', '會員一', '0', 'A001')");
    }
    // Runs as an operator action, so a refusal comes back as false with its text in the prompter
    // instead of as an exception in the test.
    bool import(const std::string& date, const std::string& no) {
        return ed().run([&] { transfer::importPosTransaction(ed(), date, no); });
    }
    bool save() { return ed().run([this] { bill::saveBill(ed()); }); }
};

TEST_F(PosImport, ListPriceAndAmountLinesBecomeBillLines) {
    stagePos("2008/02/27", "0001", "M01", "02");
    stagePosLine("2008/02/27", "0001", {"1", "P001", "", 2, 35, 2, 70, 0});
    // The "*" marks a line priced by its amount: 100 for 3 pieces gives 33.333, rounded to three
    // decimals, and the list price 50 is not used. The first line has no mark and keeps its 35.
    stagePosLine("2008/02/27", "0001", {"2", "P002", "*", 3, 50, 3, 100, 0});
    startBill();
    ASSERT_EQ(text("CUST_ID"), "");  // no customer yet: the member becomes the customer
    ASSERT_TRUE(import("2008/02/27", "0001")) << shownTexts();

    EXPECT_EQ(text("SAL_DATE"), "2008/02/27");
    EXPECT_EQ(text("SAL_NO"), "0001");
    EXPECT_EQ(text("CUST_ID"), "M01");
    EXPECT_EQ(text("STOCK_ID"), "02");
    ASSERT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(lineText(0, "PROD_ID"), "P001");
    EXPECT_EQ(lineNum(0, "V_QTY"), 2);
    EXPECT_EQ(lineNum(0, "B_PRICE"), 35);
    EXPECT_EQ(lineNum(0, "V_PRICE"), 35);
    EXPECT_EQ(lineText(0, "STOCK_ID"), "02");
    EXPECT_EQ(lineText(1, "PROD_ID"), "P002");
    EXPECT_EQ(lineNum(1, "V_QTY"), 3);
    EXPECT_DOUBLE_EQ(lineNum(1, "B_PRICE"), 33.333);
    EXPECT_DOUBLE_EQ(lineNum(1, "V_PRICE"), 33.333);
    // The import must post its last line, not leave it open for editing.
    EXPECT_FALSE(lines().isEditing());

    ASSERT_TRUE(save()) << shownTexts();
    // The staged rows go with the save, and the bill now carries the pair.
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER WHERE SAL_DATE = '2008/02/27' AND SAL_NO = '0001'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 2);
}

TEST_F(PosImport, ACustomerOnTheBillKeepsItsPlace) {
    stagePos("2008/02/27", "0001", "M01");
    stagePosLine("2008/02/27", "0001", {"1", "P001", "", 1, 10, 1, 10, 0});
    // The transaction's member is M01, but a customer already on the bill wins.
    startBill("C001");
    ASSERT_TRUE(import("2008/02/27", "0001")) << shownTexts();
    EXPECT_EQ(text("CUST_ID"), "C001");
    EXPECT_EQ(text("CUST_NAME"), "大同商行");
}

// Each refusal leaves the bill (header, lines, position, states) and the staging rows as before.
struct Refusal {
    const char* name;
    const char* expected;  // the text shown, or "" for a refusal by a line rule
    std::vector<TransferTest::PosLine> lines;
    // When set, the bill already holds another transaction's pair before the import.
    bool alreadyCarriesPair = false;
    const char* member = "M01";  // the transaction's member, for a bill without a customer
};

class PosRefusal : public PosImport, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PosRefusal, LeavesTheBillAndTheStagingRowsAsBefore) {
    const Refusal& c = GetParam();
    stagePos("2008/02/27", "0009", c.member, "02");
    for (const auto& l : c.lines) stagePosLine("2008/02/27", "0009", l);
    startBill();
    // The bill has a line of its own before the import, so the test also shows that undoing the
    // import does not take earlier work with it.
    addLine({"P002", 4, 50});
    if (c.alreadyCarriesPair) {
        // The pair differs from the one imported below (2008/02/27, 0009): a bill takes one
        // transaction, and a second is refused even when it is a different one.
        master().field("SAL_DATE").setText("2008/02/01");
        master().field("SAL_NO").setText("0001");
    }
    // Empties the prompter so that texts() holds only what the import shows.
    fx.prompter.take();
    const std::string before = billText();
    const int64_t stagedBefore = staged();

    EXPECT_FALSE(import("2008/02/27", "0009"));
    // With an empty expected text the message is not compared; the refusal and the unchanged bill
    // still are.
    if (*c.expected) EXPECT_EQ(texts(), std::vector<std::string>{c.expected});
    EXPECT_EQ(billText(), before);
    EXPECT_EQ(staged(), stagedBefore);
}

// In the two cases with a bad second line the first line is good, so removing only the failing
// line would not be enough. An amount of 30 over a quantity of 0 has no unit price, and the
// message names barcode 4711.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosRefusal,
    ::testing::Values(
        Refusal{"SecondImport", transfer::msg::kPosAlreadyImported, {{"1", "P001", "", 1, 10, 1, 10, 0}}, true},
        Refusal{"AmountLineWithoutQuantity", "前台明細數量為零..! 4711",
                {{"1", "P001", "", 1, 10, 1, 10, 0}, {"2", "4711", "*", 0, 0, 0, 30, 0}}},
        Refusal{"UnknownBarcodeOnTheLastLine", "",
                {{"1", "P001", "", 1, 10, 1, 10, 0}, {"2", "NOSUCH", "", 1, 10, 1, 10, 0}}},
        // The member is checked as a typed customer would be, before any line comes in.
        Refusal{"MemberNotACustomer", header::msg::kWrongCustomer, {{"1", "P001", "", 1, 10, 1, 10, 0}}, false, "M99"},
        Refusal{"NoMemberAndNoCustomer", header::msg::kWrongCustomer, {{"1", "P001", "", 1, 10, 1, 10, 0}}, false, ""}),
    test::ByName());

TEST_F(PosImport, SaveRefusedWhenTheTransactionIsGoneOrOnAnotherBill) {
    stagePos("2008/02/27", "0001");
    stagePosLine("2008/02/27", "0001", {"1", "P001", "", 1, 10, 1, 10, 0});
    stagePos("2008/02/27", "0002");
    stagePosLine("2008/02/27", "0002", {"1", "P001", "", 1, 10, 1, 10, 0});

    // Gone: another workstation's save or a purge removed the staged rows meanwhile.
    startBill("C001");
    ASSERT_TRUE(import("2008/02/27", "0001"));
    fx.sql().execute("DELETE FROM POS_SUBS WHERE SAL_NO = '0001'");
    fx.sql().execute("DELETE FROM POS_MASTERS WHERE SAL_NO = '0001'");
    fx.prompter.take();
    EXPECT_FALSE(save());
    EXPECT_EQ(texts(), std::vector<std::string>{transfer::msg::kPosTakenOrGone});
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
    // The refused bill stays open with its content, so the test has to cancel it before it can
    // start the next one.
    EXPECT_TRUE(master().isEditing());
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); })) << shownTexts();

    // On another bill: a bill carrying the pair was saved while its staged rows still stand.
    fx.sql().execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, SAL_DATE, SAL_NO) "
                     "VALUES ('X1', '2008/02/27', '2008/02/27', '0002')");
    startBill("C001");
    ASSERT_TRUE(import("2008/02/27", "0002"));
    fx.prompter.take();
    EXPECT_FALSE(save());
    EXPECT_EQ(texts(), std::vector<std::string>{transfer::msg::kPosTakenOrGone});
    // Only the inserted X1 is stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
    // staged() counts 1000 for each header row and 1 for each line row, so 1001 is transaction
    // 0002 with its single line, untouched by the refusal.
    EXPECT_EQ(staged(), 1001);
}

TEST_F(PosImport, ASavedBillWithItsTransactionSavesAgain) {
    stagePos("2008/02/27", "0001");
    stagePosLine("2008/02/27", "0001", {"1", "P001", "", 1, 10, 1, 10, 0});
    startBill("C001");
    ASSERT_TRUE(import("2008/02/27", "0001")) << shownTexts();
    ASSERT_TRUE(save()) << shownTexts();
    // The first save removed the staged rows, so the check for a vanished transaction must not
    // refuse a bill that already owns it.
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    master().field("NOTE").setText("again");
    EXPECT_TRUE(save()) << shownTexts();
    EXPECT_EQ(one("SELECT NOTE FROM SAL_MASTER"), "again");
}

TEST_F(PosImport, ChooserListsWaitingTransactionsByPairAndPurgesInOneGo) {
    // Joined without a separator, "2008/01/1" + "23" and "2008/01/12" + "3" both give
    // "2008/01/123". A comparison of joined text would hide this waiting transaction.
    stagePos("2008/01/1", "23");   // joined, these two collide with the bill's pair below
    stagePos("2008/01/12", "3");
    stagePos("2008/01/13", "1");
    stagePosLine("2008/01/13", "1", {"1", "P001", "", 4, 10, 4, 40, 4});
    stagePosLine("2008/01/13", "1", {"2", "P002", "", 0, 10, 0, 0, 0});
    fx.sql().execute("INSERT INTO SAL_MASTER (MASTERBILLID, SAL_DATE, SAL_NO) VALUES ('X1', '2008/01/12', '3')");
    // A bill without a transaction has NULL in both columns. In SQL a NOT IN over a list
    // containing NULL is never true, so such a filter would empty the chooser.
    fx.sql().execute("INSERT INTO SAL_MASTER (MASTERBILLID, SAL_DATE, SAL_NO) VALUES ('X2', NULL, NULL)");

    transfer::PosChooser chooser(ed());
    RecordSet& t = *chooser.rows();
    // Three are staged and one is on bill X1, which leaves two.
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.field("SAL_DATE").text(), "2008/01/1");
    EXPECT_EQ(chooser.detailRows()->recordCount(), 0);
    t.next();
    // Fetched again after the move, because the detail rows belong to the current transaction.
    RecordSet& l = *chooser.detailRows();
    ASSERT_EQ(l.recordCount(), 2);
    EXPECT_EQ(l.field("PRE_PRICE").number(), 9);  // (40 - 4) / 4
    l.next();
    EXPECT_TRUE(l.field("PRE_PRICE").isNull());  // nothing sold: no price, no division by zero

    EXPECT_TRUE(chooser.click("Btn_Purge"));  // nothing queued: No
    // Three headers and two lines, 3 * 1000 + 2: the unanswered question changed nothing.
    EXPECT_EQ(staged(), 3002);
    fx.prompter.queue("Yes");
    EXPECT_TRUE(chooser.click("Btn_Purge"));
    // The purge takes all staged rows, including the transaction that the chooser did not list
    // because a bill carries it.
    EXPECT_EQ(staged(), 0);
    EXPECT_TRUE(fx.prompter.sawText(transfer::msg::kPosPurge));
}

TEST_F(PosImport, MenuEntryImportsTheChosenTransaction) {
    stagePos("2008/02/27", "0001");
    stagePosLine("2008/02/27", "0001", {"1", "P001", "", 1, 10, 1, 10, 0});
    stagePos("2008/02/27", "0002");
    stagePosLine("2008/02/27", "0002", {"1", "P002", "", 5, 20, 5, 100, 0});
    startBill("C001");
    WindowScript script;
    script.attach(fx.prompter);
    // A cancelled chooser still counts as a handled press but must bring in no line.
    script.queueChoice({WindowChoice::Kind::Cancel});
    ASSERT_TRUE(ed().press(ActionId::PosImport));
    EXPECT_EQ(lines().recordCount(), 0);
    WindowChoice pick;
    pick.kind = WindowChoice::Kind::Rows;
    // The choice carries both parts of the pair, as the date is the same for both staged
    // transactions.
    pick.keys.push_back({{"SAL_DATE", Value("2008/02/27")}, {"SAL_NO", Value("0002")}});
    script.queueChoice(pick);
    ASSERT_TRUE(ed().press(ActionId::PosImport));
    ASSERT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(lineText(0, "PROD_ID"), "P002");
    EXPECT_EQ(text("SAL_NO"), "0002");
}

// A till's quantity or price that takes a line out of ±2,147,483,647 stops the import with the range
// message, and the bill is as it was.
struct PosRangeCase {
    const char* name;
    TransferTest::PosLine line;
};

class PosBeyondTheRange : public PosImport, public ::testing::WithParamInterface<PosRangeCase> {};

TEST_P(PosBeyondTheRange, IsRefused) {
    const PosRangeCase& c = GetParam();
    const std::string no = "0001";
    stagePos("2008/02/27", no, "M01");
    // A valid line comes first, so the range error strikes when the import already has something
    // to undo.
    stagePosLine("2008/02/27", no, {"1", "P001", "", 2, 35, 2, 70, 0});
    stagePosLine("2008/02/27", no, c.line);
    startBill("M01");
    const std::string before = billText();
    fx.prompter.take();
    EXPECT_FALSE(import("2008/02/27", no));
    EXPECT_EQ(texts(), std::vector<std::string>{lines::msg::kOutOfRange});
    EXPECT_EQ(billText(), before);
    // The bill must still be in a state that can be cancelled normally after the refusal.
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
}

// The first case fails by its quantity of 1e15. The second has a harmless quantity of 3, but its
// amount of 9e9 gives a unit price of 3e9, above 2,147,483,647.
INSTANTIATE_TEST_SUITE_P(
    PosImport, PosBeyondTheRange,
    ::testing::Values(PosRangeCase{"ListPriceQuantity", {"2", "P001", "", 1e15, 35, 1e15, 70, 0}},
                      PosRangeCase{"AmountLine", {"2", "P002", "*", 3, 50, 3, 9e9, 0}}),
    test::ByName());
