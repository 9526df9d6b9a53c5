// Pricing rules, quotations and promotions against a real database.
#include "LinesFixture.h"
#include "lines/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;
namespace msg = morvel::lines::msg;

using Pricing = LinesTest;

struct DiscountGateCase {
    const char* code;
    double uDis;
    double vPrice;
    const char* second;
};

void PrintTo(const DiscountGateCase& c, std::ostream* os) { *os << c.code; }

class BillDiscountGate : public LinesTest, public ::testing::WithParamInterface<DiscountGateCase> {};

TEST_P(BillDiscountGate, WorkedExample) {
    product("P1", {{"PSALE_PRICE", 200.0}});
    product("P2", {{"PSALE_PRICE", 200.0}, {"MEM_DISCOUNT", "N"}});
    product("P3", {{"PSALE_PRICE", 200.0}});
    // Today's price promotion of P3 rules out a second discount; an expired one of P1 does not count.
    row("PSALE_SUB", {{"MASTERBILLID", "M1"}, {"TEMPPRODID", "P3"}, {"SEC_DIS", "N"},
                      {"INI_DATE", "2008/02/01"}, {"END_DATE", "2008/02/29"}});
    row("PSALE_SUB", {{"MASTERBILLID", "M0"}, {"TEMPPRODID", "P1"}, {"SEC_DIS", "N"},
                      {"INI_DATE", "2008/01/01"}, {"END_DATE", "2008/01/31"}});
    openBill();
    setHead("U_DIS", 95.0);
    const DiscountGateCase& c = GetParam();
    ASSERT_TRUE(scan(c.code));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 200);
    EXPECT_DOUBLE_EQ(num("U_DIS"), c.uDis);
    EXPECT_DOUBLE_EQ(num("V_PRICE"), c.vPrice);
    EXPECT_EQ(state().secondDiscount, c.second);
}

INSTANTIATE_TEST_SUITE_P(Pricing, BillDiscountGate,
                         ::testing::Values(DiscountGateCase{"P1", 95, 190, "Y"},  // its promotion has expired
                                           DiscountGateCase{"P2", 100, 200, "Y"},  // refuses the member discount
                                           DiscountGateCase{"P3", 100, 200, "N"}),  // today's promotion
                         [](const auto& info) { return std::string(info.param.code); });

struct SchemeZeroCase {
    const char* name;
    const char* code;
    const char* rule;
    double bPrice;
    double uDis;
};

void PrintTo(const SchemeZeroCase& c, std::ostream* os) { *os << c.code << " rule '" << c.rule << "'"; }

class RuleInCodeSchemeZero : public LinesTest, public ::testing::WithParamInterface<SchemeZeroCase> {};

