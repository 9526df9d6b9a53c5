/*
 * Checks what a save does with a bill: which bills it refuses, what it stamps on the lines, and
 * how it spreads tax, discount and total over them. Most tests enter a bill through the fixture,
 * save it, and read the stored rows with SQL, so they judge what was written and not what the
 * screen shows. Refusals are checked from both sides, by the message shown and by the state,
 * number and rows that must stay as they were. One test calls the share allocation directly, under
 * the same guard the header's post uses.
 */
#include "BillFixture.h"
#include "bill/messages.h"
#include "bill/post.h"
#include "lines/Lines.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace morvel;
using namespace morvel::test;

using BillPost = BillTest;

TEST_F(BillPost, RefusalsKeepTheBillInInsertStateAndSpendNoNumber) {
    // Each spoil function damages one thing in a bill that is otherwise complete, so the message
    // can come only from that check.
    struct Case {
        const char* name;
        std::function<void(BillPost&)> spoil;
        const char* message;
    } cases[] = {
        {"invoice date month 13",
         [](BillPost& t) {
             t.master().field("INVOICE_NUM").setText("AB00000001");
             t.master().field("INVOICE_DATE").setText("2008/13/01");
         },
         bill::msg::kInvoiceDateBad},
        {"no salesperson name", [](BillPost& t) { t.master().field("SALES_NAME").clear(); }, bill::msg::kNoSalesName},
        {"no warehouse", [](BillPost& t) { t.master().field("STOCK_ID").clear(); }, bill::msg::kNoStock},
        {"tax kind outside 0 to 3", [](BillPost& t) { t.master().field("TAX_KIND").setText("9"); },
         bill::msg::kNoTaxKind},
        {"code without product",
         [](BillPost& t) {
             // A code whose product is gone, under a code scheme whose line checks let it pass.
             t.addLine({"P002", 1, 50});
             // The field's own rule would refuse the empty code, so it is taken off while the code
             // is cleared. It is put back along with the code scheme before the save, which then
             // meets the bad line under ordinary settings.
             auto& prod = t.lines().field("PROD_ID");
             auto rule = std::exchange(prod.onValidate, nullptr);
             t.ed().settings.PROD_CODE = 1;
             t.lines().edit();
             prod.clear();
             t.lines().post();
             t.ed().settings.PROD_CODE = 0;
             prod.onValidate = rule;
         },
         bill::msg::kBadProductCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader();
        addLine({});
        fx.prompter.take();
        // The spoiling itself must go through. If it were refused, the save below would be testing
        // an intact bill.
        EXPECT_TRUE(ed().run([&] { c.spoil(*this); })) << shownTexts() << lines().field("PROD_ID").text();
        EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
        EXPECT_TRUE(saw(c.message)) << shownTexts();
        EXPECT_EQ(master().state(), DataSetState::Insert);
        EXPECT_EQ(text("MASTERBILLID"), "WAIT");
        // The flag has to fall on a failed post too. While it is up, line posts skip their checks,
        // and it would stay up for the rest of the entry.
        EXPECT_FALSE(morvel::lines::headerPosting(ed()));
        EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    }
    // Five bills were begun and refused, and the counter still offers 1.
    EXPECT_EQ(one("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = '2008/02/27'"), "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
}

TEST_F(BillPost, BillWithoutLinesIsRefusedNewOrEdited) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kNoLines));
    EXPECT_EQ(text("MASTERBILLID"), "WAIT");
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));

    const std::string id = saveNewBill();
    fx.prompter.take();
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    lines().first();
    // This is the bill's only line. The deletion stays on screen until a save succeeds, which is
    // why the count at the end still finds 1 stored line.
    lines().deleteRecord();
    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kNoLines));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE MASTERBILLID = :ID", {{"ID", id}}), 1);
}

