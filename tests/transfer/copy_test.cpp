/*
 * Copies a saved bill, singly or to a list of customers, and checks both the new bills and the
 * untouched source. Set-up builds that source with two lines, invoice data and a claimed
 * front-counter transaction, then marks it approved, so a copy has something to drop as well as
 * something to keep. Tests that open windows attach the script to the prompter and queue the
 * answers before pressing the button, since the press runs the window to its end. Export, the
 * count order pick and the refusal of an amount out of range start from the same source bill.
 */
#include "TransferFixture.h"
#include "entry/WindowScript.h"
#include "platform/files/DataPacket.h"
#include "entry/Records.h"
#include "lines/messages.h"
#include "transfer/copy.h"
#include "transfer/export.h"
#include "transfer/messages.h"

using namespace morvel;
using namespace morvel::test;

class BillCopy : public TransferTest {
protected:
    void arrange() override {
        // The bound id fills both columns, so customer K1 is also named K1.
        for (const char* id : {"K1", "K2", "K3"})
            fx.sql().execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, SALES_ID, TAX_KIND) VALUES (:ID, :ID, 'A001', '0')",
                             {{"ID", std::string(id)}});
    }
    /// What the customer entry fills on a new bill besides the customer: salesperson and tax kind.
    void salespersonFromCustomer() {
        // The handler stays on the master set, so it runs for each new record from here on. Tests
        // call this after set-up, which leaves the source bill unaffected.
        master().on(RecordSet::Event::NewRecord, [](RecordSet& m) {
            m.field("SALES_ID").setText("A001");
            m.field("SALES_NAME").setText("王小明");
            m.field("TAX_KIND").setText("0");
        });
    }
    std::string source;
    void SetUp() override {
        TransferTest::SetUp();
        stagePos("2008/02/27", "0001");  // the front-counter transaction the source bill claims
        startBill();
        master().field("CUST_ID").setText("K1");
        master().field("NOTE").setText("原單備註");
        master().field("INVOICE_NUM").setText("AB00000001");
        master().field("INVOICE_DATE").setText("2008/02/27");
        master().field("SAL_DATE").setText("2008/02/27");
        master().field("SAL_NO").setText("0001");
        // The two lines differ in product and quantity (P001 with 2, P002 with 3), so tests can
        // tell which one was copied where.
        addLine({"P001", 2, 90});
        addLine({"P002", 3, 40});
        EXPECT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
        // Written straight to the table after the save. No WHERE is needed because the source is
        // the only bill there.
        fx.sql().execute("UPDATE SAL_MASTER SET AGREE = 'Y'");
        source = text("MASTERBILLID");
        fx.prompter.take();
    }
    WindowScript script;
};

TEST_F(BillCopy, CopyIsANewUnsavedBillClaimingNothingOfTheOriginal) {
    master().field("AGREE").value();  // the loaded bill
    ASSERT_TRUE(ed().press(ActionId::CopyBill)) << shownTexts();
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(text("MASTERBILLID"), "WAIT");
    EXPECT_EQ(text("CUST_ID"), "K1");
    EXPECT_EQ(text("NOTE"), "原單備註");
    EXPECT_EQ(text("AGREE"), "N");
    // Set-up filled all four fields, so blanks here mean the copy cleared them: the invoice and
    // the counter transaction stay with the source.
    for (const char* f : {"INVOICE_NUM", "INVOICE_DATE", "SAL_DATE", "SAL_NO"}) EXPECT_EQ(text(f), "") << f;
    EXPECT_EQ(master().field("RECED_AMT").number(), 0);
    ASSERT_EQ(lines().recordCount(), 2);
    // Rows count from 0, so row 1 is the second line, P002 with quantity 3.
    EXPECT_EQ(lineText(1, "PROD_ID"), "P002");
    EXPECT_EQ(lineNum(1, "V_QTY"), 3);

    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_NE(text("MASTERBILLID"), source);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", text("MASTERBILLID")}}), 2);
    // The source still has its two lines: they were copied, not moved to the new number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", source}}), 2);
}

