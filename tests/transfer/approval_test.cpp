/*
 * Presses the editor's approval button on a bill saved during set-up and compares the database row
 * with what the screen shows afterwards. The outcomes covered are the mark being set and withdrawn
 * under different settings, refusals for a missing right or an open edit, the freeze on an
 * approved bill, and the start of the batch approval program. The last test makes the approval run
 * into a row held by another transaction. Refusals are recognised by the prompts collected in the
 * fixture, so set-up empties these before a test begins.
 */
#include <chrono>
#include <thread>

#include "../bill/BillFixture.h"
#include "bill/guards.h"
#include "bill/messages.h"
#include "entry/messages.h"
#include "support/RowNames.h"
#include "transfer/messages.h"

using namespace morvel;
using namespace morvel::test;

namespace {

class Approval : public BillTest {
protected:
    std::string id;
    void SetUp() override {
        BillTest::SetUp();
        id = saveNewBill();  // dated 2008/02/27
        // Launches and prompts are emptied last, so the exact counts in the tests cover only what
        // the test itself caused.
        fx.launcher.launches.clear();
        fx.prompter.take();
    }
    // Reads the row from the database rather than the record set, so a screen that differs from
    // the table is noticed. The column name is pasted into the statement and must be a literal;
    // the id is bound.
    std::string stored(const char* column) {
        return one(std::string("SELECT ") + column + " FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", id}});
    }
    // Needs a rights row for FormMorvel. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    void setRight(const char* right, int value) {
        RecordSet& p = ed().Power;
        ASSERT_TRUE(p.locate("Form_name", Value("FormMorvel")));
        p.edit();
        p.field(right).setInteger(value);
        p.post();
    }
    // The press counts as handled even when the approval is refused, so callers must look at the
    // prompts and the stored mark to learn the outcome.
    void approve() { ASSERT_TRUE(ed().press(ActionId::Approve)); }
};

// One setting and the mark and accounting date expected after the first press.
struct ToggleCase {
    const char* name;
    int salchkud;
    const char* agreeAfterApprove;
    const char* accDateAfterApprove;
};

class ApprovalRule : public Approval, public ::testing::WithParamInterface<ToggleCase> {};

}  // namespace

TEST_P(ApprovalRule, TogglesTheStoredMarkAndTheScreenFollows) {
    const ToggleCase& c = GetParam();
    ed().settings.SALCHKUD = c.salchkud;
    // Gives the accounting date a known start that differs from the clock set below: with setting
    // 0 it moves from 2008/02/27 to 2008/03/05, otherwise it stays. The statement goes past the
    // screen, hence the refresh.
    fx.sql().execute("UPDATE SAL_MASTER SET ACC_DATE = '2008/02/27' WHERE MASTERBILLID = :ID", {{"ID", id}});
    ed().action(ActionId::Refresh).run();
    fx.clock.set(DateTime{2008, 3, 5, 9, 0, 0, 0});

    approve();
    EXPECT_EQ(stored("AGREE"), c.agreeAfterApprove);
    EXPECT_EQ(stored("ACC_DATE"), c.accDateAfterApprove);
    EXPECT_EQ(text("MASTERBILLID"), id);
    EXPECT_EQ(text("AGREE"), c.agreeAfterApprove) << "the list is reloaded";
    EXPECT_EQ(text("ACC_DATE"), c.accDateAfterApprove);
    EXPECT_EQ(master().state(), DataSetState::Browse);

    // The same button withdraws; the accounting date stays where approving put it.
    fx.clock.set(DateTime{2008, 3, 9, 9, 0, 0, 0});
    // The clock now stands at 2008/03/09, so a withdrawal that wrote the date again would be
    // visible against 2008/03/05.
    approve();
    // Settings 0 and 1 go from Y back to N; with 2 the mark was never set and stays N.
    EXPECT_EQ(stored("AGREE"), c.salchkud == 0 || c.salchkud == 1 ? "N" : c.agreeAfterApprove);
    EXPECT_EQ(stored("ACC_DATE"), c.accDateAfterApprove);
    EXPECT_TRUE(fx.prompter.shown.empty()) << shownTexts();
}

INSTANTIATE_TEST_SUITE_P(Salchkud, ApprovalRule,
                         ::testing::Values(ToggleCase{"ZeroMovesTheAccountingDate", 0, "Y", "2008/03/05"},
                                           ToggleCase{"OneSetsOnlyTheMark", 1, "Y", "2008/02/27"},
                                           ToggleCase{"OtherValuesChangeNothing", 2, "N", "2008/02/27"}),
                         test::ByName());