TEST_F(BillPost, LinesAreStampedWithMarginPackRemarkAndHeaderIdentity) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    master().field("CUST_ID").setText("C001");
    // Price 85 against the sale price 100 set below gives the discount 85%. Quantity 25 in packs
    // of 12 gives the remark 2箱1個.
    addLine({"P001", 25, 85});
    lines().edit();
    lines().field("SALE_PRICE").setNumber(100);
    lines().field("PACK1_QTY").setNumber(12);
    lines().field("PACK1_NAME").setText("箱");
    lines().field("UNITNAME").setText("個");
    // Discount and pack quantity are emptied so that their stored values, 85% and 1, can come only
    // from the save.
    lines().field("DISCOUNT").clear();
    lines().field("PACK_QTY").clear();
    lines().post();
    addLine({"P002", 2, 50});
    lines().edit();
    // With a sale price of 0 there is nothing to divide by, and the discount is stored as 100%.
    lines().field("SALE_PRICE").setNumber(0);
    lines().field("DISCOUNT").clear();
    lines().post();
    // The warehouse changes after the lines were entered. Both stored lines must carry 02, so the
    // save copies it from the header again.
    master().field("STOCK_ID").setText("02");
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();

    const std::string id = text("MASTERBILLID");
    EXPECT_EQ(id, "S200802270001");
    // Reads one column of the saved lines in KEYINTIME order, which the expected lists take as the
    // order of entry.
    auto rows = [&](const char* col) {
        std::vector<std::string> out;
        for (auto q = fx.sql().query(std::string("SELECT ") + col +
                                         " FROM SAL_SUB WHERE MASTERBILLID = :ID ORDER BY KEYINTIME",
                                     {{"ID", id}});
             !q->eof(); q->next())
            out.push_back(q->text(0));
        return out;
    };
    EXPECT_EQ(rows("DISCOUNT"), (std::vector<std::string>{"85%", "100%"}));
    EXPECT_EQ(rows("REMARK")[0], "2箱1個");
    EXPECT_EQ(rows("STOCK_ID"), (std::vector<std::string>{"02", "02"}));
    EXPECT_EQ(rows("CUST_ID"), (std::vector<std::string>{"C001", "C001"}));
    EXPECT_EQ(rows("PACK_QTY")[0], "1");
    EXPECT_EQ(one("SELECT CHG_DATE FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", id}}), "2008/02/27");
}

TEST_F(BillPost, SharesAreCappedByTheRemainderAndRecomputedEachPost) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    for (int i = 0; i < 3; ++i) addLine({"P001", 1, 100});
    auto shares = [this] {
        std::vector<double> out;
        for (lines().first(); !lines().eof(); lines().next()) out.push_back(lines().field("TAX_PLUS").number());
        return out;
    };
    // As inside the header's post: the line posts of the walk run no line checks.
    morvel::lines::HeaderPosting posting(ed());
    // The header's amounts are set by hand to try chosen taxes on three equal lines. A tax of 10
    // gives 3.33 each, rounded to 3.
    master().field("TOTAL_AMT").setNumber(300);
    master().field("TFREE_AMT").setNumber(0);
    master().field("TOTAL_TAX").setNumber(10);
    bill::allocateShares(ed());
    EXPECT_EQ(shares(), (std::vector<double>{3, 3, 3}));  // the unit rounding leaves stays on no line
    master().field("TOTAL_TAX").setNumber(20);
    bill::allocateShares(ed());
    // A third of 20 is 6.67 and rounds to 7, but three sevens would be 21. The last line gets only
    // the 6 that remain.
    EXPECT_EQ(shares(), (std::vector<double>{7, 7, 6}));
    master().field("TOTAL_TAX").setNumber(0);
    bill::allocateShares(ed());
    // Each call replaces the earlier shares, so a tax of 0 wipes out the 7, 7, 6 and adds nothing
    // to them.
    EXPECT_EQ(shares(), (std::vector<double>{0, 0, 0}));
    // The lines' own amounts are the base, not the header's subtotal.
    master().field("TOTAL_TAX").setNumber(20);
    master().field("TOTAL_AMT").setNumber(0);
    bill::allocateShares(ed());
    EXPECT_EQ(shares(), (std::vector<double>{7, 7, 6}));
}