TEST_F(BillCopy, CopyCancelledLeavesTheBillsAsTheyWere) {
    const std::string before = billText();
    ASSERT_TRUE(ed().press(ActionId::CopyBill));
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    EXPECT_EQ(text("MASTERBILLID"), source);
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
}

TEST_F(BillCopy, BatchCopyMakesOneSavedBillPerMarkedCustomer) {
    salespersonFromCustomer();
    script.attach(fx.prompter);
    WindowChoice pick;
    pick.kind = WindowChoice::Kind::Rows;
    pick.several = true;
    pick.keys = {{{"", Value("K2")}}, {{"", Value("K3")}}};
    script.queueChoice(pick);
    ASSERT_TRUE(ed().press(ActionId::BatchCopy)) << shownTexts();

    // The source plus one bill each for K2 and K3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 3) << shownTexts();
    auto q = fx.sql().query("SELECT CUST_ID, BILL_DATE, NOTE, AGREE, SAL_NO, INVOICE_NUM FROM SAL_MASTER "
                            "WHERE MASTERBILLID <> :ID ORDER BY MASTERBILLID", {{"ID", source}});
    // The query sorts by bill number, so this order also expects the numbers to rise in the order
    // the customers were marked.
    for (const char* cust : {"K2", "K3"}) {
        ASSERT_FALSE(q->eof());
        EXPECT_EQ(q->text(0), cust);
        EXPECT_EQ(q->text(1), "2008/02/27");
        EXPECT_EQ(q->text(2), "原單備註");
        EXPECT_EQ(q->text(4), "");
        EXPECT_EQ(q->text(5), "");
        q->next();
    }
    // Each line ends with the source line's price before discount, set after the customer's pricing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB s WHERE MASTERBILLID <> :ID AND PROD_ID = 'P002' AND V_QTY = 3 "
                    "AND B_PRICE = (SELECT B_PRICE FROM SAL_SUB o WHERE o.MASTERBILLID = :ID AND o.PROD_ID = 'P002')",
                    {{"ID", source}}),
              2);
    EXPECT_FALSE(master().isEditing());
}

