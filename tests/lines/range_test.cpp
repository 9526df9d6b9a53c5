// Amounts held within ±2,147,483,647: a quantity or price that would take its line or its bill out
// of that range is refused, and the cell keeps its value.
#include "LinesFixture.h"
#include "lines/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;
namespace msg = morvel::lines::msg;

namespace {

struct Assignment {
    const char* field;
    double value;
};

struct RangeCase {
    const char* name;
    const char* taxKind;
    std::vector<std::vector<Assignment>> postedLines;  // lines entered and posted first
    std::vector<Assignment> line;                      // the line being entered
    Assignment refused;                                // then this assignment
    bool accepted;                                     // it stays within the range
};

class AmountRange : public LinesTest, public ::testing::WithParamInterface<RangeCase> {};

}  // namespace

TEST_P(AmountRange, OutOfRangeIsRefusedAndTheCellKeepsItsValue) {
    const RangeCase& c = GetParam();
    openBill();
    ed().settings.PROD_CODE = 2;  // codes are taken as typed: only the amounts' rules run
    setHead("TAX_KIND", c.taxKind);
    for (const auto& l : c.postedLines) {
        ASSERT_TRUE(scan("X"));
        ASSERT_TRUE(set("U_DIS", 100.0));
        for (const auto& a : l) ASSERT_TRUE(set(a.field, a.value)) << a.field << shown().size();
        ASSERT_TRUE(post());
    }
    ASSERT_TRUE(scan("X"));
    ASSERT_TRUE(set("U_DIS", 100.0));
    for (const auto& a : c.line) ASSERT_TRUE(set(a.field, a.value)) << a.field;
    fx.prompter.take();
    const Value before = sub().field(c.refused.field).value();
    const double amt = num("AMT"), bAmt = num("B_AMT"), vQty = num("V_QTY"), vPrice = num("V_PRICE");

    const bool ok = set(c.refused.field, c.refused.value);
    EXPECT_EQ(ok, c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(shown().empty());
        EXPECT_TRUE(post());
        return;
    }
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kOutOfRange});
    EXPECT_EQ(sub().field(c.refused.field).value().toText(), before.toText());
    EXPECT_EQ(num("AMT"), amt);
    EXPECT_EQ(num("B_AMT"), bAmt);
    EXPECT_EQ(num("V_QTY"), vQty);
    EXPECT_EQ(num("V_PRICE"), vPrice);
    // The line posts as it was, and the bill's total stays what its lines say.
    EXPECT_TRUE(post());
    EXPECT_LE(head("TOTAL_MONEY"), 2147483647.0);
}

const RangeCase kRangeCases[] = {
    {"QuantityTakesTheLineOut", "2", {}, {{"V_QTY", 1}, {"B_PRICE", 100}}, {"V_QTY", 3e7}, false},
    {"PriceTakesTheLineOut", "2", {}, {{"V_QTY", 2}}, {"B_PRICE", 2e9}, false},
    {"NetPriceTakesTheLineOut", "2", {}, {{"V_QTY", 1}}, {"V_PRICE", 3e9}, false},
    {"DiscountTakesTheLineOut", "2", {}, {{"V_QTY", 2}, {"U_DIS", 50}, {"B_PRICE", 1e9}}, {"U_DIS", 150}, false},
    {"PriceBeforeDiscountAloneTakesTheLineOut", "2", {}, {{"V_QTY", 3}, {"U_DIS", 10}}, {"B_PRICE", 1e9}, false},
    {"BoxesTakeTheQuantityOut", "2", {}, {{"PACK_QTY", 1}, {"B_PRICE", 100}, {"BOX_PACKQTY", 1e4}}, {"BOX_QTY", 1e4},
     false},
    {"ScannedBarcodeInThePriceCell", "0", {}, {{"V_QTY", 5}}, {"B_PRICE", 4700000054321}, false},
    {"TwoLinesTakeTheBillOut", "2", {{{"V_QTY", 1}, {"B_PRICE", 2e9}}}, {{"V_QTY", 1}}, {"B_PRICE", 2e8}, false},
    {"TaxTakesTheTotalOut", "0", {}, {{"V_QTY", 1}}, {"B_PRICE", 2.1e9}, false},
    {"NegativeQuantityTakesTheLineOut", "2", {}, {{"B_PRICE", 1e6}}, {"V_QTY", -3000}, false},
    {"TheLargestAmountIsAccepted", "2", {}, {{"V_QTY", 1}}, {"B_PRICE", 2147483647}, true},
};

INSTANTIATE_TEST_SUITE_P(Paths, AmountRange, ::testing::ValuesIn(kRangeCases),
                         test::ByName());

// An edited line counts with its new amount in place of its old one, not beside it.
TEST_F(LinesTest, EditedLineIsJudgedWithItsNewAmountOnly) {
    openBill();
    ed().settings.PROD_CODE = 2;
    setHead("TAX_KIND", "2");
    ASSERT_TRUE(scan("X"));
    ASSERT_TRUE(set("U_DIS", 100.0));
    ASSERT_TRUE(set("V_QTY", 1.0));
    ASSERT_TRUE(set("B_PRICE", 2e9));
    ASSERT_TRUE(post());
    ASSERT_TRUE(set("B_PRICE", 2.1e9));
    ASSERT_TRUE(post());
    EXPECT_EQ(head("TOTAL_MONEY"), 2.1e9);
    EXPECT_TRUE(shown().empty());
}

// A line priced 0 may carry any quantity, but its levy is an amount like the others.
TEST_F(LinesTest, LevyBeyondTheRangeRefusesThePost) {
    product("P1", {{"HEA_TAX", 0.5}, {"PSALE_PRICE", 0.0}});
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 1e10));
    EXPECT_FALSE(post());
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kOutOfRange});
    EXPECT_EQ(sub().state(), DataSetState::Insert);
    ASSERT_TRUE(set("V_QTY", 1e9));
    EXPECT_TRUE(post());
    EXPECT_EQ(num("HEA_AMT"), 5e8);
}

// With prices that include the tax, the subtotal is the total over one plus the rate: a rate below
// zero makes it larger than the total, and it too must fit.
TEST_F(LinesTest, SubtotalOfPricesWithTaxIncludedStaysInRange) {
    openBill();
    ed().settings.PROD_CODE = 2;
    ed().settings.TAX_SAL = -0.5;
    setHead("TAX_KIND", "1");
    ASSERT_TRUE(scan("X"));
    ASSERT_TRUE(set("U_DIS", 100.0));
    ASSERT_TRUE(set("V_QTY", 1.0));
    fx.prompter.take();
    EXPECT_FALSE(set("B_PRICE", 1.2e9));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kOutOfRange});
    ASSERT_TRUE(set("B_PRICE", 1e9));
    ASSERT_TRUE(post());
    EXPECT_EQ(head("TOTAL_AMT"), 2e9);
    EXPECT_TRUE(shown().empty());
}
