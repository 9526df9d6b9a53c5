/*
 * Takes the deletion of a saved bill through its outcomes: declined, carried out, refused before
 * or after the question, and failed on the way. The tests plant rows over the fixture's own
 * connection, queue the operator's answer and run deleteBill through the editor, whose result
 * tells whether it went through. Row counts then show that an unfinished deletion left the bill in
 * place and no audit row behind.
 */
#include "BillFixture.h"
#include "bill/messages.h"

using namespace morvel;
using namespace morvel::test;

using BillDelete = BillTest;

TEST_F(BillDelete, DeletionKeepsAuditRowAndCopiesAndRemovesBillLinesAndVoucher) {
    // Two of the lines share a product, so the three copies expected below are counted per line,
    // not per product.
    const std::string id = saveNewBill({{"P001", 1, 10}, {"P001", 2, 10}, {"P002", 3, 10}});
    const db::Params p{{"ID", id}};
    fx.sql().execute("INSERT INTO ACC_MAIN (MASTERBILLID, SOURCE_ID, SOURCE_FLAG) VALUES ('V1', :ID, 'G')", p);
    fx.sql().execute("INSERT INTO ACC_MAST (MASTERBILLID, ITEM_NO) VALUES ('V1', 1)");
    fx.sql().execute("INSERT INTO ACC_MAST (MASTERBILLID, ITEM_NO) VALUES ('V1', 2)");
    // Moves the clock to the moment of deletion, which the audit row must carry: 09:05:07 on
    // 2008/03/04 becomes "20080304-090507", leading zeros kept.
    fx.clock.set(DateTime{2008, 3, 4, 9, 5, 7, 0});

    // The answer is queued first because the question is asked and answered inside the call.
    fx.prompter.queue("No");
    EXPECT_FALSE(ed().run([this] { bill::deleteBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kConfirmDelete));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATA_DEL_HIST"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);

    fx.prompter.queue("Yes");
    ASSERT_TRUE(ed().run([this] { bill::deleteBill(ed()); })) << shownTexts();
    // In SQL a null operand makes the whole || chain null, so this one comparison also proves that
    // all four columns are filled.
    EXPECT_EQ(one("SELECT FORM_NAME || '|' || DEL_DATE || '|' || DEL_TIMESTAMP || '|' || DEL_USER FROM DATA_DEL_HIST "
                  "WHERE MASTERBILLID = :ID",
                  p),
              "FormMorvel|2008/03/04|20080304-090507|" + ed().settings.userid);
    // Matching the name as well shows that the copy holds the bill's contents, not just its
    // number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER_TEMP WHERE MASTERBILLID = :ID AND SALES_NAME = '王小明'", p), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB_TEMP WHERE MASTERBILLID = :ID", p), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER WHERE MASTERBILLID = :ID", p), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", p), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACC_MAIN"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACC_MAST"), 0);
    EXPECT_TRUE(master().isEmpty());
    // No change may stay pending in the emptied data set, where a later save could pick it up.
    EXPECT_EQ(master().changeCount(), 0);
}

TEST_F(BillDelete, GuardsRefuseInOrderAndWriteNothing) {
    const std::string id = saveNewBill();
    const db::Params p{{"ID", id}};
    struct Case {
        const char* name;
        const char* arrange;
        const char* message;
        bool asked;
    } cases[] = {
        {"closed by cost", "INSERT INTO X_DAYACC_MASTER (SAL_DATE) VALUES ('2008/02/27')", bill::msg::kCostClosedDelete, false},
        {"closed by backup table", "CREATE TABLE BKDEP20080301 (A INTEGER)", bill::msg::kClosedDelete, false},
        {"uploaded, even when closed", "UPDATE SAL_MASTER SET UPLOAD = 'Y' WHERE MASTERBILLID = :ID", bill::msg::kUploaded,
         false},
    };
    // The arrangements pile up, since none is undone: the second case is closed by cost as well,
    // and the third is closed both ways and uploaded. Each must show its own message, so the order
    // of the cases is part of the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx.prompter.take();
        // Parameters are passed only to a statement that names :ID.
        if (std::string(c.arrange).find(":ID") != std::string::npos)
            fx.sql().execute(c.arrange, p);
        else
            fx.sql().execute(c.arrange);
        // A "Yes" stands ready so that a guard that failed to refuse would let the deletion go on
        // and be noticed. It is cleared after each case, or the next one would find it in the
        // queue.
        fx.prompter.queue("Yes");
        EXPECT_FALSE(ed().run([this] { bill::deleteBill(ed()); }));
        EXPECT_TRUE(saw(c.message)) << shownTexts();
        EXPECT_EQ(saw(bill::msg::kConfirmDelete), c.asked);
        fx.prompter.answers.clear();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATA_DEL_HIST"), 0);
}

TEST_F(BillDelete, SettledOrPointOfSaleBillsAreRefusedAfterTheQuestion) {
    const std::string id = saveNewBill();
    const db::Params p{{"ID", id}};
    fx.sql().execute("INSERT INTO REC_SUB (TRAN_BILLID, FLAG, PATCH_AMT) VALUES (:ID, '銷貨', 3)", p);
    fx.prompter.queue("Yes");
    EXPECT_FALSE(ed().run([this] { bill::deleteBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kConfirmDelete));
    EXPECT_TRUE(saw(bill::msg::kSettled));

    // With the settlement gone, the next refusal can only come from the POSTOSALE row.
    fx.sql().execute("DELETE FROM REC_SUB");
    fx.sql().execute("INSERT INTO POSTOSALE (MASTERBILLID) VALUES (:ID)", p);
    fx.prompter.queue("Yes");
    EXPECT_FALSE(ed().run([this] { bill::deleteBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kFromPos));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATA_DEL_HIST"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER_TEMP"), 0);
}

TEST_F(BillDelete, FailingCopyDeletesNothing) {
    const std::string id = saveNewBill();
    // A copy kept from an earlier deletion of the same number makes the copy fail.
    fx.sql().execute("INSERT INTO SAL_MASTER_TEMP (MASTERBILLID) VALUES (:ID)", {{"ID", id}});
    fx.prompter.queue("Yes");
    EXPECT_FALSE(ed().run([this] { bill::deleteBill(ed()); }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DATA_DEL_HIST"), 0);
    // The bill also stays on screen: the data set is emptied only when the deletion succeeds.
    EXPECT_FALSE(master().isEmpty());
}
