// Units, packs, boxes and the warehouse of a line.
#include "LinesFixture.h"
#include "lines/messages.h"

using namespace morvel;
using namespace morvel::test;
namespace msg = morvel::lines::msg;

using Units = LinesTest;

namespace {
bool choose(Editor& e, int item) {
    return e.run([&] { lines::chooseUnit(e, item); });
}
}  // namespace

TEST_F(Units, PackPriceFromBaseUnitsPerPack) {
    product("P1");  // 12 units of 5 in an inner pack, 10 inner packs in an outer pack
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(choose(ed(), 1));
    EXPECT_EQ(text("V_UNIT"), "盒");
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 60);
    ASSERT_TRUE(choose(ed(), 2));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 600);
    ASSERT_TRUE(set("V_QTY", 3.0));
    EXPECT_DOUBLE_EQ(num("AMT"), 1800);
    EXPECT_DOUBLE_EQ(num("B_AMT"), 1800);
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(num("QTY"), 360);
    EXPECT_DOUBLE_EQ(num("U_PRICE"), 5);
    // The quantity already on the line is not folded into the pack price: 4 inner packs cost 240.
    ASSERT_TRUE(set("V_QTY", 4.0));
    ASSERT_TRUE(choose(ed(), 1));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 60);
    EXPECT_DOUBLE_EQ(num("AMT"), 240);
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(num("QTY"), 48);
    EXPECT_DOUBLE_EQ(head("TOTAL_AMT"), 240);
}

// The unit menu carries the line's own price over to the chosen unit, whatever set it: a rule that
// prices the line after the fill (fixed profit, last cost) or a price posted with a discount.
TEST_F(Units, MenuKeepsTheLinePriceInTheChosenUnit) {
    product("P1", {{"PD_CLASSID", "A"}, {"STD_COST", 80.0}, {"P_PRICE", 150.0}, {"P_LTCOST", 120.0}});
    product("P2", {{"U_DIS", 90.0}});
    row("CUST_PDCLASS_DIS", {{"CUST_ID", "C001"}, {"PD_CLASSID", "A"}, {"PER_PROFIT", 125.0}});
    openBill();
    struct Case {
        const char* name;
        const char* code;
        const char* rule;
        bool postFirst;  // the line is posted (its unit price recomputed) before the unit is chosen
        int item;
        double bPrice, vPrice;
    } cases[] = {
        {"fixed profit (rule 4), the same unit again", "P1", "4", false, 0, 100, 100},
        {"fixed profit (rule 4), the inner pack", "P1", "4", false, 1, 1200, 1200},
        {"last cost (rule 3), the same unit again", "P1", "3", false, 0, 120, 120},
        {"last cost (rule 3), the outer pack", "P1", "3", false, 2, 14400, 14400},
        {"store price with 10 % off, posted, the same unit again", "P2", "0", true, 0, 5, 4.5},
        {"store price with 10 % off, posted, the inner pack", "P2", "0", true, 1, 60, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setHead("PRICE_FLAG", c.rule);
        ASSERT_TRUE(scan(c.code));
        ASSERT_TRUE(set("V_QTY", 2.0));
        if (c.postFirst) ASSERT_TRUE(post());
        ASSERT_TRUE(choose(ed(), c.item));
        EXPECT_DOUBLE_EQ(num("B_PRICE"), c.bPrice);
        EXPECT_DOUBLE_EQ(num("V_PRICE"), c.vPrice);
        EXPECT_DOUBLE_EQ(num("AMT"), 2 * c.vPrice);
        // Back in the base unit the line has its first price again.
        ASSERT_TRUE(choose(ed(), 0));
        EXPECT_DOUBLE_EQ(num("B_PRICE"), c.bPrice / (c.item == 1 ? 12 : c.item == 2 ? 120 : 1));
        ASSERT_TRUE(post());
    }
}

TEST_F(Units, UnknownUnitLeavesPriceAndStockQuantity) {
    product("P1");
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 2.0));
    ASSERT_TRUE(set("V_UNIT", ""));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 5);
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(num("QTY"), 1);  // as the fill left it
    EXPECT_DOUBLE_EQ(num("U_PRICE"), 5);
    // In the sale-barcode scheme the unit names nothing to convert.
    ed().settings.PROD_CODE = 1;
    ASSERT_TRUE(set("V_UNIT", "箱"));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 5);
}

TEST_F(Units, BoxesTimesPackSize) {
    product("P1");
    openBill();
    struct Case { Value boxes; Value size; double packQty; double want; } cases[] = {
        {5.0, 24.0, 1, 120},
        {5.0, Value(), 1, 5},   // an empty pack size counts as 1
        {0.0, 24.0, 1, 0},
        {5.0, 24.0, 6, 7},      // a sale pack line ignores the boxes
    };
    for (auto& c : cases) {
        ASSERT_TRUE(scan("P1"));
        ASSERT_TRUE(set("V_QTY", 7.0));
        ASSERT_TRUE(set("PACK_QTY", c.packQty));
        ASSERT_TRUE(set("BOX_QTY", c.boxes));
        ASSERT_TRUE(set("BOX_PACKQTY", c.size));
        EXPECT_DOUBLE_EQ(num("V_QTY"), c.want) << c.boxes.toText() << " x " << c.size.toText();
        EXPECT_DOUBLE_EQ(num("AMT"), c.want * 5);
        sub().cancel();
    }
}

TEST_F(Units, WarehouseMustExist) {
    product("P1");
    openBill();
    ASSERT_TRUE(scan("P1"));
    EXPECT_TRUE(set("STOCK_ID", "02"));
    EXPECT_FALSE(set("STOCK_ID", "99"));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kWrongWarehouse});
    EXPECT_EQ(text("STOCK_ID"), "02");
}
