/*
 * Puts customer codes on a bill through the editor and checks what follows in the header, the
 * shared switches, the closing-day label and the prompts. A fixture lays down six customers, each
 * with one trait that matters, and the tests choose among them on a new, saved or browsed bill. A
 * choice is either taken as a whole or refused with one prompt, leaving the header as it was. The
 * rule for accounting dates is also tested by itself, without a bill. Expected dates depend on
 * today being 2008/02/27.
 */
#include <map>

#include <stdexcept>

#include "../bill/BillFixture.h"
#include "CountingHeaderSteps.h"
#include "bill/BillState.h"
#include "entry/Window.h"
#include "header/HeaderState.h"
#include "header/customer.h"
#include "header/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Customers of every kind the customer box meets. Today is 2008/02/27.
class CustomerEntry : public BillTest {
public:
    void arrange() override {
        auto& c = fx.sql();
        c.execute("INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) VALUES ('E001', '王大明')");
        c.execute("INSERT INTO EMPLOYEE (EMPLOYEE_ID, EMPLOYEE_NAME) VALUES ('E002', '陳小華')");
        // C100 has a value in every column the header takes over, and C200 below has few. Choosing
        // one after the other shows which values fall back to a default and whether anything of
        // C100 stays behind. C999, named here as CUST_IDAC, has no customer row of its own.
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG, SALES_ID, FREI_ADD, TEL_1, "
                  "BUSINESS_NUM, CARDER_ID, CUST_IDAC, U_DIS, PRO_USE, CQ_USE, ACC_SALIN, CLOSE_ACCDATE) VALUES "
                  "('C100', '大同商行', '1', '2', 'E001', '台北市中正區1號', '02-1234', '52907440', 'K1', 'C999', 95, "
                  "1, 2, '4112', 25)");
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG, SALES_ID) VALUES "
                  "('C200', '小吃店', '0', '0', 'E002')");
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, STATE) VALUES ('C300', '歇業商店', 'True')");
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, STATE, ACC_LIMIT_DAY) VALUES ('C400', '欠款行', 'False', 30)");
        // The number is stored without complaint; it fails only when the customer is chosen and
        // the stored value is checked.
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, BUSINESS_NUM) VALUES ('C500', '錯號行', '10000008')");
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, ACC_LIMIT_DAY) VALUES ('C600', '準時行', 30)");
        // C400 owes on a bill booked exactly 30 days ago; C600 on one booked a day later.
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, ACC_DATE, SURPLUS, PD_DEPID) "
                  "VALUES ('S200801280001', '2008/01/28', 'C400', '2008/01/28', 10, '')");
        // One day later than C400's bill: 29 days old on 2008/02/27 against a limit of 30, so
        // still within the term.
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, ACC_DATE, SURPLUS, PD_DEPID) "
                  "VALUES ('S200801290001', '2008/01/29', 'C600', '2008/01/29', 10, '')");
        // Far older than the limit, but with nothing left to pay. It shows that age alone does not
        // make a customer overdue.
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, ACC_DATE, SURPLUS, PD_DEPID) "
                  "VALUES ('S200801010001', '2008/01/01', 'C600', '2008/01/01', 0, '')");
    }
    void SetUp() override {
        BillTest::SetUp();
        // Set after the base SetUp so that nothing there can replace them. 4111 is the account
        // used for a customer without one, and Sal_Acc_Chk 0 turns the overdue test on.
        ed().settings.ACC_SALIN = "4111";
        ed().settings.Sal_Acc_Chk = 0;
    }

    // Setting the field runs the customer's validation, and run() turns a refusal into false, so
    // the result tells whether the customer was accepted.
    bool choose(const std::string& code) {
        return ed().run([&] { master().field("CUST_ID").setText(code); });
    }
    bool terminalEnabled() { return ed().action(ActionId::TerminalRead).enabled; }
    /// The header as text, field by field.
    std::map<std::string, std::string> header() {
        // Copies the values, so a snapshot taken before a choice can be compared with the header
        // after it, including fields no test names.
        std::map<std::string, std::string> out;
        for (const auto& f : master().fields()) out[f->name()] = f->text();
        return out;
    }
};

