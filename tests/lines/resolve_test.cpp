// Code resolution and line fill against a real database.
#include <optional>

#include "LinesFixture.h"
#include "lines/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;
namespace msg = morvel::lines::msg;

using CodeResolution = LinesTest;
using LineFill = LinesTest;
using FreshCode = LinesTest;

struct SelectionCase {
    const char* name;
    int mode;
    const char* code;
    const char* want;  // the product found; empty: the code is refused
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << "mode " << c.mode << " code " << c.code; }

class SelectionMode : public LinesTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionMode, DecidesWhichCodeMatches) {
    product("P1", {{"PROD_ID2", "SECOND"}, {"PROD_BARCODE", "4710001"}});
    openBill();
    const SelectionCase& c = GetParam();
    ed().prefs.PID_CLASS = c.mode;
    ASSERT_TRUE(scan(c.code));
    EXPECT_EQ(text("PROD_ID"), c.want);
    EXPECT_EQ(text("TEMPPRODID"), c.code);
    auto texts = shown();
    if (*c.want) EXPECT_TRUE(texts.empty());
    else EXPECT_EQ(texts, std::vector<std::string>{msg::kWrongProductCode});
}

INSTANTIATE_TEST_SUITE_P(
    CodeResolution, SelectionMode,
    ::testing::Values(SelectionCase{"ProductCodeByCode", 0, "P1", "P1"},
                      SelectionCase{"ProductCodeRefusesTheSecondCode", 0, "SECOND", ""},
                      SelectionCase{"SecondCodeBySecondCode", 1, "SECOND", "P1"},
                      SelectionCase{"SecondCodeRefusesTheProductCode", 1, "P1", ""},
                      SelectionCase{"BarcodeByBarcode", 2, "4710001", "P1"},
                      SelectionCase{"BarcodeRefusesTheSecondCode", 2, "SECOND", ""},
                      SelectionCase{"AnyCodeByProductCode", 3, "P1", "P1"},
                      SelectionCase{"AnyCodeBySecondCode", 3, "SECOND", "P1"},
                      SelectionCase{"AnyCodeByBarcode", 3, "4710001", "P1"},
                      // A hand-edited Bill.ini's mode outside 0 to 3 reads as the product code.
                      SelectionCase{"ModeAboveTheRangeByProductCode", 7, "P1", "P1"},
                      SelectionCase{"ModeAboveTheRangeRefusesTheBarcode", 7, "4710001", ""},
                      SelectionCase{"ModeBelowTheRangeByProductCode", -1, "P1", "P1"},
                      SelectionCase{"ModeBelowTheRangeRefusesTheSecondCode", -1, "SECOND", ""}),
    test::ByName());

TEST_F(CodeResolution, PackBarcodeSellsInPackUnit) {
    product("P1", {{"PACK1_BARCODE", "IN1"}, {"PACK2_BARCODE", "OUT1"}, {"N_PRICE", 4.0}, {"P_PRICE", 3.0},
                   {"P_LTCOST", 2.0}});
    product("P2", {{"PACK1_BARCODE", "BOTH"}, {"PACK1", "包"}});
    product("P3", {{"PACK2_BARCODE", "BOTH"}, {"PACK2", "櫃"}});
    row("STORY_SAL", {{"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"TEMPPRODID", "P1"}, {"U_PRICE", 4.5},
                      {"U_DIS", 100.0}, {"SALE_PRICE", 6.0}});
    openBill();
    // A pack costs the base units it holds at the price the rule gives one of them.
    struct Case { const char* code; const char* rule; const char* product; const char* unit; double price; } cases[] = {
        {"IN1", "2", "P1", "盒", 60},    // 12 units of 5
        {"OUT1", "2", "P1", "箱", 600},  // 10 inner packs of 12 units of 5
        {"BOTH", "2", "P3", "櫃", 600},  // inner-pack barcode of one product, outer of another: the outer wins
        {"IN1", "0", "P1", "盒", 60},    // the store price 5
        {"OUT1", "0", "P1", "箱", 600},
        {"IN1", "1", "P1", "盒", 54},    // the customer's last price 4.5
        {"IN1", "3", "P1", "盒", 36},    // the purchase price 3: the last cost is found by product codes only
        {"IN1", "5", "P1", "盒", 48},    // price A 4
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " rule " << c.rule);
        setHead("PRICE_FLAG", c.rule);
        EXPECT_TRUE(scan(c.code));
        EXPECT_EQ(text("PROD_ID"), c.product);
        EXPECT_EQ(text("V_UNIT"), c.unit);
        EXPECT_DOUBLE_EQ(num("B_PRICE"), c.price);
        EXPECT_TRUE(shown().empty());
        sub().cancel();
    }
    // Three inner packs scanned and posted: 36 units at 5.
    setHead("PRICE_FLAG", "0");
    ASSERT_TRUE(scan("IN1"));
    ASSERT_TRUE(set("V_QTY", 3.0));
    EXPECT_DOUBLE_EQ(num("AMT"), 180);
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(num("QTY"), 36);
    EXPECT_DOUBLE_EQ(num("U_PRICE"), 5);
    EXPECT_DOUBLE_EQ(head("TOTAL_AMT"), 180);
}

