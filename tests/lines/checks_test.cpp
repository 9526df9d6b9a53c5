// The line's before-post checks against a real database.
#include "LinesFixture.h"
#include "lines/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;
namespace msg = morvel::lines::msg;

// ---- Stock on hand and safety stock, each check off (0), warning (1) or refusing (2).

namespace {

/// P1 and P4 stock-kept with 10 on hand (safety stock 5 and 12), P2 not stock-kept, P3 without a
/// stock row in the warehouse; a new bill open.
class StockedLines : public LinesTest {
protected:
    // The base rows go in first and openBill() runs last, so the bill starts with the products and
    // stock in place. openBill() also sets every check level to 0, so a test must set its own
    // levels afterwards.
    void SetUp() override {
        LinesTest::SetUp();
        product("P1", {{"STOCK_QTY", "Y"}});
        product("P2", {{"STOCK_QTY", "N"}});
        product("P3", {{"STOCK_QTY", "Y"}});  // no stock row in the warehouse
        product("P4", {{"STOCK_QTY", "Y"}});
        row("STORE_QTY", {{"PROD_ID", "P1"}, {"STOCK_ID", "01"}, {"NOW_QTY", 10.0}, {"SAFE_QTY", 5.0}});
        row("STORE_QTY", {{"PROD_ID", "P2"}, {"STOCK_ID", "01"}, {"NOW_QTY", 10.0}, {"SAFE_QTY", 5.0}});
        // Ten on hand is already under the safety stock of 12, so a line of one trips the safety
        // check while the on-hand check has nothing to object to.
        row("STORE_QTY", {{"PROD_ID", "P4"}, {"STOCK_ID", "01"}, {"NOW_QTY", 10.0}, {"SAFE_QTY", 12.0}});
        openBill();
    }
};

// One line of `qty` of product `code`, posted with the two levels given. A warning shows `message`
// and still posts; a refusal shows it and keeps the line from posting.
struct StockCase {
    const char* name;
    const char* code;
    int lowerQty;
    int lowerSqty;
    double qty;
    const char* message;  // nullptr: nothing shown
    bool posted;
};

// LinesTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class StockCheck : public StockedLines, public ::testing::WithParamInterface<StockCase> {};

}  // namespace

TEST_P(StockCheck, WarnsOrRefusesByItsLevel) {
    const StockCase& c = GetParam();
    ed().settings.LOWER_QTY = c.lowerQty;
    ed().settings.LOWER_SQTY = c.lowerSqty;
    ASSERT_TRUE(scan(c.code));
    ASSERT_TRUE(set("V_QTY", c.qty));
    EXPECT_EQ(post(), c.posted) << c.code << " " << c.lowerQty << "/" << c.lowerSqty;
    // Taken straight from the prompter rather than through shown(), which keeps the texts and
    // drops the kind checked below.
    auto records = fx.prompter.take();
    if (c.message) {
        // An ASSERT, because indexing an empty list of records would be undefined behaviour.
        ASSERT_EQ(records.size(), 1u) << c.code;
        EXPECT_EQ(records[0].text, c.message);
        EXPECT_EQ(records[0].kind, PromptKind::Skinned);
    } else {
        EXPECT_TRUE(records.empty()) << c.code;
    }
    if (!c.posted) {
        // Refusing must leave the line open for correction: still in insert state, with its
        // quantity worked out, 12 for the short-stock case.
        EXPECT_EQ(sub().state(), DataSetState::Insert);
        EXPECT_DOUBLE_EQ(num("QTY"), c.qty);  // computed so far
        sub().cancel();
    }
}

// P1 has 10 on hand, so 12 is short and exactly 10 passes. That passing case has both levels at 2
// and would leave 0, under the safety stock of 5, so the safety check compares what is on hand
// now, not what the line leaves. A missing stock row counts as 0, making even one piece short.
// Level 7 checks nothing, even for 100 pieces.
INSTANTIATE_TEST_SUITE_P(
    LinePost, StockCheck,
    ::testing::Values(StockCase{"ShortStockWarns", "P1", 1, 0, 12, msg::kStockShort, true},
                      StockCase{"ShortStockRefuses", "P1", 2, 0, 12, msg::kStockShort, false},
                      StockCase{"EnoughStockPasses", "P1", 2, 2, 10, nullptr, true},
                      StockCase{"NotStockKeptIsNotChecked", "P2", 2, 0, 12, nullptr, true},
                      StockCase{"NoStockRowIsNothingOnHand", "P3", 1, 0, 1, msg::kStockShort, true},
                      StockCase{"BelowSafetyStockWarns", "P4", 0, 1, 1, msg::kSafetyStockShort, true},
                      StockCase{"BelowSafetyStockRefuses", "P4", 0, 2, 1, msg::kSafetyStockShort, false},
                      StockCase{"OtherLevelsCheckNothing", "P4", 7, 7, 100, nullptr, true}),
    test::ByName());