TEST_F(Approval, WithoutTheRightNothingChanges) {
    setRight("S_AGREE", 0);
    approve();
    EXPECT_TRUE(saw(msg::NoRight));
    EXPECT_EQ(stored("AGREE"), "N");

    // The batch approval asks for the same right as the button.
    fx.prompter.take();
    ASSERT_TRUE(ed().press(ActionId::BatchApprove));
    EXPECT_TRUE(saw(msg::NoRight));
    EXPECT_TRUE(fx.launcher.launches.empty());
}

TEST_F(Approval, RefusedWhileTheBillIsEditedOrInserted) {
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    approve();
    ASSERT_EQ(fx.prompter.shown.size(), 1u);
    EXPECT_EQ(fx.prompter.shown[0].kind, PromptKind::Warning);
    EXPECT_EQ(fx.prompter.shown[0].text, transfer::msg::kNotBrowsing);
    EXPECT_EQ(stored("AGREE"), "N");
    EXPECT_EQ(master().state(), DataSetState::Edit) << "the edit goes on untouched";
    // The interrupted edit can still be saved, and the refused approval has left no mark in what
    // it writes.
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(stored("AGREE"), "N");

    fx.prompter.take();
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    approve();
    EXPECT_TRUE(saw(transfer::msg::kNotBrowsing));
    EXPECT_EQ(master().state(), DataSetState::Insert);
}

TEST_F(Approval, ApprovedBillIsFrozenUntilTheApprovalIsWithdrawn) {
    approve();
    EXPECT_FALSE(ed().run([this] { bill::editBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kApproved));
    EXPECT_EQ(master().state(), DataSetState::Browse);

    approve();
    EXPECT_EQ(stored("AGREE"), "N");
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    addLine({"P002", 2, 50});
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    // One line from set-up plus the one added here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", id}}), 2);
}

TEST_F(Approval, ClosedPeriodStillAllowsApproval) {
    // The closing row is dated one day after the bill, which puts the bill inside the closed
    // period.
    fx.sql().execute("INSERT INTO X_DAYPOS_MASTER (SAL_DATE) VALUES ('2008/02/28')");
    approve();
    EXPECT_EQ(stored("AGREE"), "Y");
    approve();
    EXPECT_EQ(stored("AGREE"), "N");
}

TEST_F(Approval, BatchApprovalStartsTheApprovalProgramOnce) {
    ASSERT_TRUE(ed().press(ActionId::BatchApprove));
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "OKAVEL.EXE");
    EXPECT_EQ(fx.launcher.launches[0].args, (std::vector<std::string>{"1", text("STOCK_ID")}));
    EXPECT_EQ(text("STOCK_ID"), "01");

    // With the program listed as running, the second press is still handled but the launch count
    // stays at 1.
    fx.launcher.running.push_back("OKAVEL.EXE");
    ASSERT_TRUE(ed().press(ActionId::BatchApprove));
    EXPECT_EQ(fx.launcher.launches.size(), 1u);
}

// Another workstation holds the bill's row (its save or deletion under way) when the button is
// pressed: the approval waits for it and then applies to what that workstation committed, with no
// server error shown and nothing of the other's work undone.
namespace {

// The statement is run with :ID bound to the bill and must touch exactly one row.
struct WaitCase {
    const char* name;
    const char* statement;
    const char* agree;  // "" when the bill is gone
};

class ApprovalWaiting : public Approval, public ::testing::WithParamInterface<WaitCase> {};

}  // namespace

TEST_P(ApprovalWaiting, ForASaveOrDeletionOnAnotherWorkstation) {
    const WaitCase& c = GetParam();
    fx.sql().startTransaction();
    ASSERT_EQ(fx.sql().execute(c.statement, {{"ID", id}}), 1);
    // The commit needs its own thread because approve() blocks this one until the row is released.
    // A failed ASSERT inside approve() returns only from that helper, so join() is still reached.
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fx.sql().commit();
    });
    approve();
    other.join();
    EXPECT_TRUE(fx.prompter.shown.empty()) << shownTexts();
    EXPECT_EQ(stored("AGREE"), c.agree);
    // Tests the first character: Y for the saved bill, the terminating zero for the deleted one.
    if (*c.agree) {
        EXPECT_EQ(stored("NOTE"), "other");
        EXPECT_EQ(text("AGREE"), "Y");
        EXPECT_EQ(text("NOTE"), "other");
    } else {
        EXPECT_NE(text("MASTERBILLID"), id) << "the reload drops the deleted bill";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Approval, ApprovalWaiting,
    ::testing::Values(WaitCase{"SavedMeanwhile", "UPDATE SAL_MASTER SET NOTE = 'other' WHERE MASTERBILLID = :ID", "Y"},
                      WaitCase{"DeletedMeanwhile", "DELETE FROM SAL_MASTER WHERE MASTERBILLID = :ID", ""}),
    test::ByName());
