// Units, packs, boxes and the warehouse of a line.
#include "LinesFixture.h"
#include "lines/messages.h"
#include "support/RowNames.h"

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
namespace {

struct MenuCase {
    const char* name;
    const char* code;
    const char* rule;
    bool postFirst;  // the line is posted (its unit price recomputed) before the unit is chosen
    int item;
    double bPrice, vPrice;
};

class UnitMenu : public LinesTest, public ::testing::WithParamInterface<MenuCase> {};

}  // namespace

TEST_P(UnitMenu, KeepsTheLinePriceInTheChosenUnit) {
    const MenuCase& c = GetParam();
    product("P1", {{"PD_CLASSID", "A"}, {"STD_COST", 80.0}, {"P_PRICE", 150.0}, {"P_LTCOST", 120.0}});
    product("P2", {{"U_DIS", 90.0}});
    row("CUST_PDCLASS_DIS", {{"CUST_ID", "C001"}, {"PD_CLASSID", "A"}, {"PER_PROFIT", 125.0}});
    openBill();
    setHead("PRICE_FLAG", c.rule);
    ASSERT_TRUE(scan(c.code));
    ASSERT_TRUE(set("V_QTY", 2.0));
    if (c.postFirst) {
        ASSERT_TRUE(post());
    }
    ASSERT_TRUE(choose(ed(), c.item));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), c.bPrice);
    EXPECT_DOUBLE_EQ(num("V_PRICE"), c.vPrice);
    EXPECT_DOUBLE_EQ(num("AMT"), 2 * c.vPrice);
    // Back in the base unit the line has its first price again.
    ASSERT_TRUE(choose(ed(), 0));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), c.bPrice / (c.item == 1 ? 12 : c.item == 2 ? 120 : 1));
    ASSERT_TRUE(post());
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitMenu,
    ::testing::Values(MenuCase{"FixedProfitTheSameUnitAgain", "P1", "4", false, 0, 100, 100},
                      MenuCase{"FixedProfitTheInnerPack", "P1", "4", false, 1, 1200, 1200},
                      MenuCase{"LastCostTheSameUnitAgain", "P1", "3", false, 0, 120, 120},
                      MenuCase{"LastCostTheOuterPack", "P1", "3", false, 2, 14400, 14400},
                      MenuCase{"StorePriceTenPercentOffPostedTheSameUnitAgain", "P2", "0", true, 0, 5, 4.5},
                      MenuCase{"StorePriceTenPercentOffPostedTheInnerPack", "P2", "0", true, 1, 60, 54}),
    test::ByName());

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

namespace {

struct BoxCase {
    const char* name;
    Value boxes;
    Value size;
    double packQty;
    double want;
};

class Boxes : public LinesTest, public ::testing::WithParamInterface<BoxCase> {};

}  // namespace

TEST_P(Boxes, TimesPackSize) {
    const BoxCase& c = GetParam();
    product("P1");
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(set("V_QTY", 7.0));
    ASSERT_TRUE(set("PACK_QTY", c.packQty));
    ASSERT_TRUE(set("BOX_QTY", c.boxes));
    ASSERT_TRUE(set("BOX_PACKQTY", c.size));
    EXPECT_DOUBLE_EQ(num("V_QTY"), c.want) << c.boxes.toText() << " x " << c.size.toText();
    EXPECT_DOUBLE_EQ(num("AMT"), c.want * 5);
    sub().cancel();
}

INSTANTIATE_TEST_SUITE_P(Units, Boxes,
                         ::testing::Values(BoxCase{"FiveBoxesOfTwentyFour", 5.0, 24.0, 1, 120},
                                           BoxCase{"EmptyPackSizeCountsAsOne", 5.0, Value(), 1, 5},
                                           BoxCase{"NoBoxes", 0.0, 24.0, 1, 0},
                                           BoxCase{"SalePackLineIgnoresTheBoxes", 5.0, 24.0, 6, 7}),
                         test::ByName());

TEST_F(Units, WarehouseMustExist) {
    product("P1");
    openBill();
    ASSERT_TRUE(scan("P1"));
    EXPECT_TRUE(set("STOCK_ID", "02"));
    EXPECT_FALSE(set("STOCK_ID", "99"));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kWrongWarehouse});
    EXPECT_EQ(text("STOCK_ID"), "02");
}