TEST_P(RuleInCodeSchemeZero, PricesTheLine) {
    product("P1", {{"PROD_BARCODE", "BC1"}, {"PSALE_PRICE", 200.0}, {"P_PRICE", 150.0}, {"P_PRICE2", 140.0},
                   {"N_PRICE", 180.0}, {"CR_PRICE", 210.0}, {"P_LTCOST", 120.0}, {"STD_COST", 80.0},
                   {"PD_CLASSID", "A"}});
    product("P2", {{"PSALE_PRICE", 200.0}, {"P_PRICE", 150.0}, {"P_LTCOST", 0.0}});
    row("CUST_PDCLASS_DIS", {{"CUST_ID", "C001"}, {"PD_CLASSID", "A"}, {"DISCOUNT", 85.0}, {"PER_PROFIT", 125.0}});
    row("STORY_SAL", {{"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"TEMPPRODID", "P1"}, {"U_PRICE", 190.0},
                      {"U_DIS", 95.0}, {"SALE_PRICE", 230.0}});
    openBill();
    ed().prefs.PID_CLASS = 3;
    const SchemeZeroCase& c = GetParam();
    setHead("PRICE_FLAG", c.rule);
    ASSERT_TRUE(scan(c.code));
    expectPriced(c.bPrice, c.uDis);
}

INSTANTIATE_TEST_SUITE_P(
    Pricing, RuleInCodeSchemeZero,
    ::testing::Values(SchemeZeroCase{"StorePrice", "P1", "0", 200, 100},
                      // An empty or unreadable rule counts as rule 0.
                      SchemeZeroCase{"EmptyRuleAsStorePrice", "P1", "", 200, 100},
                      SchemeZeroCase{"UnreadableRuleAsStorePrice", "P1", "x", 200, 100},
                      SchemeZeroCase{"CustomersLastPriceAndDiscount", "P1", "1", 190, 95},
                      SchemeZeroCase{"NoHistoryStartingStorePrice", "P2", "1", 200, 100},
                      SchemeZeroCase{"CustomersDiscountForTheClass", "P1", "2", 200, 85},
                      // The class is found by the code as typed only.
                      SchemeZeroCase{"ClassByTheTypedCodeOnly", "BC1", "2", 200, 100},
                      SchemeZeroCase{"LastPurchaseCost", "P1", "3", 120, 100},
                      SchemeZeroCase{"NoLastCostThePurchasePriceStays", "P2", "3", 150, 100},
                      SchemeZeroCase{"ProfitOnTheStandardCost", "P1", "4", 100, 100},  // 125 % of 80
                      // By a barcode no class is found, and the rule starts no unit price.
                      SchemeZeroCase{"ProfitWithoutAClass", "BC1", "4", 0, 100},
                      // Rules 5 to 8 keep their own column through the unit pass.
                      SchemeZeroCase{"PriceA", "P1", "5", 180, 100}, SchemeZeroCase{"PriceB", "P1", "6", 150, 100},
                      SchemeZeroCase{"PriceC", "P1", "7", 140, 100}, SchemeZeroCase{"PriceD", "P1", "8", 210, 100}),
    test::ByName());

// Both kinds of sale are stored under PROD_ID P1 and differ in TEMPPRODID. The newest row of all
// is the six-pack sale at 52, so a lookup by product alone would price a single piece at 52
// instead of 9.
TEST_F(Pricing, PackLinePriceHistoryMatchesTheTypedCode) {
    product("P1", {{"PSALE_PRICE", 10.0}});
    row("PROD_SALE", {{"PROD_ID", "P1"}, {"SAL_BARCODE", "SB6"}, {"PACK_QTY", 6}, {"SAL_UNITNAME", "組"},
                      {"SAL_PRICE", 55.0}});
    // The unit history must not pick up what was sold under the six-pack barcode, and the other way round.
    row("STORY_SAL", {{"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"TEMPPRODID", "SB6"}, {"U_PRICE", 50.0},
                      {"U_DIS", 100.0}, {"SALE_PRICE", 60.0}, {"CHG_DATE", "2008/01/01"}});
    row("STORY_SAL", {{"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"TEMPPRODID", "SB6"}, {"U_PRICE", 52.0},
                      {"U_DIS", 100.0}, {"SALE_PRICE", 60.0}, {"CHG_DATE", "2008/02/01"}});
    row("STORY_SAL", {{"CUST_ID", "C001"}, {"PROD_ID", "P1"}, {"TEMPPRODID", "P1"}, {"U_PRICE", 9.0},
                      {"U_DIS", 100.0}, {"SALE_PRICE", 11.0}, {"CHG_DATE", "2008/01/01"}});
    openBill();
    // openBill resets PROD_CODE to 0, so the scheme has to be chosen after it and before the first
    // scan.
    ed().settings.PROD_CODE = 1;
    setHead("PRICE_FLAG", "1");
    ASSERT_TRUE(scan("P1"));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 9);
    sub().cancel();
    ASSERT_TRUE(scan("SB6"));
    // The history wins over the pack's own SAL_PRICE of 55, and the February row over the January
    // one at 50. SALE_PRICE comes from the same history row.
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 52);  // newest first in this scheme
    EXPECT_DOUBLE_EQ(num("SALE_PRICE"), 60);
}

TEST_F(Pricing, CustomerQuotationLatestValidWins) {
    product("P1", {{"PSALE_PRICE", 200.0}});
    product("P2", {{"PSALE_PRICE", 200.0}});
    product("P3", {{"PSALE_PRICE", 200.0}});
    struct Quote { const char* bill; const char* date; const char* cust; const char* cls; const char* prod; double price; double dis; double give; };
    for (Quote q : {Quote{"Q1", "2008/01/01", "C001", "", "P1", 170, 100, 0}, Quote{"Q2", "2008/02/01", "C001", "", "P1", 160, 95, 2},
                    Quote{"Q3", "2008/03/01", "C001", "", "P1", 150, 90, 5}, Quote{"Q4", "2008/02/01", "", "K1", "P2", 77, 100, 0}}) {
        row("RORDER_MASTER", {{"MASTERBILLID", q.bill}, {"FR_DATE", q.date}, {"CUST_ID", q.cust}, {"CUST_CLASSID", q.cls}});
        row("RORDER_SUB", {{"MASTERBILLID", q.bill}, {"KEYINTIME", "1"}, {"PROD_ID", q.prod}, {"TEMPPRODID", q.prod},
                           {"B_PRICE", q.price}, {"U_DIS", q.dis}, {"SALE_PRICE", 250.0}, {"V_GIVE_QTY", q.give}});
    }
    openBill();
    ed().shared.quotationSwitch = 0;
    ASSERT_TRUE(scan("P1"));  // the quotation dated after the bill is ignored
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 160);
    EXPECT_DOUBLE_EQ(num("U_DIS"), 95);
    EXPECT_DOUBLE_EQ(num("V_GIVE_QTY"), 2);
    EXPECT_DOUBLE_EQ(num("SALE_PRICE"), 250);
    EXPECT_TRUE(state().quotationApplied);
    EXPECT_NE(ed().controls.at("Memo_Info").text.find(msg::kQuotationUsed), std::string::npos);
    ASSERT_TRUE(post());
    // A new line starts without the earlier quotation: its fill takes the product's prices.
    ASSERT_TRUE(scan("P3"));
    EXPECT_DOUBLE_EQ(num("PSALE_PRICE"), 200);
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 200);
    EXPECT_FALSE(state().quotationApplied);
    sub().cancel();
    // The customer's class quotation prices the line but is not the customer's own.
    ASSERT_TRUE(scan("P2"));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 77);
    EXPECT_FALSE(state().quotationApplied);
}