// The bill post saves lines whatever the stock says.
TEST_F(StockedLines, HeaderPostingSkipsTheStockCheck) {
    // At this level the case above refuses 12 pieces against 10 on hand, so 99 posting silently
    // can be put down to the HeaderPosting object.
    ed().settings.LOWER_QTY = 2;
    // Needs its name: it then lives to the end of the test and spans the post, where an unnamed
    // temporary would be destroyed at the end of this statement.
    lines::HeaderPosting posting(ed());
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 99.0));
    EXPECT_TRUE(post());
    EXPECT_TRUE(shown().empty());
}

// ---- The product's cost against the line's price.

namespace {

// `lowerCost` is the level of the check for a price below cost and `atOrBelow` that of the check
// which also objects to an equal price. `costKind` picks the cost compared: 1 the average cost, 0
// and unknown kinds the standard cost.
struct CostCase {
    const char* name;
    int lowerCost;
    int atOrBelow;
    int costKind;
    const char* message;  // nullptr: nothing shown
    bool posted;
};

class CostCheck : public LinesTest, public ::testing::WithParamInterface<CostCase> {};

}  // namespace

TEST_P(CostCheck, ReadsTheProductsCostAsItStandsNow) {
    const CostCase& c = GetParam();
    // Price and standard cost are both 5, the one point where the two checks disagree: not below
    // cost, yet at cost.
    product("P1", {{"PSALE_PRICE", 5.0}, {"STD_COST", 5.0}, {"AVG_COST", 1.0}});
    openBill();
    ed().settings.LOWER_COST = c.lowerCost;
    ed().settings.SAL_ECOST_WARM = c.atOrBelow;
    ed().settings.COST_KIND = c.costKind;
    fx.sql().execute("UPDATE PRODUCT SET AVG_COST = 1");
    ASSERT_TRUE(scan("P1"));
    // Changed between scan and post so that the line's copy and the table differ. Against the
    // copied 1 a price of 5 would pass; against the current 8 it is below cost.
    fx.sql().execute("UPDATE PRODUCT SET AVG_COST = 8");
    EXPECT_EQ(post(), c.posted) << c.lowerCost << "/" << c.atOrBelow << "/" << c.costKind;
    auto texts = shown();
    // Comparing the whole list also proves that a single message was shown, not one from each
    // check.
    if (c.message) EXPECT_EQ(texts, std::vector<std::string>{c.message});
    else EXPECT_TRUE(texts.empty());
    if (!c.posted) sub().cancel();
}

// The at-or-below check has its say when the below-cost level is 0. With levels 2/2 an equal price
// of 5 posts, with 0/2 it is refused, and with 7/2 the unknown first level still keeps the second
// check from running.
INSTANTIATE_TEST_SUITE_P(
    LinePost, CostCheck,
    ::testing::Values(CostCase{"BelowCostOnlyLetsAnEqualPricePass", 2, 2, 0, nullptr, true},
                      CostCase{"AtOrBelowCostRefuses", 0, 2, 0, msg::kAtOrBelowCost, false},
                      CostCase{"AtOrBelowCostWarns", 0, 1, 0, msg::kAtOrBelowCost, true},
                      // the current average cost 8, not the line's copy 1
                      CostCase{"BelowAverageCostWarns", 1, 0, 1, msg::kBelowCost, true},
                      CostCase{"BelowAverageCostRefuses", 2, 0, 1, msg::kBelowCost, false},
                      CostCase{"UnknownCostKindUsesTheStandardCost", 2, 0, 9, nullptr, true},
                      // an unknown level checks nothing, nor counts as 0
                      CostCase{"UnknownLevelChecksNothing", 7, 2, 0, nullptr, true},
                      CostCase{"BothChecksOff", 0, 0, 1, nullptr, true}),
    test::ByName());

