// Line amounts and the bill totals by tax kind.
#include "LinesFixture.h"
#include "lines/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Lines typed in the scheme that takes codes as they are.
class TypedLines : public LinesTest {
protected:
    /// A new bill with one line: 3 at 200 with 15 % off.
    void typeDiscountedLine() {
        // A failed ASSERT in a helper returns from the helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to keep a half-typed line from being tested.
        openBill();
        ed().settings.PROD_CODE = 2;
        ASSERT_TRUE(scan("X"));
        ASSERT_TRUE(set("V_QTY", 3.0));
        // U_DIS holds the percentage still to be paid, so 85 stands for 15 % off and 100 for no
        // discount.
        ASSERT_TRUE(set("U_DIS", 85.0));
        ASSERT_TRUE(set("B_PRICE", 200.0));
    }
};

}  // namespace

using Amounts = TypedLines;
using Totals = LinesTest;

TEST_F(Amounts, PriceDiscountAndQuantity) {
    ASSERT_NO_FATAL_FAILURE(typeDiscountedLine());
    // The discount acts on the unit price first: 200 x 85 / 100 = 170. AMT then takes 3 x 170 =
    // 510, while B_AMT leaves the discount out: 3 x 200 = 600.
    EXPECT_DOUBLE_EQ(num("V_PRICE"), 170);
    EXPECT_DOUBLE_EQ(num("AMT"), 510);
    EXPECT_DOUBLE_EQ(num("B_AMT"), 600);
}

namespace {

struct MarginCase {
    const char* name;
    double uPrice;
    double salePrice;
    const char* want;
};

// Reuses the discounted line for its setup. The test then overwrites U_PRICE and SALE_PRICE, so
// the 200 and 85 typed there do not reach the expected text.
class Margin : public TypedLines, public ::testing::WithParamInterface<MarginCase> {};

}  // namespace

TEST_P(Margin, IsThePriceAgainstTheStorePrice) {
    const MarginCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(typeDiscountedLine());
    ASSERT_TRUE(set("SALE_PRICE", c.salePrice));
    ASSERT_TRUE(set("U_PRICE", c.uPrice));
    // DISCOUNT is text: U_PRICE as a percentage of SALE_PRICE, rounded to a whole number with the
    // sign appended. 45 against 60 gives "75%".
    EXPECT_EQ(text("DISCOUNT"), c.want);
}

// 1 / 3 = 33.3 goes down and 2 / 3 = 66.7 goes up, so cutting off the decimals would fail the last
// case. A store price of 0 cannot be divided by and reads as "100%".
INSTANTIATE_TEST_SUITE_P(Amounts, Margin,
                         ::testing::Values(MarginCase{"ThreeQuarters", 45, 60, "75%"},
                                           MarginCase{"OneThirdRoundsDown", 1, 3, "33%"},
                                           MarginCase{"NoStorePriceIsAHundredPercent", 5, 0, "100%"},
                                           MarginCase{"TwoThirdsRoundUp", 2, 3, "67%"}),
                         test::ByName());

TEST_F(Amounts, WholeNumberAmountsAtPost) {
    openBill();
    ed().settings.PROD_CODE = 2;
    ed().settings.TOTAL_KINDS = 1;
    ASSERT_TRUE(scan("X"));
    ASSERT_TRUE(set("U_DIS", 100.0));
    ASSERT_TRUE(set("V_QTY", 3.0));
    ASSERT_TRUE(set("B_PRICE", 33.3));
    // Typing leaves the amount unrounded at 99.9. Rounding happens at the post, which turns both
    // AMT and B_AMT into 100.
    EXPECT_DOUBLE_EQ(num("AMT"), 3 * 33.3);
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(num("AMT"), 100);
    EXPECT_DOUBLE_EQ(num("B_AMT"), 100);
}

namespace {
struct LineSpec {
    double amount;
    double taxFree;  // the part of the amount that is tax-free (a tax-free product line)
};

struct TotalsCase {
    const char* name;
    const char* kind;
    std::vector<LineSpec> lines;
    // Expected head fields, in order: TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY and TFREE_AMT.
    double amt, tax, money, free;
};

class TotalsByTaxKind : public LinesTest, public ::testing::WithParamInterface<TotalsCase> {};

}  // namespace

// Enters and posts one line per LineSpec under the given head tax kind, then reads the totals from
// the head. TAX_KIND exists on both levels: the head's is a code such as "0", the line's is a text
// that can exempt a single line.
TEST_P(TotalsByTaxKind, SumTheLines) {
    const TotalsCase& c = GetParam();
    openBill();
    ed().settings.PROD_CODE = 2;
    setHead("TAX_KIND", c.kind);
    for (auto l : c.lines) {
        ASSERT_TRUE(scan("X"));
        ASSERT_TRUE(set("U_DIS", 100.0));
        ASSERT_TRUE(set("V_QTY", 1.0));
        ASSERT_TRUE(set("B_PRICE", l.amount));
        if (l.taxFree > 0) {
            ASSERT_TRUE(set("TAX_KIND", "免稅"));
            // The tax-free part is given through QTY and U_PRICE as well as the amount typed
            // above; with a quantity of 1 the unit price equals the whole part.
            ASSERT_TRUE(set("QTY", 1.0));
            ASSERT_TRUE(set("U_PRICE", l.taxFree));
        }
        ASSERT_TRUE(post());
    }
    EXPECT_DOUBLE_EQ(head("TOTAL_AMT"), c.amt) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(head("TOTAL_TAX"), c.tax) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(head("TOTAL_MONEY"), c.money) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(head("TFREE_AMT"), c.free) << "kind " << c.kind;
}