TEST_F(Pricing, PromotionsGeneralCustomerAndClass) {
    product("P1", {{"PSALE_PRICE", 200.0}});
    product("P2", {{"PSALE_PRICE", 200.0}});
    product("P3", {{"PSALE_PRICE", 200.0}});
    row("PSALE_MASTER", {{"MASTERBILLID", "G1"}, {"INI_DATE", "2008/02/01"}, {"END_DATE", "2008/02/29"}, {"BILL_TYPE", "0"}});
    row("PSALE_SUB", {{"MASTERBILLID", "G1"}, {"TEMPPRODID", "P1"}, {"PSALE_FLAG", "0"}, {"NEW_COST", 70.0}, {"PSALE_PRICE", 180.0}});
    row("PSALE_MASTER", {{"MASTERBILLID", "G0"}, {"INI_DATE", "2008/01/01"}, {"END_DATE", "2008/02/26"}});
    row("PSALE_SUB", {{"MASTERBILLID", "G0"}, {"TEMPPRODID", "P3"}, {"PSALE_FLAG", "0"}, {"PSALE_PRICE", 1.0}});
    row("SALPROMOTION_MASTER", {{"MASTERBILLID", "S1"}, {"CUST_ID", "C001"}, {"INI_DATE", "2008/02/27"}, {"END_DATE", "2008/02/27"}});
    row("SALPROMOTION_SUB", {{"MASTERBILLID", "S1"}, {"KEYINTIME", "1"}, {"TEMPPRODID", "P2"}, {"PSALE_FLAG", "1"},
                             {"SP_COST", 150.0}, {"PSALE_PRICE", 190.0}, {"N_QTY", 10.0}, {"G_QTY", 2.0}});
    row("SALPROMOTION_MASTER", {{"MASTERBILLID", "S2"}, {"CUST_CLASSID", "K1"}, {"CLASS_PRO", "Y"},
                                {"INI_DATE", "2008/02/01"}, {"END_DATE", "2008/03/01"}});
    row("SALPROMOTION_SUB", {{"MASTERBILLID", "S2"}, {"KEYINTIME", "1"}, {"PROD_ID", "P3"}, {"PSALE_FLAG", "0"},
                             {"SP_COST", 111.0}, {"PSALE_PRICE", 120.0}});
    openBill();
    ed().shared.promotionSwitch = 0;
    ASSERT_TRUE(scan("P1"));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 180);
    EXPECT_DOUBLE_EQ(num("PSALE_PRICE"), 180);
    EXPECT_DOUBLE_EQ(num("STD_COST"), 70);
    EXPECT_FALSE(state().promotionApplied);
    EXPECT_NE(ed().controls.at("Memo_Info").text.find(msg::kPromotionUsed), std::string::npos);
    sub().cancel();
    ASSERT_TRUE(scan("P2"));  // the customer's own, giving quantity and free goods
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 150);
    EXPECT_DOUBLE_EQ(num("PSALE_PRICE"), 190);
    EXPECT_DOUBLE_EQ(num("V_QTY"), 10);
    EXPECT_DOUBLE_EQ(num("GIVE_QTY"), 2);
    EXPECT_DOUBLE_EQ(num("AMT"), 1500);
    EXPECT_TRUE(state().promotionApplied);
    sub().cancel();
    ASSERT_TRUE(scan("P3"));  // the class promotion; the expired general one is ignored
    EXPECT_DOUBLE_EQ(num("B_PRICE"), 111);
    EXPECT_DOUBLE_EQ(num("PSALE_PRICE"), 120);
    EXPECT_FALSE(state().promotionApplied);
}

