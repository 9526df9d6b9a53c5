/*
 * Tests the text the editor writes into its info memo for a customer, a product or a project, and
 * the header boxes, hint, lower pages and customer maintenance that go with it. One fixture seeds
 * the tables by SQL, and the tests then open a bill, set header fields or run a control's handler
 * and compare the resulting text. The handlers work on the bill on screen, so most tests begin
 * with a new bill for a chosen customer. The expected strings follow from the seeded rows, so a
 * changed row usually means a changed expectation further down.
 */
#include "../bill/BillFixture.h"
#include "platform/files/Ini.h"
#include "support/RowNames.h"
#include "views/info.h"
#include "views/messages.h"

using namespace morvel;
using namespace morvel::test;

namespace {

// The project memo prints this rule of 59 dashes twice, above and below the deliveries, and the
// comparison is exact, so the length matters.
const std::string kDashes(59, '-');

/// Customers with and without history, a product with purchases, projects and promotions, and a
/// project with consigned goods, deliveries, returns and money. Today is 2008/02/27.
class InfoMemo : public BillTest {
public:
    // The rows are picked so that a wrong filter, order or sum changes the expected text: dates
    // out of order, blank notes, promotions just outside today, and the same product consigned
    // twice.
    void arrange() override {
        auto& c = fx.sql();
        // The closing day 10 and PRO_USE 1 differ from what C001 gives, so a change of customer
        // inside an edit can be seen in the closing day box and the promotion switch. The phone,
        // fax and address feed the hint test.
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG, TEL_1, FAX, BUSINESS_ADD, "
                  "CLOSE_ACCDATE, PRO_USE, CQ_USE) VALUES ('C002', '永和商店', '0', '0', '02-2921-0000', "
                  "'02-2921-0001', '永和區中正路1號', 10, 1, 0)");
        // C003 gets no returns and no bills here, which is the case where the customer memo must
        // come out empty, without headings.
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG) VALUES ('C003', '新店超市', '0', '0')");
        c.execute("UPDATE CUSTOMER SET CLOSE_ACCDATE = '25' WHERE CUST_ID = 'C001'");
        // Returns of C001 (out of date order) and C002; notes of C001's bills, one blank, one empty.
        for (auto [key, cust, date, prod, qty, unit] :
             {std::tuple{"k1", "C001", "2008/01/10", "P001", 2.5, "個"},
              std::tuple{"k2", "C001", "2008/01/05", "ABCDEFGHIJKLMNOPQRST", 1.0, "箱"},
              std::tuple{"k3", "C002", "2008/01/07", "P002", 3.0, "串"}})
            c.execute("INSERT INTO SALBK_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, CUST_ID, PROD_ID, V_QTY, V_UNIT) "
                      "VALUES ('SB1', :K, :D, :C, :P, :Q, :U)",
                      {{"K", key}, {"D", date}, {"C", cust}, {"P", prod}, {"Q", qty}, {"U", unit}});
        // Only the first note may reach C001's memo: three spaces and an empty string both count
        // as blank. C002 has nothing but a one-space note, so its memo ends at the notes heading.
        for (auto [id, cust, date, note] : {std::tuple{"S200801200001", "C001", "2008/01/20", "先電話聯絡"},
                                            std::tuple{"S200801150001", "C001", "2008/01/15", "   "},
                                            std::tuple{"S200801160001", "C001", "2008/01/16", ""},
                                            std::tuple{"S200801170001", "C002", "2008/01/17", " "}})
            c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, NOTE) VALUES (:I, :D, :C, :N)",
                      {{"I", id}, {"D", date}, {"C", cust}, {"N", std::string(note)}});
        // Gives one stored bill a follow-up date, which the header box test looks for after moving
        // to this bill and again after cancelling an edit of it.
        c.execute("UPDATE SAL_MASTER SET NEXT_DATE = '2008/03/01' WHERE MASTERBILLID = 'S200801200001'");

        // The product P001: cost, purchases, projects, promotions.
        c.execute("UPDATE PRODUCT SET STD_COST = 12.3456789, DESCRIPTION = '紅蘋果' WHERE PROD_ID = 'P001'");
        c.execute("INSERT INTO INSTORAGE_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, PROD_ID, STD_COST) VALUES "
                  "('IN1', 'k1', '2008/02/01', 'P001', 11.5)");
        // The older purchase is inserted after the newer one, so taking the last inserted row
        // would show 10 instead of the expected 11.50 of 2008/02/01.
        c.execute("INSERT INTO INSTORAGE_SUB (MASTERBILLID, KEYINTIME, BILL_DATE, PROD_ID, STD_COST) VALUES "
                  "('IN0', 'k1', '2008/01/05', 'P001', 10)");
        for (auto [id, proj] : {std::pair{"AB1", "PJ1"}, std::pair{"AB2", "PJ2"}}) {
            c.execute("INSERT INTO ADVBUY_MASTER (MASTERBILLID, PROJ_ID) VALUES (:I, :P)", {{"I", id}, {"P", proj}});
            c.execute("INSERT INTO ADVBUY_SUB (MASTERBILLID, KEYINTIME, PROJ_ID, PROD_ID) VALUES (:I, 'k1', :P, 'P001')",
                      {{"I", id}, {"P", proj}});
        }
        // Pick-any: 3 for 100 this year; a count of 0 today only; one that ended yesterday.
        for (auto [id, ini, end, qty, price] : {std::tuple{"PT1", "2008/01/01", "2008/12/31", 3.0, 100.0},
                                                std::tuple{"PT2", "2008/02/27", "2008/02/27", 0.0, 50.0},
                                                std::tuple{"PT3", "2008/02/01", "2008/02/26", 2.0, 60.0}}) {
            // Both ends of the period count: PT2 begins and ends on 2008/02/27, which is today,
            // and is shown, while PT3 ended on 2008/02/26 and is not.
            c.execute("INSERT INTO PTSALE_MASTER (MASTERBILLID, INI_DATE, END_DATE, PTSALE_QTY, PTSALE_PRICE) "
                      "VALUES (:I, :A, :B, :Q, :P)",
                      {{"I", id}, {"A", ini}, {"B", end}, {"Q", qty}, {"P", price}});
            c.execute("INSERT INTO PTSALE_SUB (MASTERBILLID, PROD_ID) VALUES (:I, 'P001')", {{"I", id}});
        }
        // PS1 spans today and appears with its price of 88. PS2 begins one day after today, so its
        // 77 must stay out of the memo.
        for (auto [id, ini, end, price] : {std::tuple{"PS1", "2008/02/01", "2008/02/29", 88.0},
                                           std::tuple{"PS2", "2008/02/28", "2008/03/31", 77.0}}) {
            c.execute("INSERT INTO PSALE_MASTER (MASTERBILLID, INI_DATE, END_DATE, BILL_TYPE) VALUES (:I, :A, :B, '0')",
                      {{"I", id}, {"A", ini}, {"B", end}});
            c.execute("INSERT INTO PSALE_SUB (MASTERBILLID, PROD_ID, PSALE_PRICE) VALUES (:I, 'P001', :P)",
                      {{"I", id}, {"P", price}});
        }

        // The project PJ9: P001 consigned twice (10 and 5), delivered 8 in two lines, 1 returned; P002 4.
        c.execute("INSERT INTO PROJ_ITEM (PROJ_ID, PROJ_NAME) VALUES ('PJ9', '社區活動')");
        c.execute("INSERT INTO CIN_STOCK (MASTERBILLID, PROJ_ID) VALUES ('CI1', 'PJ9')");
        for (auto [key, prod, qty] : {std::tuple{"k1", "P001", 10.0}, std::tuple{"k2", "P001", 5.0},
                                      std::tuple{"k3", "P002", 4.0}})
            c.execute("INSERT INTO CIN_STOCKSUB (MASTERBILLID, KEYINTIME, PROD_ID, QTY) VALUES ('CI1', :K, :P, :Q)",
                      {{"K", key}, {"P", prod}, {"Q", qty}});
        // The project's bills belong to C009 while the project test opens its bill for C003, so
        // the deliveries and money have to be found by PROJ_ID and not by the customer on screen.
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, PROJ_ID, TOTAL_MONEY) VALUES "
                  "('S200802010001', '2008/02/01', 'C009', 'PJ9', 300)");
        // This bill has no lines: it adds 200 to the sales sum, making 500 with the other bill,
        // but nothing to the deliveries.
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, PROJ_ID, TOTAL_MONEY) VALUES "
                  "('S200802030001', '2008/02/03', 'C009', 'PJ9', 200)");
        // Two lines of the same product on one bill stay separate in the delivery list, as 5 and
        // 3, but count together as 8 in the remainder.
        for (auto [key, qty] : {std::pair{"k1", 5.0}, std::pair{"k2", 3.0}})
            c.execute("INSERT INTO SAL_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, QTY) VALUES "
                      "('S200802010001', :K, 'P001', '蘋果', :Q)",
                      {{"K", key}, {"Q", qty}});
        c.execute("INSERT INTO SALBK_MASTER (MASTERBILLID, PROJ_ID, TOTAL_MONEY) VALUES ('SB9', 'PJ9', 50)");
        // The line names no customer, so it reduces what P001 has delivered for the project
        // without turning up among the returns of C001 or C002.
        c.execute("INSERT INTO SALBK_SUB (MASTERBILLID, KEYINTIME, PROD_ID, QTY) VALUES ('SB9', 'k1', 'P001', 1)");
        // Two receipts, 400 and 100, so that the paid figure of 500 is right only if both are
        // summed.
        c.execute("INSERT INTO REC_MASTER (MASTERBILLID, PROJ_ID, TOT_PATCH) VALUES ('R1', 'PJ9', 400)");
        c.execute("INSERT INTO REC_MASTER (MASTERBILLID, PROJ_ID, TOT_PATCH) VALUES ('R2', 'PJ9', 100)");
    }

    std::string memo() { return ed().controls.at(ctl::InfoMemo).text; }
    // Runs the handler registered for the control. A failed ASSERT_TRUE in a void helper leaves
    // only the helper, so the test goes on to its next statement with the failure recorded.
    void click(const std::string& control) { ASSERT_TRUE(ed().run(ed().controls.onChange.at(control))); }
    /// A new bill for the customer.
    void newBillFor(const char* customer) {
        // The bill must be open before the customer is set, hence two separate runs. If the second
        // fails, the texts shown to the user are printed with the failure.
        ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        ASSERT_TRUE(ed().run([&] { master().field("CUST_ID").setText(customer); })) << shownTexts();
    }
};