TEST_F(CodeResolution, UnknownCodeWarnsOnceAndKeepsTheCode) {
    openBill();
    ASSERT_TRUE(scan("NOPE"));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kWrongProductCode});
    EXPECT_EQ(fx.prompter.lastFocus, "CDS_SaleSub.TEMPPRODID");
    EXPECT_EQ(text("TEMPPRODID"), "NOPE");
    EXPECT_EQ(text("PROD_ID"), "");
    EXPECT_EQ(text("FR_SYN"), "*");
    // Such a line is dropped, not posted.
    post();
    EXPECT_EQ(sub().state(), DataSetState::Browse);
    EXPECT_EQ(sub().recordCount(), 0);
}

TEST_F(CodeResolution, StoppedProductDropsThePendingLine) {
    product("P1");
    product("P2");
    row("CUST_PD_STOP", {{"CUST_ID", "C001"}, {"PROD_ID", "P2"}});
    openBill();
    ASSERT_TRUE(scan("P1"));
    ASSERT_TRUE(post());
    EXPECT_FALSE(scan("P2"));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kProductStopped});
    EXPECT_EQ(sub().state(), DataSetState::Browse);
    EXPECT_EQ(sub().recordCount(), 1);
    EXPECT_EQ(text("PROD_ID"), "P1");
}