// An empty price or discount in a quotation or promotion never makes goods free.
struct EmptyQuoteCase {
    const char* code;
    double price, discount, vprice;
    bool quotationApplied, promotionApplied;
};

void PrintTo(const EmptyQuoteCase& c, std::ostream* os) { *os << c.code; }

class EmptyQuotedPrice : public LinesTest, public ::testing::WithParamInterface<EmptyQuoteCase> {};

TEST_P(EmptyQuotedPrice, NeverMakesGoodsFree) {
    for (const char* p : {"P1", "P2", "P3", "P4"}) product(p, {{"PSALE_PRICE", 200.0}});
    // P1: the customer's latest quotation has no price; an older one has. P2: the customer's only
    // quotation has no price; the class has one. P3: a priced quotation without a discount.
    struct Quote { const char* bill; const char* date; const char* cust; const char* cls; const char* prod; Value price; Value dis; };
    for (const Quote& q : {Quote{"Q1", "2008/01/01", "C001", "", "P1", 160.0, 95.0}, Quote{"Q2", "2008/02/01", "C001", "", "P1", Value(), 90.0},
                           Quote{"Q3", "2008/02/01", "C001", "", "P2", Value(), 90.0}, Quote{"Q4", "2008/01/01", "", "K1", "P2", 77.0, 100.0},
                           Quote{"Q5", "2008/02/01", "C001", "", "P3", 150.0, Value()}}) {
        row("RORDER_MASTER", {{"MASTERBILLID", q.bill}, {"FR_DATE", q.date}, {"CUST_ID", q.cust}, {"CUST_CLASSID", q.cls}});
        row("RORDER_SUB", {{"MASTERBILLID", q.bill}, {"KEYINTIME", "1"}, {"PROD_ID", q.prod}, {"TEMPPRODID", q.prod},
                           {"B_PRICE", q.price}, {"U_DIS", q.dis}, {"SALE_PRICE", 250.0}});
    }
    // P4: the customer's promotion has no price, the class promotion has; the general one neither.
    row("PSALE_MASTER", {{"MASTERBILLID", "G1"}, {"INI_DATE", "2008/02/01"}, {"END_DATE", "2008/02/29"}});
    row("PSALE_SUB", {{"MASTERBILLID", "G1"}, {"TEMPPRODID", "P4"}, {"PSALE_FLAG", "0"}, {"NEW_COST", 70.0}});
    row("SALPROMOTION_MASTER", {{"MASTERBILLID", "S1"}, {"CUST_ID", "C001"}, {"INI_DATE", "2008/02/01"}, {"END_DATE", "2008/02/29"}});
    row("SALPROMOTION_SUB", {{"MASTERBILLID", "S1"}, {"KEYINTIME", "1"}, {"TEMPPRODID", "P4"}, {"PSALE_FLAG", "0"}, {"PSALE_PRICE", 190.0}});
    row("SALPROMOTION_MASTER", {{"MASTERBILLID", "S2"}, {"CUST_CLASSID", "K1"}, {"CLASS_PRO", "Y"},
                                {"INI_DATE", "2008/02/01"}, {"END_DATE", "2008/02/29"}});
    row("SALPROMOTION_SUB", {{"MASTERBILLID", "S2"}, {"KEYINTIME", "1"}, {"PROD_ID", "P4"}, {"PSALE_FLAG", "0"},
                             {"SP_COST", 111.0}, {"PSALE_PRICE", 120.0}});
    openBill();
    ed().shared.quotationSwitch = 0;
    ed().shared.promotionSwitch = 0;
    const EmptyQuoteCase& c = GetParam();
    ASSERT_TRUE(scan(c.code));
    ASSERT_TRUE(set("V_QTY", 2.0));
    EXPECT_DOUBLE_EQ(num("B_PRICE"), c.price);
    EXPECT_DOUBLE_EQ(num("U_DIS"), c.discount);
    EXPECT_DOUBLE_EQ(num("V_PRICE"), c.vprice);
    EXPECT_DOUBLE_EQ(num("AMT"), 2 * c.vprice);
    EXPECT_EQ(state().quotationApplied, c.quotationApplied);
    EXPECT_EQ(state().promotionApplied, c.promotionApplied);
}