// One customer, the control whose handler is run, and the whole memo expected afterwards.
struct CustomerMemoCase {
    const char* name;
    const char* customer;
    const char* clicked;
    std::string memo;
};

// InfoMemo already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class CustomerMemo : public InfoMemo, public ::testing::WithParamInterface<CustomerMemoCase> {};

TEST_P(CustomerMemo, ShowsReturnsThenNonBlankNotes) {
    const CustomerMemoCase& c = GetParam();
    newBillFor(c.customer);
    // Leftover text is planted so that the handler has to replace it. For C003 the expected memo
    // is empty, which a handler that merely wrote nothing would miss.
    ed().controls.at(ctl::InfoMemo).text = "the last filling";
    click(c.clicked);
    EXPECT_EQ(memo(), c.memo);
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
}

// C001's returns were inserted as 01/10 then 01/05 and are expected by date. Quantities carry two
// decimals, so 2.5 reads 2.50, and the 20-letter product code is neither cut nor padded.
INSTANTIATE_TEST_SUITE_P(
    InfoMemo, CustomerMemo,
    ::testing::Values(CustomerMemoCase{"ReturnsAndNotesAClickOnTheCode", "C001", ctl::CustomerBox,
                                       std::string(views::msg::kReturnsHeading) +
                                           "\n2008/01/05:ABCDEFGHIJKLMNOPQRST:1.00箱\n2008/01/10:P001:2.50個\n" +
                                           views::msg::kNotesHeading + "\n2008/01/20:先電話聯絡"},
                      CustomerMemoCase{"ReturnsAndOnlyBlankNotesAClickOnTheName", "C002", ctl::CustName,
                                       std::string(views::msg::kReturnsHeading) + "\n2008/01/07:P002:3.00串\n" +
                                           views::msg::kNotesHeading},
                      CustomerMemoCase{"NoReturnsAndNoBills", "C003", ctl::CustomerBox, ""}),
    test::ByName());