TEST_F(CustomerEntry, ChosenCustomerFillsTheHeader) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    ASSERT_TRUE(choose("C100"));
    const std::map<std::string, std::string> want = {
        {"CUST_ID", "C100"},        {"CUST_NAME", "大同商行"}, {"CARTER_ID", "K1"},
        {"CUST_IDAC", "C999"},      {"U_DIS", "95"},           {"TAX_KIND", "1"},
        {"PRICE_FLAG", "2"},        {"SALES_ID", "E001"},      {"SALES_NAME", "王大明"},
        {"REC_MEM", "大同商行"},    {"REC_ADD", "台北市中正區1號"}, {"REC_PHONE", "02-1234"},
        {"BUSINESS_NUM", "52907440"}, {"ACC_SALIN", "4112"},
        {"ACC_DATE", "2008/03/04"},  // closing on the 25th: a bill of the 27th counts from 31 − 25 days on
    };
    // The accounting date crosses a leap day: six days from 2008/02/27 are the 28th, the 29th and
    // four days of March. The account is C100's own 4112, which goes before the setting's 4111.
    for (const auto& [field, value] : want) EXPECT_EQ(text(field.c_str()), value) << field;
    // The two switches are C100's PRO_USE of 1 and CQ_USE of 2; they are kept in the editor's
    // shared state and not in the header.
    EXPECT_EQ(ed().shared.promotionSwitch, 1);
    EXPECT_EQ(ed().shared.quotationSwitch, 2);
    EXPECT_EQ(ed().shared.closingDay, 25);
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "25");
    EXPECT_TRUE(terminalEnabled());
    EXPECT_TRUE(fx.prompter.shown.empty());
}

TEST_F(CustomerEntry, EmptyCustomerValuesTakeTheirDefaultsAndNoAccountLeaksFromTheLastCustomer) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    ASSERT_TRUE(choose("C100"));
    // Replaces the customer on the same unsaved bill, so each value that C200 lacks must be reset
    // rather than skipped.
    ASSERT_TRUE(choose("C200"));
    EXPECT_EQ(text("U_DIS"), "100");
    EXPECT_EQ(text("ACC_SALIN"), "4111") << "C200 has no account of its own: the setting's, not C100's";
    // Without a closing day of its own a customer counts as closing on the 31st. No bill day comes
    // after that, so the accounting date falls back from 2008/03/04 to the bill date.
    EXPECT_EQ(ed().shared.closingDay, 31);
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "31");
    EXPECT_EQ(text("ACC_DATE"), "2008/02/27");
    EXPECT_EQ(text("SALES_NAME"), "陳小華");
    EXPECT_EQ(text("CARTER_ID"), "");
    EXPECT_EQ(ed().shared.promotionSwitch, 0);

    // The next bill starts from the setting again.
    ASSERT_TRUE(ed().run([this] { master().cancel(); }));
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_EQ(text("ACC_SALIN"), "4111");
}

// One refused choice: the code typed, and the text and kind of the single prompt it must bring up.
// `name` becomes part of the test's name.
struct Refusal {
    const char* name;
    const char* code;
    const char* text;
    PromptKind kind;
};

class CustomerRefusal : public CustomerEntry, public ::testing::WithParamInterface<Refusal> {};

// C100 is accepted first so that the header holds real values. Against an empty header, a refusal
// that wiped the fields would go unnoticed.
TEST_P(CustomerRefusal, LeavesTheHeaderAsItWas) {
    const Refusal& c = GetParam();
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    ASSERT_TRUE(choose("C100"));
    const auto was = header();
    ed().shared.closingDay = 25;
    // Empties the list of prompts, so that the one counted below can only come from the refused
    // choice.
    fx.prompter.take();
    EXPECT_FALSE(choose(c.code));
    auto shown = fx.prompter.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].kind, c.kind);
    EXPECT_EQ(header(), was) << "nothing of the refused customer reaches the header";
    EXPECT_EQ(ed().shared.closingDay, 25);
    // The switch still has C100's value: a refusal must spare the shared state as well as the
    // header.
    EXPECT_EQ(ed().shared.promotionSwitch, 1);
    EXPECT_EQ(fx.prompter.lastFocus, ctl::CustomerBox);
}

// C400's unpaid bill is exactly 30 days old, so the limit day itself already counts as overdue. An
// empty code gets the same answer as an unknown one. The bad business number is the one case shown
// as a message and not as a warning.
INSTANTIATE_TEST_SUITE_P(
    CustomerEntry, CustomerRefusal,
    ::testing::Values(Refusal{"UnknownCode", "C999", header::msg::kWrongCustomer, PromptKind::Warning},
                      Refusal{"EmptyCode", "", header::msg::kWrongCustomer, PromptKind::Warning},
                      Refusal{"Stopped", "C300", header::msg::kCustomerStopped, PromptKind::Warning},
                      Refusal{"OverdueOnTheCutOffDay", "C400", header::msg::kPaymentOverdue, PromptKind::Warning},
                      Refusal{"StoredBusinessNumberFailsTheCheck", "C500", header::msg::kBusinessNumBad,
                              PromptKind::Message}),
    test::ByName());