// The tax comes to 5 %. Kind "0" adds it: 600.4 + 400 rounds to 1000, plus 50 makes 1050. Kind "1"
// takes it out: 100 / 1.05 = 95.2 gives 95 and 5. Tax-free lines stay out of TOTAL_AMT but count
// in TOTAL_MONEY: 1000 + 50 + 100 = 1150. Kind "2" moves everything to TFREE_AMT, and kind "3"
// keeps the amount with no tax.
INSTANTIATE_TEST_SUITE_P(
    Totals, TotalsByTaxKind,
    ::testing::Values(TotalsCase{"TaxAdded", "0", {{600.4, 0}, {400, 0}}, 1000, 50, 1050, 0},
                      TotalsCase{"TaxIncludedWithATaxFreeLine", "1", {{1050, 0}, {100, 100}}, 1000, 50, 1150, 100},
                      TotalsCase{"TaxIncluded", "1", {{100, 0}}, 95, 5, 100, 0},
                      TotalsCase{"TaxFree", "2", {{1000.4, 0}, {100, 100}}, 0, 0, 1100, 1100},
                      TotalsCase{"ZeroRated", "3", {{600.4, 0}, {400, 0}}, 1000, 0, 1000, 0},
                      TotalsCase{"TaxAddedWithATaxFreeLine", "0", {{1000, 0}, {50.4, 50.4}}, 1000, 50, 1100, 50}),
    test::ByName());

TEST_F(Totals, FollowDeletesAndTaxKindChanges) {
    product("P1", {{"HEA_TAX", 0.5}});
    openBill();
    // With one decimal kept, 67.5 stays as it is instead of becoming a whole number.
    ed().settings.TOTAL_DOT = 1;
    for (double qty : {10.0, 5.0}) {
        ASSERT_TRUE(scan("P1"));
        ASSERT_TRUE(set("V_QTY", qty));
        ASSERT_TRUE(set("U_DIS", 90.0));
        ASSERT_TRUE(post());
    }
    // 15 units at 5 make 75 before the discount and 67.5 after it. HEA_TAX is charged by quantity,
    // not by price: 15 x 0.5 = 7.5.
    EXPECT_DOUBLE_EQ(head("TB_AMT"), 75);
    EXPECT_DOUBLE_EQ(head("TOTAL_AMT"), 67.5);
    EXPECT_DOUBLE_EQ(head("TOTAL_TAX"), 3.4);  // 3.375 at one decimal
    EXPECT_DOUBLE_EQ(head("THEA_AMT"), 7.5);
    // The cursor is still on the line posted last, so the 5 units go and the 10 remain: 50 before
    // the discount, 45 after.
    ASSERT_TRUE(ed().run([&] { sub().deleteRecord(); }));
    EXPECT_DOUBLE_EQ(head("TOTAL_AMT"), 45);
    EXPECT_DOUBLE_EQ(head("TB_AMT"), 50);
    setHead("TAX_KIND", "2");
    EXPECT_DOUBLE_EQ(head("TOTAL_MONEY"), 45);
    EXPECT_DOUBLE_EQ(head("TFREE_AMT"), 45);
    EXPECT_DOUBLE_EQ(head("TOTAL_TAX"), 0);
}

TEST_F(Totals, TaxKindChangePostsTheLineBeingEnteredFirst) {
    product("P1");                         // sold at 5, cost 1
    product("P2", {{"STD_COST", 9.0}});   // sold at 5 below its cost 9: refused
    openBill();
    // With this setting at 2, a line priced below its cost is refused when it is posted.
    ed().settings.LOWER_COST = 2;
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 10.0));
    ASSERT_TRUE(post());

    // A line its checks pass is posted by the change and counted.
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 4.0));
    setHead("TAX_KIND", "3");
    EXPECT_EQ(sub().state(), DataSetState::Browse);
    // 10 x 5 from the first line plus 4 x 5 from the one just posted.
    EXPECT_DOUBLE_EQ(head("TOTAL_MONEY"), 70);
    EXPECT_TRUE(shown().empty());

    // A new line they refuse stays pending, out of the totals, and leaves nothing when cancelled.
    ASSERT_TRUE(scan("P2"));
    ASSERT_TRUE(set("V_QTY", 2.0));
    setHead("TAX_KIND", "2");
    EXPECT_EQ(shown(), std::vector<std::string>{lines::msg::kBelowCost});
    EXPECT_EQ(sub().state(), DataSetState::Insert);
    EXPECT_DOUBLE_EQ(head("TOTAL_MONEY"), 70);
    // The refusal does not stop the tax kind change: the 70 of the posted lines is now tax-free,
    // though the new line is still pending.
    EXPECT_DOUBLE_EQ(head("TFREE_AMT"), 70);
    sub().cancel();
    EXPECT_DOUBLE_EQ(head("TOTAL_MONEY"), 70);

    // An edit they refuse counts the line as it was posted.
    sub().first();
    ASSERT_TRUE(set("B_PRICE", 0.5));
    setHead("TAX_KIND", "3");
    EXPECT_EQ(shown(), std::vector<std::string>{lines::msg::kBelowCost});
    EXPECT_EQ(sub().state(), DataSetState::Edit);
    // The first line counts with its posted 10 x 5 = 50, not the typed 10 x 0.5 = 5, so the sum is
    // still 50 + 20.
    EXPECT_DOUBLE_EQ(head("TOTAL_MONEY"), 70);
}
