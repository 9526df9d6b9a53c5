/*
 * These tests follow an electronic invoice number from the range table to the saved bill. Taking a
 * number turns the range's state from B to E and remembers the following number in ed().shared;
 * saving writes that number back and returns the state to B, while cancelling or closing the
 * editor frees the range without using a number. A save of a new electronic bill needs the lock
 * still in place. Correcting the number of a stored bill is a separate path that asks for the text
 * and updates the row. Most checks read the table directly, so they see what was really written.
 */
#include "../bill/BillFixture.h"
#include "bill/messages.h"
#include "header/invoice.h"
#include "header/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

class InvoiceNumbers : public BillTest {
protected:
    void arrange() override {
        // Two ranges cover the same dates and differ in MCH_NO. The tests draw on the 'ZZZZ' one;
        // the 'P001' one is there to show that it stays untouched.
        fx.sql().execute("INSERT INTO EINVOICE_WORD (EWORD, CURR_NUMER, STATE, INI_DATE, END_DATE, MCH_NO) "
                         "VALUES ('AB', '00001234', 'B', '2008/01/01', '2008/02/29', 'ZZZZ')");
        fx.sql().execute("INSERT INTO EINVOICE_WORD (EWORD, CURR_NUMER, STATE, INI_DATE, END_DATE, MCH_NO) "
                         "VALUES ('PS', '00000001', 'B', '2008/01/01', '2008/02/29', 'P001')");
    }
    // State and counter are read as one string, so a single comparison covers both: "E00001234" is
    // a locked range at 00001234.
    std::string range() {
        return one("SELECT STATE || CURR_NUMER FROM EINVOICE_WORD WHERE MCH_NO = 'ZZZZ'");
    }
    void electronicBill(const char* invoiceDate = "2008/02/27") {
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader();
        // The class goes in before the date because choosing it on a new bill fills in the date
        // itself; the other way round it would overwrite the date the caller asked for.
        master().field("INVOICE_CLASS").setText("6,電子式");
        master().field("INVOICE_DATE").setText(invoiceDate);
    }
    /// Presses the button; a refusal ends the press quietly after its message.
    void take() { ASSERT_TRUE(ed().press(ActionId::TakeInvoiceNumber)); }
};

TEST_F(InvoiceNumbers, TakingLocksTheRangeAndTheSaveAdvancesAndFreesIt) {
    electronicBill();
    take();
    EXPECT_EQ(text("INVOICE_NUM"), "AB00001234");
    EXPECT_EQ(range(), "E00001234");
    // The next number, 00001234 + 1, is held in the shared state while the table still shows the
    // old counter. The save stores it, taking the range from "E00001234" to "B00001235".
    EXPECT_EQ(ed().shared.keptInvoiceNumber, "00001235");
    take();
    EXPECT_TRUE(saw(header::msg::kInvoiceLocked)) << "a second number for the same bill";

    addLine({});
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(range(), "B00001235");
    EXPECT_EQ(ed().shared.keptInvoiceNumber, "");
    EXPECT_EQ(one("SELECT INVOICE_NUM FROM SAL_MASTER"), "AB00001234");
    EXPECT_EQ(one("SELECT STATE FROM EINVOICE_WORD WHERE MCH_NO = 'P001'"), "B");

    // Editing the saved bill later takes no number and so has no lock of its own to lose.
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(range(), "B00001235");
}

TEST_F(InvoiceNumbers, CancelFreesTheRangeWithoutAdvancingIt) {
    electronicBill();
    take();
    // Nothing was saved, so the counter stays and 00001234 can be given to another bill.
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    EXPECT_EQ(range(), "B00001234");
    EXPECT_EQ(ed().shared.keptInvoiceNumber, "");
}

TEST_F(InvoiceNumbers, ClosingTheEditorFreesTheRange) {
    electronicBill();
    take();
    // Destroying the editor with the bill still unsaved must release the lock, or the range would
    // stay at E.
    fx.editor.reset();
    EXPECT_EQ(range(), "B00001234");
}

TEST_F(InvoiceNumbers, LockedRangeLostLockOrNoRangeGiveNoNumber) {
    // A range already at E looks the same as one locked by another bill, so no number is given.
    fx.sql().execute("UPDATE EINVOICE_WORD SET STATE = 'E' WHERE MCH_NO = 'ZZZZ'");
    electronicBill();
    take();
    EXPECT_TRUE(saw(header::msg::kInvoiceLocked));
    EXPECT_EQ(text("INVOICE_NUM"), "");
    fx.sql().execute("UPDATE EINVOICE_WORD SET STATE = 'B' WHERE MCH_NO = 'ZZZZ'");

    // 2008/03/01 is a real date past the range's end of 2008/02/29, so no range is found;
    // 2008/02/30 is not a date at all and gets its own message.
    master().field("INVOICE_DATE").setText("2008/03/01");
    take();
    EXPECT_TRUE(saw(header::msg::kNoInvoiceRange));
    master().field("INVOICE_DATE").setText("2008/02/30");
    take();
    EXPECT_TRUE(saw(header::msg::kInvoiceDateBad));
    EXPECT_EQ(text("INVOICE_NUM"), "");
    EXPECT_EQ(range(), "B00001234");

    // Someone released the range by hand meanwhile: the save is refused.
    master().field("INVOICE_DATE").setText("2008/02/27");
    take();
    // The lock is checked again at the save, not just when the number is taken. The refused bill
    // stays in Insert.
    fx.sql().execute("UPDATE EINVOICE_WORD SET STATE = 'B' WHERE MCH_NO = 'ZZZZ'");
    addLine({});
    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kInvoiceLockLost));
    EXPECT_EQ(master().state(), DataSetState::Insert);
}