TEST_F(CustomerEntry, UnknownCustomerDisablesTheTerminalButtonUntilOneIsChosen) {
    ed().action(ActionId::TerminalRead);  // the terminal import's button, as its folder registers it
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_FALSE(choose("NOPE"));
    EXPECT_FALSE(terminalEnabled());
    // C300 exists but is stopped. Finding a customer is not enough to enable the button again; the
    // choice has to be accepted.
    EXPECT_FALSE(choose("C300"));
    EXPECT_FALSE(terminalEnabled());
    EXPECT_TRUE(choose("C200"));
    EXPECT_TRUE(terminalEnabled());
}

TEST_F(CustomerEntry, OverdueTestOnlyWithTheSettingAndALimit) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_TRUE(choose("C600")) << "its unpaid bill is one day inside the limit";
    // Now the overdue test is off, and C400, refused under the fixture's setting of 0, is accepted
    // with the same unpaid bill.
    ed().settings.Sal_Acc_Chk = 1;
    EXPECT_TRUE(choose("C400"));
}

// With no limit of days the customer's unpaid bills are not looked at, however old.
struct NoLimitCase {
    const char* name;
    // Kept as SQL text so that NULL can stand beside the numbers.
    const char* limit;  // ACC_LIMIT_DAY as SQL
};

class CustomerWithoutALimit : public CustomerEntry, public ::testing::WithParamInterface<NoLimitCase> {};

TEST_P(CustomerWithoutALimit, IsNotRefusedForOverdueBills) {
    const NoLimitCase& c = GetParam();
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    // Only the limit changes; the unpaid bill of 2008/01/28 stays. With its limit of 30 the
    // customer would be refused, so acceptance shows that the limit decides. A negative limit must
    // also mean none, since taken as a number of days it would put the cut-off after today.
    fx.sql().execute(std::string("UPDATE CUSTOMER SET ACC_LIMIT_DAY = ") + c.limit + " WHERE CUST_ID = 'C400'");
    EXPECT_TRUE(choose("C600"));
    EXPECT_TRUE(choose("C400")) << "limit " << c.limit;
}

INSTANTIATE_TEST_SUITE_P(CustomerEntry, CustomerWithoutALimit,
                         ::testing::Values(NoLimitCase{"Zero", "0"}, NoLimitCase{"Negative", "-5"},
                                           NoLimitCase{"Null", "NULL"}),
                         test::ByName());

struct AccountingDateCase {
    const char* name;
    const char* billDate;
    int closingDay;
    const char* want;
};

// Needs neither an editor nor a database, as accountingDate works from its two arguments alone.
class AccountingDate : public ::testing::TestWithParam<AccountingDateCase> {};

TEST_P(AccountingDate, FromTheClosingDay) {
    const AccountingDateCase& c = GetParam();
    EXPECT_EQ(header::accountingDate(c.billDate, c.closingDay), c.want);
}

// When the bill's day is after the closing day, the date moves on by 31 minus the closing day;
// otherwise it stays. For 2008/12/31 and day 20 that is 11 days, giving 2009/01/11. Closing day 0
// lies before every bill day and always adds 31: 2008/02/01 becomes 2008/03/03.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountingDate,
    ::testing::Values(AccountingDateCase{"AfterTheClosingDay", "2008/02/27", 25, "2008/03/04"},
                      AccountingDateCase{"OnTheClosingDay", "2008/02/27", 27, "2008/02/27"},
                      AccountingDateCase{"OneDayAfter", "2008/02/27", 26, "2008/03/03"},
                      AccountingDateCase{"MonthEndClosing", "2008/02/27", 31, "2008/02/27"},
                      AccountingDateCase{"AcrossTheYear", "2008/12/31", 20, "2009/01/11"},
                      AccountingDateCase{"NoClosingDay", "2008/02/01", 0, "2008/03/03"}),
    test::ByName());

TEST_F(CustomerEntry, EditedBillKeepsItsAccountingDate) {
    const std::string id = saveNewBill();
    ASSERT_TRUE(ed().run([this] { master().edit(); }));
    // A date that C100's closing day would not produce: on a new bill the choice gives 2008/03/04.
    // Finding it unchanged after the choice shows that editing does not work the date out again,
    // though the name and the closing-day label do follow the customer.
    master().field("ACC_DATE").setText("2008/02/28");
    ASSERT_TRUE(choose("C100"));
    EXPECT_EQ(text("ACC_DATE"), "2008/02/28");
    EXPECT_EQ(text("CUST_NAME"), "大同商行");
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "25");
    (void)id;
}