INSTANTIATE_TEST_SUITE_P(Pricing, EmptyQuotedPrice,
                         ::testing::Values(EmptyQuoteCase{"P1", 160, 95, 152, true, false},
                                           EmptyQuoteCase{"P2", 77, 100, 77, false, false},
                                           EmptyQuoteCase{"P3", 150, 100, 150, true, false},
                                           EmptyQuoteCase{"P4", 111, 100, 111, false, false}),
                         [](const auto& info) { return std::string(info.param.code); });

// ---- The sale-barcode scheme: a code found in the product table, by rule.

struct ProductHitCase {
    const char* name;
    const char* rule;
    double uPrice;  // where the fill starts the unit price (0: the new line's own, empty)
    double bPrice;  // the product column the rule prices a code found in the product table from
};

void PrintTo(const ProductHitCase& c, std::ostream* os) { *os << c.name; }

class SaleBarcodeSchemeProductHit : public LinesTest, public ::testing::WithParamInterface<ProductHitCase> {};

TEST_P(SaleBarcodeSchemeProductHit, PricesFromTheRulesProductColumn) {
    product("P1", {{"PSALE_PRICE", 200.0}, {"N_PRICE", 180.0}, {"P_PRICE", 150.0}, {"P_PRICE2", 140.0},
                   {"CR_PRICE", 210.0}, {"P_LTCOST", 0.0}, {"PD_CLASSID", "A"}});
    openBill();
    ed().settings.PROD_CODE = 1;
    setHead("PRICE_FLAG", GetParam().rule);
    ASSERT_TRUE(scan("P1"));
    EXPECT_DOUBLE_EQ(num("U_PRICE"), GetParam().uPrice);
    EXPECT_DOUBLE_EQ(num("B_PRICE"), GetParam().bPrice);
    EXPECT_DOUBLE_EQ(num("V_PRICE"), GetParam().bPrice);
    EXPECT_TRUE(shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pricing, SaleBarcodeSchemeProductHit,
    ::testing::Values(ProductHitCase{"StorePrice", "0", 200, 200},
                      ProductHitCase{"CustomerHistoryWithoutHistoryTakesPriceA", "1", 200, 180},
                      ProductHitCase{"ClassDiscount", "2", 200, 200},
                      ProductHitCase{"LastCostWithoutCostTakesPriceA", "3", 150, 180},
                      ProductHitCase{"FixedProfitWithoutClassTakesPriceA", "4", 0, 180},
                      ProductHitCase{"GeneralPriceA", "5", 0, 180},
                      ProductHitCase{"BulkPriceB", "6", 0, 150},
                      ProductHitCase{"SmallLotPriceC", "7", 0, 140},
                      ProductHitCase{"CreditPriceD", "8", 0, 210},
                      ProductHitCase{"DiscountGateOnlyKeepsTheLinesPrice", "9", 0, 0}),
    test::ByName());

// ---- The class rules find the customer's terms by the product code as typed, wherever the line stands.

/// What the bill holds before the code of the case is typed.
enum class Before {
    Nothing,         // the code is the bill's first line
    OtherProduct,    // a posted line of another product of the same class, typed by its own code
    SameProductById, // a posted line of the same product, typed by its own code
};

struct ClassRuleCase {
    const char* name;
    const char* rule;
    Before before;
    const char* code;  // P1 by its product code, its barcode BC1 or its second code ID2
    double bPrice;
    double uDis;
};

void PrintTo(const ClassRuleCase& c, std::ostream* os) { *os << c.name; }

class ClassRuleByTypedCode : public LinesTest, public ::testing::WithParamInterface<ClassRuleCase> {};

TEST_P(ClassRuleByTypedCode, PricesTheLineFromItsOwnCodeOnly) {
    const ClassRuleCase& c = GetParam();
    product("P1", {{"PROD_ID2", "ID2"}, {"PROD_BARCODE", "BC1"}, {"PD_CLASSID", "A"}, {"STD_COST", 80.0},
                   {"PSALE_PRICE", 200.0}, {"P_PRICE", 150.0}, {"P_LTCOST", 120.0}});
    product("P2", {{"PROD_BARCODE", "BC2"}, {"PD_CLASSID", "A"}, {"STD_COST", 40.0}, {"PSALE_PRICE", 60.0},
                   {"P_PRICE", 45.0}, {"P_LTCOST", 30.0}});
    row("CUST_PDCLASS_DIS", {{"CUST_ID", "C001"}, {"PD_CLASSID", "A"}, {"DISCOUNT", 85.0}, {"PER_PROFIT", 125.0}});
    openBill();
    ed().prefs.PID_CLASS = 3;  // 不分碼: the product, second and bar codes are all accepted
    setHead("PRICE_FLAG", c.rule);
    if (c.before != Before::Nothing) {
        ASSERT_TRUE(scan(c.before == Before::OtherProduct ? "P2" : "P1"));
        ASSERT_TRUE(post());
    }
    ASSERT_TRUE(scan(c.code));
    EXPECT_EQ(text("PROD_ID"), "P1");
    expectPriced(c.bPrice, c.uDis);
}

// The same code gives the same price on the first line, on a later line and after the product was
// typed by its own code: nothing an earlier line read prices this one.
INSTANTIATE_TEST_SUITE_P(
    Pricing, ClassRuleByTypedCode,
    ::testing::Values(
        // 固定獲利: 125 % of the standard cost 80 by the product code; no class terms by another code,
        // and the rule starts no unit price, so the line stays unpriced.
        ClassRuleCase{"FixedProfitByProductCode", "4", Before::Nothing, "P1", 100, 100},
        ClassRuleCase{"FixedProfitByProductCodeOnALaterLine", "4", Before::OtherProduct, "P1", 100, 100},
        ClassRuleCase{"FixedProfitBarcodeFirstLine", "4", Before::Nothing, "BC1", 0, 100},
        ClassRuleCase{"FixedProfitBarcodeLaterLine", "4", Before::OtherProduct, "BC1", 0, 100},
        ClassRuleCase{"FixedProfitBarcodeAfterTheTypedCode", "4", Before::SameProductById, "BC1", 0, 100},
        ClassRuleCase{"FixedProfitSecondCodeLaterLine", "4", Before::OtherProduct, "ID2", 0, 100},
        // 參考折扣: the class discount by the product code; by another code the product's own discount.
        ClassRuleCase{"ClassDiscountByProductCode", "2", Before::Nothing, "P1", 200, 85},
        ClassRuleCase{"ClassDiscountBarcodeFirstLine", "2", Before::Nothing, "BC1", 200, 100},
        ClassRuleCase{"ClassDiscountBarcodeLaterLine", "2", Before::OtherProduct, "BC1", 200, 100},
        ClassRuleCase{"ClassDiscountBarcodeAfterTheTypedCode", "2", Before::SameProductById, "BC1", 200, 100},
        // 末次進價 finds the product by its code or its barcode, so the barcode is priced everywhere.
        ClassRuleCase{"LastCostBarcodeFirstLine", "3", Before::Nothing, "BC1", 120, 100},
        ClassRuleCase{"LastCostBarcodeLaterLine", "3", Before::OtherProduct, "BC1", 120, 100},
        ClassRuleCase{"LastCostBarcodeAfterTheTypedCode", "3", Before::SameProductById, "BC1", 120, 100}),
    test::ByName());