TEST_F(CodeResolution, BillDiscountComesFirstAndFirstSaleIsMarked) {
    product("P1", {{"U_DIS", Value()}});
    row("STORY_SAL", {{"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"TEMPPRODID", "P1"}, {"U_PRICE", 4.0}});
    openBill();
    // Scheme 2 stores the code without lookup: only the bill discount and the first-sale mark run.
    ed().settings.PROD_CODE = 2;
    setHead("U_DIS", 90.0);
    ASSERT_TRUE(scan("P1"));
    EXPECT_DOUBLE_EQ(num("U_DIS"), 90);
    EXPECT_EQ(text("PROD_ID"), "");
    EXPECT_EQ(text("FR_SYN"), "*");  // no product on the line: no history for it
    sub().cancel();
    // Scheme 0: the product's empty discount (100) replaces the bill discount, the gate puts it back.
    ed().settings.PROD_CODE = 0;
    ASSERT_TRUE(scan("P1"));
    EXPECT_DOUBLE_EQ(num("U_DIS"), 90);
    EXPECT_EQ(text("FR_SYN"), "");
    sub().cancel();
    setHead("U_DIS", 100.0);
    ed().settings.PROD_CODE = 2;
    ASSERT_TRUE(scan("P1"));
    EXPECT_TRUE(sub().field("U_DIS").isNull());
}

TEST_F(CodeResolution, SaleBarcodeSchemeSellsThePack) {
    product("P1", {{"N_PRICE", 4.0}, {"PSALE_PRICE", 5.0}, {"MEM_DISCOUNT", "N"}});
    product("P2", {{"PSALE_PRICE", 7.0}});
    row("PROD_SALE", {{"PROD_ID", "P2"}, {"SAL_BARCODE", "SB6"}, {"SAL_NAME", "六入"}, {"PACK_QTY", 6},
                      {"SAL_UNITNAME", "組"}, {"SAL_PRICE", 40.0}, {"P_PRICE", 38.0}, {"P_PRICE2", 39.0}});
    openBill();
    ed().settings.PROD_CODE = 1;
    setHead("U_DIS", 90.0);
    // A product hit: base price by the rule table; P1 refuses the member discount.
    ASSERT_TRUE(scan("P1"));
    EXPECT_EQ(text("PROD_ID"), "P1");
    EXPECT_EQ(text("V_UNIT"), "個");
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 5);
    EXPECT_DOUBLE_EQ(num("U_DIS"), 90);  // rule 0 of the fill puts the bill discount on
    EXPECT_EQ(state().memberDiscount, "N");
    ASSERT_TRUE(post());
    // A sale barcode: the pack, its name and unit; the flag follows the product now on the line.
    struct Case { const char* rule; double price; } cases[] = {
        {"0", 38}, {"1", 40}, {"2", 40}, {"3", 38}, {"4", 40}, {"5", 40}, {"6", 38}, {"7", 39}, {"8", 40},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule);
        setHead("PRICE_FLAG", c.rule);
        EXPECT_TRUE(scan("SB6"));
        EXPECT_EQ(text("PROD_ID"), "P2");
        EXPECT_DOUBLE_EQ(num("PACK_QTY"), 6);
        EXPECT_EQ(text("V_NAME"), "六入");
        EXPECT_EQ(text("PROD_NAME"), "品P2");
        EXPECT_EQ(text("V_UNIT"), "組");
        EXPECT_DOUBLE_EQ(num("B_PRICE"), c.price) << "rule " << c.rule;
        EXPECT_EQ(state().memberDiscount, "Y");
        sub().cancel();
    }
    // Posting converts the packs into base units.
    setHead("PRICE_FLAG", "0");
    ASSERT_TRUE(scan("SB6"));
    ASSERT_TRUE(set("V_QTY", 2.0));
    ASSERT_TRUE(post());
    EXPECT_DOUBLE_EQ(num("QTY"), 12);
}

TEST_F(CodeResolution, SaleBarcodeSchemeRefusals) {
    product("P1");
    row("ADVBUY_SUB", {{"MASTERBILLID", "A1"}, {"KEYINTIME", "1"}, {"PROJ_ID", "J1"}, {"TEMPPRODID", "P1"}});
    product("P2");
    openBill();
    ed().settings.PROD_CODE = 1;
    EXPECT_FALSE(scan("NOPE"));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kNoSuchBarcode});
    sub().cancel();
    setHead("PROJ_ID", "J1");
    EXPECT_FALSE(scan("P2"));
    EXPECT_EQ(shown(), std::vector<std::string>{msg::kNotProjectItem});
    EXPECT_TRUE(scan("P1"));
    sub().cancel();
    setHead("PROJ_ID", "J2");  // a project without items takes every code
    EXPECT_TRUE(scan("P2"));
}

TEST_F(LineFill, NewLineDefaults) {
    openBill();
    setHead("U_DIS", 95.0);
    fx.clock.set(DateTime{2008, 2, 27, 10, 11, 12, 345});
    ASSERT_TRUE(ed().run([&] { sub().append(); }));
    EXPECT_EQ(text("KEYINTIME"), "080227-101112 345");
    EXPECT_EQ(text("CHG_DATE"), "2008/02/27");
    EXPECT_EQ(text("STOCK_ID"), "01");
    EXPECT_DOUBLE_EQ(num("U_DIS"), 95);
    EXPECT_DOUBLE_EQ(num("V_QTY"), 0);  // the box rule: 0 boxes
    EXPECT_DOUBLE_EQ(num("BOX_PACKQTY"), 1);
    EXPECT_DOUBLE_EQ(num("PACK_QTY"), 1);
}

TEST_F(LineFill, KeysStayStrictlyIncreasingWithinOneMillisecond) {
    product("P1");
    openBill();
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(scan("P1"));
        keys.push_back(text("KEYINTIME"));
        ASSERT_TRUE(post());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"080227-101112 345", "080227-101112 346", "080227-101112 347"}));
    EXPECT_EQ(sub().recordCount(), 3);
}