// ---- The pack remark, the printed name and the tax-free amount.

namespace {

// `qty` is typed in `unit`, which may be a pack, and `remark` is the text expected in PACK_REMARK
// after the post.
struct RemarkCase {
    const char* name;
    double qty;
    const char* unit;
    const char* remark;
};

class PackRemark : public LinesTest, public ::testing::WithParamInterface<RemarkCase> {};

}  // namespace

TEST_P(PackRemark, NameAndTaxFreeAmountAtPost) {
    const RemarkCase& c = GetParam();
    product("P1", {{"TAX_KIND", "免稅"}, {"HEA_TAX", 0.5}});
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_UNIT", c.unit));
    ASSERT_TRUE(set("V_QTY", c.qty));
    // Emptied on purpose: the post has to fill a blank printed name from the product.
    ASSERT_TRUE(set("V_NAME", ""));
    ASSERT_TRUE(post());
    EXPECT_EQ(text("PACK_REMARK"), c.remark);
    EXPECT_EQ(text("V_NAME"), "品P1");
    EXPECT_DOUBLE_EQ(num("FREE_TAX"), 5);  // a tax-free product's price is all tax-free
    // Both amounts are per-unit figures times QTY, not times the typed quantity, which one case
    // gives in packs. For 30 個 they are 30 × 5 = 150 tax-free and 30 × 0.5 = 15.
    EXPECT_DOUBLE_EQ(num("FREE_AMT"), num("QTY") * 5);
    EXPECT_DOUBLE_EQ(num("HEA_AMT"), num("QTY") * 0.5);
}

// With 12 個 to a 盒, 30 splits into 2 packs and 6 units, and 24 leaves no units part at all. Below
// one pack the units stand alone, and a fraction such as 2.5 is kept rather than rounded.
INSTANTIATE_TEST_SUITE_P(LinePost, PackRemark,
                         ::testing::Values(RemarkCase{"PacksAndUnits", 30, "個", "2盒6個"},
                                           RemarkCase{"WholePacks", 24, "個", "2盒"},
                                           RemarkCase{"LessThanAPack", 5, "個", "5個"},
                                           RemarkCase{"TypedInPacks", 3, "盒", "3盒"},
                                           RemarkCase{"FractionOfAUnit", 2.5, "個", "2.5個"}),
                         test::ByName());

// ---- A give quantity above 9,999 asks before the line posts.

namespace {

// `asked` and `posted` are separate because a question may end either way: 10,000 is asked in two
// cases, and the answer decides whether the line posts.
struct GiveCase {
    const char* name;
    double give;
    const char* answer;  // nullptr: the question is answered no
    bool asked;
    bool posted;
};

class GiveQuantity : public LinesTest, public ::testing::WithParamInterface<GiveCase> {};

}  // namespace

TEST_P(GiveQuantity, LargeGiveQuantityAsksFirst) {
    const GiveCase& c = GetParam();
    product("P1");
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_GIVE_QTY", c.give));
    // Has to be queued before post(), since the question comes up while the post is running.
    if (c.answer) fx.prompter.queue(c.answer);
    EXPECT_EQ(post(), c.posted) << c.give;
    auto records = fx.prompter.take();
    EXPECT_EQ(!records.empty(), c.asked) << c.give;
    if (c.asked) {
        EXPECT_EQ(records[0].text, msg::kGiveQtyQuestion);
    }
    if (!c.posted) sub().cancel();
}

// The limit lies between 9,999, which posts unasked, and 10,000, which asks.
INSTANTIATE_TEST_SUITE_P(LinePost, GiveQuantity,
                         ::testing::Values(GiveCase{"TenThousandRefusedWhenNotConfirmed", 10000, nullptr, true, false},
                                           GiveCase{"TenThousandPostsWhenConfirmed", 10000, "Yes", true, true},
                                           GiveCase{"NineThousandNineHundredNinetyNineIsNotAsked", 9999, nullptr, false, true},
                                           GiveCase{"FractionIsNotAsked", 12.25, nullptr, false, true}),
                         test::ByName());