// What the saved lines carry of the bill's tax, discount and total: the tax over the taxable part
// of each line only, every share in proportion to the lines' own amounts; what rounding leaves over
// stays on no line.
TEST_F(BillPost, SavedLineSharesFollowTheLinesOwnAmounts) {
    // P003 is a tax-free product, needed to mix taxable and tax-free lines in one bill.
    fx.sql().execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, SALE_PRICE, PACK1_QTY, PACK1, FLAG, STOCK_QTY, "
                     "IN_PACK, SAL_PACK, TAX_KIND) VALUES ('P003', '白米', '包', 100, 1, '', '商品', 'N', '包', '包', '免稅')");
    // Five percent tax, with totals in whole units, so that rounding shows up in small amounts.
    ed().settings.TAX_SAL = 0.05;
    ed().settings.TOTAL_DOT = 0;
    using Shares = std::vector<double>;
    // The three lists are the expected TAX_PLUS, DIS1_MILUS and TAMT of the lines in order of
    // entry. TAMT is a share of the bill's total and not the line's amount plus its own tax: in
    // the first case 1030 is split 600 to 400 into 618 and 412, though only the first line is
    // taxed. The discount is not taken off it either: in the third case 148 is shared out, not
    // 138.
    struct Case {
        const char* name;
        const char* taxKind;
        std::vector<LineSpec> lines;
        double discount;  // header TOTAL_DISCOUNT
        Shares tax, dis1, tamt;
    } cases[] = {
        // 600 taxable and 400 tax-free: the tax of 30 is the taxable line's alone.
        {"tax added, one tax-free line", "0", {{"P001", 6, 100}, {"P003", 4, 100}}, 0,
         {30, 0}, {0, 0}, {618, 412}},
        // 1050 with the tax in it: 1000 and 50 of tax, half of each on either line.
        {"tax included, two equal lines", "1", {{"P001", 5, 105}, {"P001", 5, 105}}, 0,
         {25, 25}, {0, 0}, {525, 525}},
        // 141 and tax 7: thirds of 7, 10 and 148 round down, the units left over go to no line and
        // the give-away line takes nothing.
        {"rounding leftovers", "0", {{"P001", 1, 47}, {"P001", 1, 47}, {"P001", 1, 47}, {"P002", 1, 0}}, 10,
         {2, 2, 2, 0}, {3, 3, 3, 0}, {49, 49, 49, 0}},
        {"tax-exempt", "2", {{"P001", 1, 47}, {"P003", 2, 47}}, 0, {0, 0}, {0, 0}, {47, 94}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader();
        master().field("TAX_KIND").setText(c.taxKind);
        for (const auto& l : c.lines) addLine(l);
        master().field("TOTAL_DISCOUNT").setNumber(c.discount);
        EXPECT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
        const db::Params id{{"ID", text("MASTERBILLID")}};
        auto column = [&](const char* col) {
            Shares out;
            for (auto q = fx.sql().query(std::string("SELECT ") + col +
                                             " FROM SAL_SUB WHERE MASTERBILLID = :ID ORDER BY KEYINTIME", id);
                 !q->eof(); q->next())
                out.push_back(q->value(0).toNumberOr(-1));
            // A null share reads as -1, so a column the save left empty cannot pass for a share of
            // 0.
            return out;
        };
        EXPECT_EQ(column("TAX_PLUS"), c.tax);
        EXPECT_EQ(column("DIS1_MILUS"), c.dis1);
        EXPECT_EQ(column("TAMT"), c.tamt);
    }
}

TEST_F(BillPost, CostClosedTypedDateIsRefusedAtThePost) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({});
    // The day is closed only after the bill has been entered, so it is the check at the save that
    // has to catch it.
    fx.sql().execute("INSERT INTO X_DAYACC_MASTER (SAL_DATE) VALUES ('2008/02/27')");
    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kCostClosedEntry));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);
}

TEST_F(BillPost, CostClosingAtThePostOnlyForADateTheBoxDidNotPass) {
    const std::string id = saveNewBill();
    // Closing 2008/02/27 also closes the days before it: 02/20 is refused below while 02/28 is
    // still open.
    fx.sql().execute("INSERT INTO X_DAYACC_MASTER (SAL_DATE) VALUES ('2008/02/27')");
    auto& box = ed().controls.at(ctl::BillDate);
    // The cases build on one another. The first saves the stored date again, the second is
    // cancelled and leaves it alone, and the third moves the bill to 02/28, which the last check
    // reads back.
    struct Case {
        const char* name;
        const char* typed;  // the box's text at F8 (its exit never ran)
        bool saves;
    } cases[] = {
        {"edit keeping the stored date", "2008/02/27", true},
        {"edit with a closed date typed and not left", "2008/02/20", false},
        {"edit with an open date typed and not left", "2008/02/28", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fx.prompter.take();
        EXPECT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
        master().field("NOTE").setText(c.name);
        // Only the box's text changes, so the save has to fetch the typed date itself and judge
        // it.
        box.text = c.typed;
        EXPECT_EQ(ed().run([this] { bill::saveBill(ed()); }), c.saves) << shownTexts();
        EXPECT_EQ(saw(bill::msg::kCostClosedEntry), !c.saves) << shownTexts();
        // The note carries the name of the case, so the stored note tells whether this very save
        // was written.
        EXPECT_EQ(one("SELECT NOTE FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", id}}) == c.name, c.saves);
        if (!c.saves) EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    }
    EXPECT_EQ(one("SELECT BILL_DATE FROM SAL_MASTER WHERE MASTERBILLID = :ID", {{"ID", id}}), "2008/02/28");
}