TEST_F(LineFill, CopiesTheProductAndShowsThePurchasePack) {
    product("P1", {{"IN_PACK", "盒"}, {"PROD_SCALE", "500g"}, {"TAX_KIND", "免稅"}, {"FREE_TAX", 2.0},
                   {"HEA_TAX", 0.5}, {"MS", "A"}, {"PD_ITEMID", "I1"}});
    row("PROD_SALE", {{"PROD_ID", "P1"}, {"SAL_BARCODE", "S6"}, {"PACK_QTY", 6}});
    row("PROD_SALE", {{"PROD_ID", "P1"}, {"SAL_BARCODE", "S24"}, {"PACK_QTY", 24}});
    product("P2");
    openBill();
    ASSERT_TRUE(scan("P1"));
    EXPECT_EQ(text("PROD_NAME"), "品P1");
    EXPECT_EQ(text("V_NAME"), "品P1");
    EXPECT_EQ(text("PROD_SCALE"), "500g");
    EXPECT_EQ(text("UNITNAME"), "個");
    EXPECT_EQ(text("PACK1_NAME"), "盒");
    EXPECT_EQ(text("TAX_KIND"), "免稅");
    EXPECT_DOUBLE_EQ(num("FREE_TAX"), 2);
    EXPECT_DOUBLE_EQ(num("HEA_TAX"), 0.5);
    // Sold in the base unit, the line is shown in the purchase pack at the pack price.
    EXPECT_EQ(text("V_UNIT"), "盒");
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 60);
    EXPECT_EQ(ed().controls.at("N11").text, "個");
    EXPECT_EQ(ed().controls.at("N21").text, "盒");
    EXPECT_EQ(ed().controls.at("N31").text, "箱");
    // The largest sale pack sets the box size; no boxes entered yet, so the quantity is 0.
    EXPECT_DOUBLE_EQ(num("BOX_PACKQTY"), 24);
    EXPECT_DOUBLE_EQ(num("V_QTY"), 0);
    sub().cancel();
    ASSERT_TRUE(scan("P2"));
    EXPECT_EQ(text("V_UNIT"), "個");
    EXPECT_DOUBLE_EQ(num("V_QTY"), 1);
    EXPECT_DOUBLE_EQ(num("AMT"), 5);
    // With the tax-free amounts off no line carries a tax-free price.
    sub().cancel();
    ed().settings.SAL_CACUFREE = 1;
    ASSERT_TRUE(scan("P1"));
    EXPECT_DOUBLE_EQ(num("FREE_TAX"), 0);
}