TEST_F(CustomerEntry, ClosingDayFollowsTheBillOnScreen) {
    // Only moves between saved bills and chooses nothing. All rows are fetched first so that
    // locate can find the bill wherever it stands. C600 has no closing day, hence 31.
    ASSERT_TRUE(ed().run([this] {
        master().fetchAll();
        master().locate("CUST_ID", Value("C600"));
    }));
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "31");
    // Changed in the database before the move to C400's bill, which must then show the customer's
    // new values.
    fx.sql().execute("UPDATE CUSTOMER SET CLOSE_ACCDATE = 20, PRO_USE = 3 WHERE CUST_ID = 'C400'");
    ASSERT_TRUE(ed().run([this] { master().locate("CUST_ID", Value("C400")); }));
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "20");
    EXPECT_EQ(ed().shared.promotionSwitch, 3);
}

TEST_F(CustomerEntry, LeavingTheBoxRefillsTheSourceListOnlyForANewBill) {
    // The counting steps keep a reference to this variable, so it is declared before they are put
    // in place and stays in scope for every exit from the box below.
    int refills = 0;
    countSourceListRefills(ed(), refills);
    // Runs the handler registered for leaving the customer box, which is what the window does when
    // the focus moves away.
    auto leave = [this] { return ed().run(ed().controls.onExit.at(ctl::CustomerBox)); };
    EXPECT_TRUE(leave());
    EXPECT_EQ(refills, 0) << "browsing";
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_TRUE(leave());
    EXPECT_EQ(refills, 1);
    ASSERT_TRUE(ed().run([this] { master().cancel(); }));
    saveNewBill();
    ASSERT_TRUE(ed().run([this] { master().edit(); }));
    EXPECT_TRUE(leave());
    EXPECT_EQ(refills, 1) << "editing";
    // A null is refused before anything is replaced. The count reaching 2 further down proves that
    // the counting steps are still in place after the exception.
    EXPECT_THROW(header::headerState(ed()).replaceSteps(nullptr), std::invalid_argument)
        << "the header cannot be left without its steps";
    ASSERT_TRUE(ed().run([this] { master().cancel(); }));
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_TRUE(leave()) << "the steps in place stay";
    EXPECT_EQ(refills, 2);
}

TEST_F(CustomerEntry, PickDialogPutsTheChosenCustomerOnTheBill) {
    // The pick dialog hangs on the box's double-click, registered among the change handlers under
    // a name derived from the box.
    auto& pick = ed().controls.onChange.at(ctl::doubleClick(ctl::CustomerBox));
    std::string caption;
    std::vector<std::string> captions;
    // Plays the user while the dialog is open: looks at it, moves to C200 and accepts. The
    // captions are copied here because the window's rows are at hand only inside this call.
    fx.prompter.onWindow = [&](Window& w) {
        caption = w.caption();
        EXPECT_TRUE(w.locate({{"CUST_ID", Value("C200")}}));
        RecordSet* rows = w.rows();
        for (const auto& f : rows->fields()) captions.push_back(f->caption);
        w.accept();
        return true;
    };
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    ASSERT_TRUE(ed().run(pick));
    EXPECT_EQ(caption, "資料查詢擷取");
    EXPECT_EQ(text("CUST_ID"), "C200");
    EXPECT_EQ(text("SALES_NAME"), "陳小華") << "the pick runs the customer's validation";
    // Asserted first, as the checks below read the first and the 46th caption by index.
    ASSERT_GE(captions.size(), 46u);
    EXPECT_EQ(captions[0], "客戶代號");
    EXPECT_EQ(captions[45], "貨運");

    // A cancelled pick changes nothing; a refused pick leaves the bill too.
    fx.prompter.onWindow = [](Window& w) {
        // Cancelling is no failure: run() still returns true, and the bill keeps the customer
        // picked before.
        w.cancel();
        return true;
    };
    ASSERT_TRUE(ed().run(pick));
    EXPECT_EQ(text("CUST_ID"), "C200");
    // The list offers stopped customers too. C300 can be picked, and it is the validation after
    // the pick that refuses it, so run() returns false and C200 stays.
    fx.prompter.onWindow = [](Window& w) {
        w.locate({{"CUST_ID", Value("C300")}});
        w.accept();
        return true;
    };
    EXPECT_FALSE(ed().run(pick));
    EXPECT_EQ(text("CUST_ID"), "C200");
    EXPECT_TRUE(saw(header::msg::kCustomerStopped));
}

}  // namespace