TEST_F(BillCopy, BatchCopyStopsAtTheCustomerWhoseBillFailsAndKeepsTheSavedOnes) {
    salespersonFromCustomer();
    // Stops P002 for K3. The source's second line is P002, so the copy for K3 cannot be saved.
    fx.sql().execute("INSERT INTO CUST_PD_STOP (PROD_ID, CUST_ID) VALUES ('P002', 'K3')");
    script.attach(fx.prompter);
    // K1 comes after the failing customer on purpose: K2 is saved, K3 fails and K1 is not reached,
    // which leaves two bills with the source. Had the batch gone on, there would be three. The run
    // itself still reports true, so the stop is seen in the prompt.
    ASSERT_TRUE(ed().run([this] { transfer::batchCopyTo(ed(), {"K2", "K3", "K1"}); }));
    EXPECT_TRUE(saw(std::string(transfer::msg::kBatchStopped) + " K3"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER WHERE CUST_ID = 'K3'"), 0);
    EXPECT_FALSE(master().isEditing());
}

TEST_F(BillCopy, BatchCopyCancelledInItsProgressWindowMakesNothingMore) {
    script.attach(fx.prompter);
    // The click is queued ahead because the batch runs to its end inside the call below. It takes
    // effect before the first customer's bill is saved, so only the source is counted.
    script.queueCommands({{"click", "取消", ""}});
    ASSERT_TRUE(ed().run([this] { transfer::batchCopyTo(ed(), {"K2", "K3"}); }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
}

TEST_F(BillCopy, BothCopiesNeedTheirRights) {
    ed().Power.first();
    ed().Power.edit();
    ed().Power.field("S_INSERT").set(0);
    ed().Power.post();
    // A missing right makes the run report false, unlike a stopped or cancelled batch, which
    // reports true.
    EXPECT_FALSE(ed().run([this] { transfer::copyBill(ed()); }));
    EXPECT_FALSE(ed().run([this] { transfer::batchCopyTo(ed(), {"K2"}); }));
    EXPECT_FALSE(master().isEditing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
}

TEST_F(BillCopy, ExportWritesTheLinesAsTheyStand) {
    struct Name {
        const char* typed;
        const char* written;
    };
    // A name without cds gets the extension. Upper-case CDS does not count, so day1.CDS becomes
    // day1.CDS.cds, while cds_day1.txt, with lower-case cds at its front, is kept as typed.
    for (const Name& n : {Name{"day1", "day1.cds"}, Name{"day1.CDS", "day1.CDS.cds"}, Name{"cds_day1.txt", "cds_day1.txt"}})
        EXPECT_EQ(transfer::exportFileName(n.typed), n.written) << n.typed;

    ASSERT_TRUE(ed().press(ActionId::CopyBill));
    lines().append();
    // The copy brings two lines and this appended one is the third. It is left unposted so the
    // export has to pick up a line still being typed.
    lines().field("TEMPPRODID").setText("P001");  // typed, not yet posted
    fx.prompter.queue("day1");
    ASSERT_TRUE(ed().press(ActionId::ExportBill)) << shownTexts();
    RecordSet back("back");
    loadDataPacket(back, fx.file("day1.cds"));
    ASSERT_EQ(back.recordCount(), 3);
    // The open line comes last in the file, with the product already filled in from the typed
    // code.
    back.last();
    EXPECT_EQ(back.field("PROD_ID").text(), "P001");
    // Exporting neither posts nor cancels the open line.
    EXPECT_TRUE(lines().isEditing());
}

TEST_F(BillCopy, CountOrderPickShowsTheChosenNumber) {
    fx.sql().execute("INSERT INTO CPETITION_MASTER (MASTERBILLID, BILL_DATE) VALUES ('C0001', '2008/02/01')");
    fx.sql().execute("INSERT INTO CPETITION_MASTER (MASTERBILLID, BILL_DATE) VALUES ('C0002', '2008/02/02')");
    script.attach(fx.prompter);
    WindowChoice pick;
    pick.kind = WindowChoice::Kind::Rows;
    pick.keys = {{{"", Value("C0002")}}};
    script.queueChoice(pick);
    const std::string before = billText();
    ASSERT_TRUE(ed().press(ActionId::CountOrderImport));
    // The whole list is compared, so the chosen number must be the only text shown.
    EXPECT_EQ(texts(), std::vector<std::string>{"C0002"});
    EXPECT_EQ(billText(), before);
}

// A bill stored with a line beyond ±2,147,483,647 (before amounts were held to that range) is not
// copied into a new bill: the copy is refused and the operator stays on the stored bill.
TEST_F(BillCopy, CopyOfABillWithAnAmountBeyondTheRangeIsRefused) {
    // Written by SQL, past the editor's own checks; the lines are then reloaded so the screen
    // holds the 4E16 amount when the copy is asked for.
    fx.sql().execute("UPDATE SAL_SUB SET AMT = 4E16, V_QTY = 1E15 WHERE MASTERBILLID = :ID AND PROD_ID = 'P001'",
                     {{"ID", source}});
    loadLines(ed());
    fx.prompter.take();
    // The press is handled although the copy is refused. The refusal shows in the single message
    // and in the set staying in browse on the source bill.
    ASSERT_TRUE(ed().press(ActionId::CopyBill));
    EXPECT_EQ(texts(), std::vector<std::string>{lines::msg::kOutOfRange});
    EXPECT_EQ(master().state(), DataSetState::Browse);
    EXPECT_EQ(text("MASTERBILLID"), source);
}