TEST_F(InfoMemo, ProductShowsCostPurchaseProjectsAndTodaysPromotions) {
    newBillFor("C001");
    fillHeader();
    addLine({"P001", 1, 100});
    // The line's fill wrote it first; the price steps add theirs after it.
    EXPECT_EQ(memo().rfind("單: P001         :12.34567:紅蘋果\n", 0), 0u) << memo();
    // Calling it directly rewrites the memo from its first line, dropping what the price steps had
    // appended. The cost 12.3456789 is cut after five decimals, giving 12.34567, where rounding
    // would give 12.34568.
    ASSERT_TRUE(ed().run([this] { views::showProductInfo(ed()); }));
    // 3 for 100 averages 33.33; a count of 0 gives no average; ended or not yet begun: not shown.
    EXPECT_EQ(memo(),
              "單: P001         :12.34567:紅蘋果\n"
              "末次進: 2008/02/01:11.50\n"
              "專案:PJ1\n"
              "專案:PJ2\n"
              "任選--3 * $100 生效:2008/01/01\n"
              "平均--33.33\n"
              "任選--0 * $50 生效:2008/02/27\n"
              "促銷--2008/02/01~2008/02/29 * $88");

    // A product without purchases, projects or promotions: its own line alone.
    addLine({"P002", 1, 50});
    ASSERT_TRUE(ed().run([this] { views::showProductInfo(ed()); }));
    // The whole text is compared, so nothing of P001 may remain. Both colons stay although the
    // cost and description are empty.
    EXPECT_EQ(memo(), "單: P002         ::");
}