TEST_F(LineFill, ReturnRatioWarning) {
    product("P1");
    product("P2");
    row("SAL_SUB", {{"MASTERBILLID", "B1"}, {"KEYINTIME", "1"}, {"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"QTY", 4.0}});
    row("SALBK_SUB", {{"MASTERBILLID", "R1"}, {"KEYINTIME", "1"}, {"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"QTY", 1.0}});
    row("SAL_SUB", {{"MASTERBILLID", "B1"}, {"KEYINTIME", "2"}, {"CUST_ID", "C001"}, {"PROD_ID", "P2"}, {"QTY", 3.0}});
    row("SALBK_SUB", {{"MASTERBILLID", "R1"}, {"KEYINTIME", "2"}, {"CUST_ID", "C001"}, {"PROD_ID", "P2"}, {"QTY", 2.0}});
    openBill();
    ed().settings.SBKS_PERS_WORM = 30;
    ASSERT_TRUE(scan("P1"));  // 1/4 = 25
    EXPECT_TRUE(shown().empty());
    sub().cancel();
    ASSERT_TRUE(scan("P2"));  // 2/3 = 67, shown in the plain box, the product stays
    auto shownNow = fx.prompter.take();
    ASSERT_EQ(shownNow.size(), 1u);
    EXPECT_EQ(shownNow[0].kind, PromptKind::Message);
    EXPECT_EQ(shownNow[0].text, std::string(msg::kReturnRatioHigh) + "2/3=67");
    EXPECT_EQ(text("PROD_ID"), "P2");
}

TEST_F(FreshCode, WeighedAndSerialBarcodes) {
    product("P1", {{"PROD_BARCODE", "123450"}});
    product("P2", {{"PROD_BARCODE", "4710000000001"}});
    openBill();
    ed().prefs.PID_CLASS = 3;  // the typed code resolves by the selection mode like any other
    ASSERT_TRUE(ed().run([&] { lines::freshCodeEntered(ed(), "2012345012349"); }));
    ASSERT_EQ(sub().recordCount(), 1);
    EXPECT_EQ(text("PROD_ID"), "P1");
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 1234);
    EXPECT_DOUBLE_EQ(num("AMT"), 1234);
    EXPECT_EQ(sub().state(), DataSetState::Browse);
    ASSERT_TRUE(ed().run([&] { lines::freshCodeEntered(ed(), "4710000000001-7"); }));
    ASSERT_EQ(sub().recordCount(), 2);
    EXPECT_EQ(text("PROD_ID"), "P2");
    EXPECT_EQ(text("PD_SERIAL_NO"), "4710000000001-7");
    // An unknown code adds nothing and says nothing; the box is emptied either way.
    ed().controls.at("Ed_FreshCode").text = "2099999012349";
    ASSERT_TRUE(ed().run([&] { lines::freshCodeEntered(ed(), "2099999012349"); }));
    EXPECT_EQ(sub().recordCount(), 2);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(ed().controls.at("Ed_FreshCode").text, "");
}

// ---- A pack barcode under every rule gets a discount, so its net price is never netted to 0.

struct PackDiscountCase {
    const char* name;
    const char* rule;
    const char* code;
    Value productDiscount;
    double billDiscount;
    const char* unit;
    double bPrice, uDis;
};

void PrintTo(const PackDiscountCase& c, std::ostream* os) { *os << c.name; }

class PackBarcodeDiscount : public LinesTest, public ::testing::WithParamInterface<PackDiscountCase> {};

TEST_P(PackBarcodeDiscount, LineNetsThePackPriceByADiscount) {
    const PackDiscountCase& c = GetParam();
    product("P1", {{"PACK1_BARCODE", "IN1"}, {"PACK2_BARCODE", "OUT1"}, {"U_DIS", c.productDiscount},
                   {"STD_COST", 4.0}, {"PD_CLASSID", "A"}});
    row("PROD_SALE", {{"PROD_ID", "P1"}, {"SAL_BARCODE", "SB12"}, {"PACK_QTY", 12}, {"SAL_UNITNAME", "盒"},
                      {"SAL_PRICE", 55.0}});
    // The class terms are found by the code as typed, so none of these barcodes reaches them.
    row("CUST_PDCLASS_DIS", {{"CUST_ID", "C001"}, {"PD_CLASSID", "A"}, {"DISCOUNT", 85.0}, {"PER_PROFIT", 125.0}});
    openBill();
    setHead("PRICE_FLAG", c.rule);
    setHead("U_DIS", c.billDiscount);
    {
        // A sale barcode reaches the pack-barcode scheme only through an import.
        std::optional<lines::ImportedLines> imported;
        if (std::string(c.code) == "SB12") imported.emplace(ed());
        ASSERT_TRUE(scan(c.code));
    }
    ASSERT_TRUE(set("V_QTY", 2.0));
    EXPECT_EQ(text("V_UNIT"), c.unit);
    EXPECT_DOUBLE_EQ(num("B_PRICE"), c.bPrice);
    EXPECT_DOUBLE_EQ(num("U_DIS"), c.uDis);
    EXPECT_DOUBLE_EQ(num("V_PRICE"), c.bPrice * c.uDis / 100);
    EXPECT_DOUBLE_EQ(num("AMT"), 2 * c.bPrice * c.uDis / 100);
    EXPECT_TRUE(shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    CodeResolution, PackBarcodeDiscount,
    ::testing::Values(
        PackDiscountCase{"ClassRuleInnerPack", "2", "IN1", 100.0, 100, "盒", 60, 100},
        PackDiscountCase{"ClassRuleOuterPack", "2", "OUT1", 100.0, 100, "箱", 600, 100},
        PackDiscountCase{"ClassRuleTakesTheProductsDiscount", "2", "OUT1", 80.0, 100, "箱", 600, 80},
        PackDiscountCase{"ClassRuleEmptyProductDiscountIsFullPrice", "2", "IN1", Value(), 100, "盒", 60, 100},
        PackDiscountCase{"ClassRuleKeepsTheBillDiscount", "2", "IN1", 80.0, 90, "盒", 60, 90},
        PackDiscountCase{"ClassRuleImportedSaleBarcode", "2", "SB12", 100.0, 100, "盒", 60, 100},
        // No starting unit price and no class terms by a barcode: the pack has no price of its own.
        PackDiscountCase{"FixedProfitRuleOuterPackHasNoPrice", "4", "OUT1", 100.0, 100, "箱", 0, 100},
        PackDiscountCase{"StorePriceRuleUnchanged", "0", "IN1", 80.0, 100, "盒", 60, 80},
        PackDiscountCase{"DiscountGateOnlyRuleTakesTheProductsDiscount", "9", "IN1", 80.0, 100, "盒", 0, 80}),
    test::ByName());