TEST_F(BillPost, PendingLineWithAnUnknownCodeStopsTheSaveAndStays) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({"P001", 1, 100});
    lines().append();
    lines().field("TEMPPRODID").setText("NOPE");
    fx.prompter.take();
    // Clears the focus left by earlier steps, so that the field found below was focused by this
    // save.
    fx.prompter.lastFocus.clear();

    EXPECT_FALSE(ed().run([this] { bill::saveBill(ed()); }));
    EXPECT_EQ(shownTexts(), std::string("warning: ") + bill::msg::kBadProductCode + "\n");
    EXPECT_EQ(fx.prompter.lastFocus, "CDS_SaleSub.TEMPPRODID");
    EXPECT_EQ(master().state(), DataSetState::Insert);
    // The refused line must stay open with its text, so that the operator can correct the code
    // without typing the line again. The count of 2 includes it.
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(lines().field("TEMPPRODID").text(), "NOPE");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), 0);

    // Corrected on the spot, the line is posted with the bill.
    lines().field("TEMPPRODID").setText("P002");
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB WHERE PROD_ID = 'P002'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_SUB"), 2);
}

// Four lines of 645.50 in all (204.14 + 198.51 + 18.15 + 224.70): summed as binary fractions they
// fall below the half in some orders and on it in others. Saved in every one of the 24 orders, the
// bill is the same: subtotal 646, tax 32, total 678, the same numerals and each line the same shares.
TEST_F(BillPost, TotalsSharesAndNumeralsDoNotDependOnTheOrderOfTheLines) {
    // The exact sum 645.50 lies right on the rounding edge and must go up to 646. Five percent of
    // it is about 32.28, which gives 32, and together they make 678.
    ed().settings.TAX_SAL = 0.05;
    ed().settings.TOTAL_DOT = 0;
    // The amounts are 2 × 102.07, 3 × 66.17, 3 × 6.05 and 0.7 × 321.00. For the second one, 678 ×
    // 198.51 / 645.5 is about 208.505, so its total share is 209, again close to a rounding edge.
    std::vector<LineSpec> specs = {{"P001", 2, 102.07}, {"P001", 3, 66.17}, {"P001", 3, 6.05}, {"P001", 0.7, 321.00}};
    // Each line's tax and total share by its amount, in whole units of 32 and 678 over 645.5.
    const std::map<std::string, std::pair<double, double>> sharesByAmount = {
        {"204.14", {10, 214}}, {"198.51", {10, 209}}, {"18.15", {1, 19}}, {"224.7", {11, 236}}};
    // next_permutation stops after the last order in sorting sequence, so the walk covers them all
    // only if it starts from the ascending one.
    std::vector<int> order = {0, 1, 2, 3};
    int orders = 0;
    do {
        std::vector<LineSpec> lines;
        std::string name;
        for (int i : order) lines.push_back(specs[i]), name += std::to_string(i);
        SCOPED_TRACE("order " + name);
        const std::string id = saveNewBill(lines);
        const db::Params p{{"ID", id}};
        auto head = fx.sql().query("SELECT TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, TB_AMT, SURPLUS, CMONEY FROM SAL_MASTER "
                                   "WHERE MASTERBILLID = :ID", p);
        ASSERT_FALSE(head->eof());
        EXPECT_EQ(head->value("TOTAL_AMT").toNumberOr(-1), 646);
        EXPECT_EQ(head->value("TOTAL_TAX").toNumberOr(-1), 32);
        EXPECT_EQ(head->value("TOTAL_MONEY").toNumberOr(-1), 678);
        EXPECT_EQ(head->value("SURPLUS").toNumberOr(-1), 678);
        EXPECT_EQ(head->text("CMONEY"), "陸佰柒拾捌");
        for (auto q = fx.sql().query("SELECT AMT, TAX_PLUS, TAMT FROM SAL_SUB WHERE MASTERBILLID = :ID", p); !q->eof();
             q->next()) {
            // The amount is looked up as decimal text, which avoids comparing binary fractions.
            // The text drops trailing zeros, hence the key 224.7 for 224.70.
            const std::string amount = morvel::lines::Decimal::of(q->value("AMT").toNumberOr(0)).text();
            // Stops here with the amount in the message, before the lookups below would throw on
            // an unknown key.
            ASSERT_TRUE(sharesByAmount.count(amount)) << amount;
            EXPECT_EQ(q->value("TAX_PLUS").toNumberOr(-1), sharesByAmount.at(amount).first) << amount;
            EXPECT_EQ(q->value("TAMT").toNumberOr(-1), sharesByAmount.at(amount).second) << amount;
        }
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    // Four different lines have 4 × 3 × 2 × 1 = 24 orders, so none was left out.
    EXPECT_EQ(orders, 24);
}

// The line still being entered when the bill is saved is posted like every other line of the save:
// its stock and cost are not judged again, so a cost warning does not show and a line over the stock
// does not block the save. The give-quantity question still asks, and No stops the save.
TEST_F(BillPost, PendingLineIsSavedWithoutItsStockAndCostChecks) {
    // P001 now has its stock counted and costs 80, with 1 piece in warehouse 01. A price of 50 is
    // therefore below cost and a quantity of 5 over the stock.
    fx.sql().execute("UPDATE PRODUCT SET STOCK_QTY = 'Y', STD_COST = 80 WHERE PROD_ID = 'P001'");
    fx.sql().execute("INSERT INTO STORE_QTY (PROD_ID, STOCK_ID, NOW_QTY, SAFE_QTY) VALUES ('P001', '01', 1, 0)");
    // LOWER_COST 1 warns and 2 refuses, and LOWER_QTY 2 refuses. A null answer means that no
    // question is expected.
    struct Case {
        const char* name;
        int lowerQty, lowerCost;
        double qty, price, give;
        const char* answer;  // to the give-quantity question
        bool saved;
    } cases[] = {
        {"price below cost, warned", 0, 1, 1, 50, 0, nullptr, true},
        {"price below cost, refused", 0, 2, 1, 50, 0, nullptr, true},
        {"over the stock, refused", 2, 0, 5, 100, 0, nullptr, true},
        {"large give-away answered No", 0, 0, 1, 100, 10000, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ed().settings.LOWER_QTY = c.lowerQty;
        ed().settings.LOWER_COST = c.lowerCost;
        EXPECT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader();
        // The line is deliberately not posted here. It is still in Insert state when the save
        // starts, so the save has to post it.
        EXPECT_TRUE(ed().run([&] {
            lines().append();
            lines().field("TEMPPRODID").setText("P001");
            lines().field("V_QTY").setNumber(c.qty);
            lines().field("V_PRICE").setNumber(c.price);
            lines().field("V_GIVE_QTY").setNumber(c.give);
        })) << shownTexts();
        // Entering the line may itself have prompted. Those prompts are dropped, so that what is
        // taken after the save belongs to the save alone.
        fx.prompter.take();
        if (c.answer) fx.prompter.queue(c.answer);
        // Bills saved by earlier cases stay in the table, so each case compares with the count
        // just before its own save.
        const int64_t before = count("SELECT COUNT(*) FROM SAL_MASTER");
        EXPECT_EQ(ed().run([this] { bill::saveBill(ed()); }), c.saved) << shownTexts();
        auto shown = fx.prompter.take();
        if (c.give > 9999) {
            EXPECT_EQ(shown.size(), 1u);
            if (!shown.empty()) EXPECT_EQ(shown[0].kind, PromptKind::Question);
            // After No the line is still being entered, with nothing lost.
            EXPECT_EQ(lines().state(), DataSetState::Insert);
        } else {
            // The message text is evaluated only when the check fails, so shown[0] is not read
            // from an empty list.
            EXPECT_TRUE(shown.empty()) << shown[0].text;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM SAL_MASTER"), before + (c.saved ? 1 : 0));
        // The refused bill is still in entry and has to be cancelled before another case can begin
        // a new one.
        if (!c.saved) EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    }
}