TEST_F(InvoiceNumbers, OtherInvoiceKindsOrIncompleteDatesDoNothing) {
    // A date one character short counts as unfinished and is passed over without a message, unlike
    // the full-length but impossible 2008/02/30.
    electronicBill("2008/02/2");
    take();
    master().field("INVOICE_CLASS").setText("3,三聯式");
    master().field("INVOICE_DATE").setText("2008/02/27");
    take();
    EXPECT_EQ(text("INVOICE_NUM"), "");
    EXPECT_TRUE(fx.prompter.shown.empty()) << shownTexts();
    EXPECT_EQ(range(), "B00001234");
}

TEST_F(InvoiceNumbers, CorrectingAStoredNumberPassesTheGuardsAndReloads) {
    const std::string id = saveNewBill();
    // The answer is queued first because the button's prompt consumes it during the press.
    auto correct = [this](const char* answer) {
        fx.prompter.queue(answer);
        ASSERT_TRUE(ed().press(ActionId::InvoiceNumber));
    };
    // A blank answer changes nothing. Eleven characters are too many, while " CD00000009 " is
    // trimmed to ten and stored.
    correct("  ");
    EXPECT_EQ(one("SELECT COALESCE(INVOICE_NUM, '') FROM SAL_MASTER"), "");
    correct("AB123456789");
    EXPECT_TRUE(saw(header::msg::kInvoiceNumberTooLong));
    correct(" CD00000009 ");
    EXPECT_EQ(one("SELECT INVOICE_NUM FROM SAL_MASTER"), "CD00000009");
    EXPECT_EQ(text("INVOICE_NUM"), "CD00000009");
    EXPECT_EQ(text("MASTERBILLID"), id);

    fx.sql().execute("UPDATE SAL_MASTER SET AGREE = 'Y'");
    // The approval was written straight to the table, so the dataset is reopened for the editor to
    // see it.
    master().close();
    master().open();
    correct("EF00000001");
    EXPECT_TRUE(saw(bill::msg::kApproved));
    EXPECT_EQ(one("SELECT INVOICE_NUM FROM SAL_MASTER"), "CD00000009");
}

// A new electronic bill with a number typed by hand needs the range covering its date locked.
struct UnlockedCase {
    const char* name;
    const char* invoiceDate;
    const char* rangeState;
};

class InvoiceRangeNotLocked : public InvoiceNumbers, public ::testing::WithParamInterface<UnlockedCase> {};

TEST_P(InvoiceRangeNotLocked, NewElectronicBillIsRefused) {
    const UnlockedCase& c = GetParam();
    fx.sql().execute("UPDATE EINVOICE_WORD SET STATE = :S WHERE MCH_NO = 'ZZZZ'", {{"S", c.rangeState}});
    fx.prompter.take();
    electronicBill(c.invoiceDate);
    // Typing the number bypasses the button, so no lock is taken and the save must notice that
    // itself.
    master().field("INVOICE_NUM").setText("AB00000077");
    addLine({});
    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kInvoiceLockLost)) << shownTexts();
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
}

// Both rows leave the range at B. The first date lies inside the range, the second after its end,
// and the save is refused either way.
INSTANTIATE_TEST_SUITE_P(InvoiceNumbers, InvoiceRangeNotLocked,
                         ::testing::Values(UnlockedCase{"NumberTypedRangeFree", "2008/02/27", "B"},
                                           UnlockedCase{"NumberTypedNoRangeForTheDate", "2008/03/05", "B"}),
                         test::ByName());

TEST_F(InvoiceNumbers, EditedStoredElectronicBillSavesWithItsRangeReleased) {
    // A stored electronic bill edited later, its range long released, still saves.
    fx.sql().execute("UPDATE EINVOICE_WORD SET STATE = 'B' WHERE MCH_NO = 'ZZZZ'");
    electronicBill();
    take();
    addLine({});
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    // The first save has already released the range. The second must still pass, because the lock
    // is demanded of a new bill and not of an edited one.
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    master().field("NOTE").setText("later");
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(one("SELECT NOTE FROM SAL_MASTER"), "later");
}
