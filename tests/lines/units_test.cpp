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