TEST_F(InfoMemo, ProjectShowsRemaindersDeliveriesAndTheSumsOfItsMoney) {
    newBillFor("C003");
    // Setting the project on the bill is enough to fill the memo; no click is needed.
    ASSERT_TRUE(ed().run([this] { master().field("PROJ_ID").setText("PJ9"); })) << shownTexts();
    // Consigned 15, delivered 8, returned 1: 8 remains beside each consignment line, and each line
    // lists the product's deliveries again. The money is summed over both receipts and both bills.
    const std::string deliveries = "2008/02/01 P001-蘋果:5\n2008/02/01 P001-蘋果:3\n";
    // P002 was never delivered or returned, so its 4 remain and it adds no delivery lines. The two
    // P001 lines are why the deliveries appear twice. The balance is paid less sales plus returns:
    // 500 - 500 + 50 = 50.
    EXPECT_EQ(memo(), "P001         :10 餘:8\n"
                      "P001         :5 餘:8\n"
                      "P002         :4 餘:4\n" +
                          kDashes + "\n" + deliveries + deliveries + kDashes +
                          "\n寄庫金額:\n付款 : $500\n銷貨 : $500\n銷退 : $50\n餘額 : $50");

    // A project without anything: the frame and zero money.
    ASSERT_TRUE(ed().run([this] { master().field("PROJ_ID").setText("PJ0"); }));
    // PJ0 has no rows in the data arranged above. The memo is still rewritten, so PJ9's lines are
    // gone and the two rules stand together.
    EXPECT_EQ(memo(), kDashes + "\n" + kDashes + "\n寄庫金額:\n付款 : $0\n銷貨 : $0\n銷退 : $0\n餘額 : $0");
}

// Tries the customer click, the project field, the product info call and a new line in turn, since
// each of them writes to the memo when it is visible.
TEST_F(InfoMemo, HiddenMemoIsLeftAlone) {
    newBillFor("C001");
    fillHeader();
    ed().controls.at(ctl::InfoMemo).visible = false;
    ed().controls.at(ctl::InfoMemo).text = "before";
    click(ctl::CustomerBox);
    ASSERT_TRUE(ed().run([this] { master().field("PROJ_ID").setText("PJ9"); }));
    ASSERT_TRUE(ed().run([this] { views::showProductInfo(ed()); }));
    addLine({"P001", 1, 100});
    EXPECT_EQ(memo(), "before");

    // 850 is the narrowest width that shows the memo, and the same click now fills it. One less
    // hides it again and leaves the lower pages on the basic page.
    views::applyWindowWidth(ed(), 850);
    click(ctl::CustomerBox);
    EXPECT_EQ(memo().rfind(views::msg::kReturnsHeading, 0), 0u);
    views::applyWindowWidth(ed(), 849);
    EXPECT_FALSE(ed().controls.at(ctl::InfoMemo).visible);
    EXPECT_EQ(ed().controls.at(ctl::LowerPages).text, "基本資料");
}

TEST_F(InfoMemo, CustomerHintHasPhoneFaxAndAddress) {
    newBillFor("C002");
    std::string hint;
    ASSERT_TRUE(ed().run([&] { hint = views::customerHint(ed()); }));
    EXPECT_EQ(hint, "客戶電話: 02-2921-0000\n客戶傳真: 02-2921-0001\n客戶地址: 永和區中正路1號");
}

