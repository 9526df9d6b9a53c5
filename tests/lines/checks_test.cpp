// The line's before-post checks against a real database.
#include "LinesFixture.h"
#include "lines/messages.h"

using namespace morvel;
using namespace morvel::test;
namespace msg = morvel::lines::msg;

using LinePost = LinesTest;

TEST_F(LinePost, StockChecks) {
    product("P1", {{"STOCK_QTY", "Y"}});
    product("P2", {{"STOCK_QTY", "N"}});
    product("P3", {{"STOCK_QTY", "Y"}});  // no stock row in the warehouse
    product("P4", {{"STOCK_QTY", "Y"}});
    row("STORE_QTY", {{"PROD_ID", "P1"}, {"STOCK_ID", "01"}, {"NOW_QTY", 10.0}, {"SAFE_QTY", 5.0}});
    row("STORE_QTY", {{"PROD_ID", "P2"}, {"STOCK_ID", "01"}, {"NOW_QTY", 10.0}, {"SAFE_QTY", 5.0}});
    row("STORE_QTY", {{"PROD_ID", "P4"}, {"STOCK_ID", "01"}, {"NOW_QTY", 10.0}, {"SAFE_QTY", 12.0}});
    openBill();
    struct Case { const char* code; int lowerQty; int lowerSqty; double qty; const char* message; bool posted; } cases[] = {
        {"P1", 1, 0, 12, msg::kStockShort, true},
        {"P1", 2, 0, 12, msg::kStockShort, false},
        {"P1", 2, 2, 10, nullptr, true},
        {"P2", 2, 0, 12, nullptr, true},  // not stock-kept
        {"P3", 1, 0, 1, msg::kStockShort, true},
        {"P4", 0, 1, 1, msg::kSafetyStockShort, true},
        {"P4", 0, 2, 1, msg::kSafetyStockShort, false},
        {"P4", 7, 7, 100, nullptr, true},  // other values: no check
    };
    for (auto c : cases) {
        ed().settings.LOWER_QTY = c.lowerQty;
        ed().settings.LOWER_SQTY = c.lowerSqty;
        ASSERT_TRUE(scan(c.code));
        ASSERT_TRUE(set("V_QTY", c.qty));
        EXPECT_EQ(post(), c.posted) << c.code << " " << c.lowerQty << "/" << c.lowerSqty;
        auto records = fx.prompter.take();
        if (c.message) {
            ASSERT_EQ(records.size(), 1u) << c.code;
            EXPECT_EQ(records[0].text, c.message);
            EXPECT_EQ(records[0].kind, PromptKind::Skinned);
        } else {
            EXPECT_TRUE(records.empty()) << c.code;
        }
        if (!c.posted) {
            EXPECT_EQ(sub().state(), DataSetState::Insert);
            EXPECT_DOUBLE_EQ(num("QTY"), c.qty);  // computed so far
            sub().cancel();
        }
    }
    // The bill post saves lines whatever the stock says.
    ed().settings.LOWER_QTY = 2;
    lines::HeaderPosting posting(ed());
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 99.0));
    EXPECT_TRUE(post());
    EXPECT_TRUE(shown().empty());
}

TEST_F(LinePost, CostChecks) {
    product("P1", {{"PSALE_PRICE", 5.0}, {"STD_COST", 5.0}, {"AVG_COST", 1.0}});
    openBill();
    struct Case { int lowerCost; int atOrBelow; int costKind; const char* message; bool posted; } cases[] = {
        {2, 2, 0, nullptr, true},               // only the below-cost check: equal passes
        {0, 2, 0, msg::kAtOrBelowCost, false},
        {0, 1, 0, msg::kAtOrBelowCost, true},
        {1, 0, 1, msg::kBelowCost, true},       // the current average cost 8, not the line's copy 1
        {2, 0, 1, msg::kBelowCost, false},
        {2, 0, 9, nullptr, true},               // an unknown cost kind uses the standard cost
        {7, 2, 0, nullptr, true},               // an unknown level checks nothing, nor counts as 0
        {0, 0, 1, nullptr, true},
    };
    for (auto c : cases) {
        ed().settings.LOWER_COST = c.lowerCost;
        ed().settings.SAL_ECOST_WARM = c.atOrBelow;
        ed().settings.COST_KIND = c.costKind;
        fx.sql().execute("UPDATE PRODUCT SET AVG_COST = 1");
        ASSERT_TRUE(scan("P1"));
        fx.sql().execute("UPDATE PRODUCT SET AVG_COST = 8");
        EXPECT_EQ(post(), c.posted) << c.lowerCost << "/" << c.atOrBelow << "/" << c.costKind;
        auto texts = shown();
        if (c.message) EXPECT_EQ(texts, std::vector<std::string>{c.message});
        else EXPECT_TRUE(texts.empty());
        if (!c.posted) sub().cancel();
    }
}

TEST_F(LinePost, PackRemarkNameAndTaxFreeAmount) {
    product("P1", {{"TAX_KIND", "免稅"}, {"HEA_TAX", 0.5}});
    openBill();
    struct Case { double qty; const char* unit; const char* remark; } cases[] = {
        {30, "個", "2盒6個"}, {24, "個", "2盒"}, {5, "個", "5個"}, {3, "盒", "3盒"}, {2.5, "個", "2.5個"},
    };
    for (auto c : cases) {
        ASSERT_TRUE(scan("P1"));
        ASSERT_TRUE(set("V_UNIT", c.unit));
        ASSERT_TRUE(set("V_QTY", c.qty));
        ASSERT_TRUE(set("V_NAME", ""));
        ASSERT_TRUE(post());
        EXPECT_EQ(text("PACK_REMARK"), c.remark);
        EXPECT_EQ(text("V_NAME"), "品P1");
        EXPECT_DOUBLE_EQ(num("FREE_TAX"), 5);  // a tax-free product's price is all tax-free
        EXPECT_DOUBLE_EQ(num("FREE_AMT"), num("QTY") * 5);
        EXPECT_DOUBLE_EQ(num("HEA_AMT"), num("QTY") * 0.5);
    }
}

TEST_F(LinePost, LargeGiveQuantityAsksFirst) {
    product("P1");
    openBill();
    struct Case { double give; const char* answer; bool asked; bool posted; } cases[] = {
        {10000, nullptr, true, false}, {10000, "Yes", true, true}, {9999, nullptr, false, true}, {12.25, nullptr, false, true},
    };
    for (auto c : cases) {
        ASSERT_TRUE(scan("P1"));
        ASSERT_TRUE(set("V_GIVE_QTY", c.give));
        if (c.answer) fx.prompter.queue(c.answer);
        EXPECT_EQ(post(), c.posted) << c.give;
        auto records = fx.prompter.take();
        EXPECT_EQ(!records.empty(), c.asked) << c.give;
        if (c.asked) EXPECT_EQ(records[0].text, msg::kGiveQtyQuestion);
        if (!c.posted) sub().cancel();
    }
}