TEST_F(InfoMemo, FollowUpPhraseIsAppendedEachTimeButNotToABrowsedBill) {
    ed().controls.at(ctl::FollowUpList).items = {"送貨後回訪", "月底對帳"};
    // Picks the phrase by its index and then runs the list's handler, returning whether the run
    // succeeded so that a refusal can be tested too.
    auto doubleClick = [this](int index) {
        ed().controls.at(ctl::FollowUpList).index = index;
        return ed().run(ed().controls.onChange.at(ctl::FollowUpList));
    };
    // No bill is being entered or edited yet, so the run must fail and the field must keep its
    // stored text.
    const std::string stored = text("NEXT_PROCE");
    EXPECT_FALSE(doubleClick(0));
    EXPECT_EQ(text("NEXT_PROCE"), stored);

    newBillFor("C001");
    // Phrases are joined without a separator, and choosing the same one twice adds it twice: index
    // 1, 1, then 0 gives the expected string.
    EXPECT_TRUE(doubleClick(1));
    EXPECT_TRUE(doubleClick(1));
    EXPECT_TRUE(doubleClick(0));
    EXPECT_EQ(text("NEXT_PROCE"), "月底對帳月底對帳送貨後回訪");
}

TEST_F(InfoMemo, HeaderBoxesAndCustomerValuesFollowTheBillOnScreen) {
    auto& m = master();
    // Moving to another record must refresh the boxes by itself, as no handler is run here.
    ASSERT_TRUE(m.locate("MASTERBILLID", Value("S200801200001")));
    EXPECT_EQ(ed().controls.at(ctl::NextDate).text, "2008/03/01");
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "25");
    // A new bill has no follow-up date of its own; cancelling it shows the stored bill's again.
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_EQ(ed().controls.at(ctl::NextDate).text, "");
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    // Compared with the field of whichever bill is current after the cancel, so the test does not
    // depend on which one that is.
    EXPECT_EQ(ed().controls.at(ctl::NextDate).text, text("NEXT_DATE"));

    // Another customer and date chosen in an edit, then cancelled: the bill's own are back.
    ASSERT_TRUE(m.locate("MASTERBILLID", Value("S200801200001")));
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    // Written to the box alone, not to the NEXT_DATE field, so the cancel has to refill the box
    // from the stored bill.
    ed().controls.at(ctl::NextDate).text = "2008/04/04";
    ASSERT_TRUE(ed().run([&] { m.field("CUST_ID").setText("C002"); })) << shownTexts();
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "10");
    EXPECT_EQ(ed().shared.promotionSwitch, 1);
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    EXPECT_EQ(ed().controls.at(ctl::NextDate).text, "2008/03/01");
    EXPECT_EQ(ed().controls.at(ctl::CloseDay).text, "25");
    // The shared values must go back along with the boxes. C002 had set the closing day to 10 and
    // the promotion switch to 1, and other code reading them would otherwise work with the wrong
    // customer.
    EXPECT_EQ(ed().shared.closingDay, 25);
    EXPECT_EQ(ed().shared.promotionSwitch, 0);
    EXPECT_EQ(ed().shared.quotationSwitch, 0);
}

TEST_F(InfoMemo, SourceNumberBringsUpTheBasicPage) {
    // Starts on another page, so that ending on the basic page proves the source number caused the
    // switch.
    views::showLowerPage(ed(), views::PageHistory);
    newBillFor("C001");
    ASSERT_TRUE(ed().run([this] { master().field("SOURCEID").setText("O-NONE"); }));
    EXPECT_EQ(ed().controls.at(ctl::LowerPages).index, views::PageBasic);
    EXPECT_EQ(ed().controls.at(ctl::LowerPages).text, "基本資料");
}

TEST_F(InfoMemo, CustomerMaintenanceFromTheLabelAndTheNameBox) {
    ASSERT_TRUE(master().locate("MASTERBILLID", Value("S200801200001")));
    IniFile before(fx.file("public.ini"));
    // K999 is a marker that differs from the bill's customer: it must survive the label's click,
    // and the double click on the name must overwrite it with C001.
    before.writeString("CUSTOMER", "CUST_ID", "K999");
    before.save();
    // The label opens the library where it last was; the name box on the bill's customer.
    click(ctl::CustLabel);
    EXPECT_EQ(IniFile(fx.file("public.ini")).readString("CUSTOMER", "CUST_ID", ""), "K999");
    // The name box has a separate handler for the double click, reached by its own key; a plain
    // click on it fills the memo instead.
    click(ctl::doubleClick(ctl::CustName));
    EXPECT_EQ(IniFile(fx.file("public.ini")).readString("CUSTOMER", "CUST_ID", ""), "C001");
    // An ASSERT rather than an EXPECT, because the lines below index the list and must not run if
    // a launch is missing.
    ASSERT_EQ(fx.launcher.launches.size(), 2u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Vostra.dll");
    EXPECT_EQ(fx.launcher.launches[1].name, "Vostra.dll");
}

}  // namespace
