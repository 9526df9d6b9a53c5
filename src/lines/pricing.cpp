// The price of a line: the fill-time rule, the resolve-time rule, customer quotations and
// date-bound promotions, run in that order so that the last assignment wins.
#include <iterator>

#include "entry/ControlNames.h"
#include "lines/detail.h"
#include "lines/messages.h"

namespace morvel::lines {

using namespace detail;

namespace {

// Sales history of the customer. A pack line (`PACK_QTY` not 1) is matched by the code as typed;
// a unit line by the product, leaving out history rows sold under a multi-pack barcode.
const char* const kStoryByCode =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL"
    " WHERE CUST_ID = :CUST_ID AND TEMPPRODID = :CODE";
// A history row stays in when its code is no sale barcode at all, or is one whose `PACK_QTY` is 1
// or null: only a pack of more than one is shut out.
const char* const kStoryByProduct =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL S"
    " WHERE S.CUST_ID = :CUST_ID AND S.PROD_ID = :PROD_ID AND NOT EXISTS"
    " (SELECT 1 FROM PROD_SALE P WHERE P.SAL_BARCODE = S.TEMPPRODID AND P.PACK_QTY > 1)";
// Same match as `kStoryByCode`, but the row with the latest `CHG_DATE` wins. Without that order
// the database is free to return any matching row.
const char* const kStoryByCodeNewest =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL"
    " WHERE CUST_ID = :CUST_ID AND TEMPPRODID = :CODE ORDER BY CHG_DATE DESC";
const char* const kStoryByProductNewest =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL S"
    " WHERE S.CUST_ID = :CUST_ID AND S.PROD_ID = :PROD_ID AND NOT EXISTS"
    " (SELECT 1 FROM PROD_SALE P WHERE P.SAL_BARCODE = S.TEMPPRODID AND P.PACK_QTY > 1)"
    " ORDER BY S.CHG_DATE DESC";

// Both dates are inclusive. The bill date is bound twice, under two parameter names, so a caller
// must pass the same date to both.
const char* const kSecondDiscount =
    "SELECT FIRST 1 SEC_DIS FROM PSALE_SUB WHERE TEMPPRODID = :CODE"
    " AND INI_DATE <= :BILL_DATE1 AND END_DATE >= :BILL_DATE2 ORDER BY INI_DATE DESC";
// An inner join: a product without a class, or a customer with no row for that class, yields no
// row, and the line then keeps the price and discount it already has.
const char* const kClassRow =
    "SELECT FIRST 1 D.DISCOUNT, D.PER_PROFIT, P.STD_COST FROM PRODUCT P"
    " JOIN CUST_PDCLASS_DIS D ON D.PD_CLASSID = P.PD_CLASSID"
    " WHERE P.PROD_ID = :CODE AND D.CUST_ID = :CUST_ID";
// Looks at the product code and the barcode but not at `PROD_ID2`, so a line typed by its second
// code does not find its cost through that code.
const char* const kLastCost =
    "SELECT FIRST 1 P_LTCOST FROM PRODUCT WHERE PROD_ID = :CODE1 OR PROD_BARCODE = :CODE2";
const char* const kCustomerClass = "SELECT FIRST 1 CUST_CLASSID FROM CUSTOMER WHERE CUST_ID = :CUST_ID";

// Quotations valid on the bill date, latest first. A row without a price gives none: it is passed
// over as if it were not there (its empty price would make the goods free).
const char* const kQuoteCustByCode =
    "SELECT FIRST 1 M.FR_DATE, S.KEYINTIME, S.TEMPPRODID, S.B_PRICE, S.U_DIS, S.SALE_PRICE, S.V_GIVE_QTY"
    " FROM RORDER_SUB S JOIN RORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.FR_DATE <= :BILL_DATE AND M.CUST_ID = :WHO AND S.TEMPPRODID = :CODE AND S.B_PRICE IS NOT NULL"
    " ORDER BY M.FR_DATE DESC, S.KEYINTIME DESC";
// Used for unit lines: a quotation entered under the product code is also found when the line was
// typed by barcode, because both share `PROD_ID`.
const char* const kQuoteCustByProduct =
    "SELECT FIRST 1 M.FR_DATE, S.KEYINTIME, S.TEMPPRODID, S.B_PRICE, S.U_DIS, S.SALE_PRICE, S.V_GIVE_QTY"
    " FROM RORDER_SUB S JOIN RORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.FR_DATE <= :BILL_DATE AND M.CUST_ID = :WHO AND S.PROD_ID = :CODE AND S.B_PRICE IS NOT NULL"
    " ORDER BY M.FR_DATE DESC, S.KEYINTIME DESC";
const char* const kQuoteClassByCode =
    "SELECT FIRST 1 M.FR_DATE, S.KEYINTIME, S.TEMPPRODID, S.B_PRICE, S.U_DIS, S.SALE_PRICE, S.V_GIVE_QTY"
    " FROM RORDER_SUB S JOIN RORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.FR_DATE <= :BILL_DATE AND M.CUST_CLASSID = :WHO AND S.TEMPPRODID = :CODE AND S.B_PRICE IS NOT NULL"
    " ORDER BY M.FR_DATE DESC, S.KEYINTIME DESC";
const char* const kQuoteClassByProduct =
    "SELECT FIRST 1 M.FR_DATE, S.KEYINTIME, S.TEMPPRODID, S.B_PRICE, S.U_DIS, S.SALE_PRICE, S.V_GIVE_QTY"
    " FROM RORDER_SUB S JOIN RORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.FR_DATE <= :BILL_DATE AND M.CUST_CLASSID = :WHO AND S.PROD_ID = :CODE AND S.B_PRICE IS NOT NULL"
    " ORDER BY M.FR_DATE DESC, S.KEYINTIME DESC";

// Promotions running on the bill date, latest start first; as with quotations, a row without a
// price is passed over.
const char* const kGeneralPromotion =
    "SELECT FIRST 1 S.PSALE_FLAG, S.NEW_COST, S.PSALE_PRICE"
    " FROM PSALE_SUB S JOIN PSALE_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.INI_DATE <= :BILL_DATE1 AND M.END_DATE >= :BILL_DATE2 AND S.TEMPPRODID = :CODE"
    " AND S.PSALE_PRICE IS NOT NULL AND (M.BILL_TYPE IS NULL OR M.BILL_TYPE <> '1')"
    " ORDER BY M.INI_DATE DESC";
// `SP_COST` is what `applyPromotion` puts into `B_PRICE`, which is why the null test is on it here
// and on `PSALE_PRICE` in the general promotion.
const char* const kCustomerPromotion =
    "SELECT FIRST 1 S.PSALE_FLAG, S.SP_COST, S.PSALE_PRICE, S.N_QTY, S.G_QTY"
    " FROM SALPROMOTION_SUB S JOIN SALPROMOTION_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.CUST_ID = :CUST_ID AND M.INI_DATE <= :BILL_DATE1 AND M.END_DATE >= :BILL_DATE2"
    " AND S.TEMPPRODID = :CODE AND S.SP_COST IS NOT NULL ORDER BY M.INI_DATE DESC";
// Class promotions need `CLASS_PRO` = 'Y' on the master row as well as the class itself; the
// customer's own promotions have no such condition.
const char* const kClassPromotionByCode =
    "SELECT FIRST 1 S.PSALE_FLAG, S.SP_COST, S.PSALE_PRICE, S.N_QTY, S.G_QTY"
    " FROM SALPROMOTION_SUB S JOIN SALPROMOTION_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.CUST_CLASSID = :CLASS AND M.CLASS_PRO = 'Y' AND M.INI_DATE <= :BILL_DATE1"
    " AND M.END_DATE >= :BILL_DATE2 AND S.TEMPPRODID = :CODE AND S.SP_COST IS NOT NULL"
    " ORDER BY M.INI_DATE DESC";
const char* const kClassPromotionByProduct =
    "SELECT FIRST 1 S.PSALE_FLAG, S.SP_COST, S.PSALE_PRICE, S.N_QTY, S.G_QTY"
    " FROM SALPROMOTION_SUB S JOIN SALPROMOTION_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.CUST_CLASSID = :CLASS AND M.CLASS_PRO = 'Y' AND M.INI_DATE <= :BILL_DATE1"
    " AND M.END_DATE >= :BILL_DATE2 AND S.PROD_ID = :CODE AND S.SP_COST IS NOT NULL";

// Decides between matching by typed code and by product throughout this file. With 12 the code as
// typed must match; with 1 the product does. The answer depends on when it is asked:
// `resolveScheme1` assigns `PROD_ID`, which runs the fill, before it assigns `PACK_QTY`.
bool packLine(const LineFields& l) { return num(l.PACK_QTY) != 1; }

/// History of the customer's prices for this line; `product` is what a unit line matches `PROD_ID`
/// against.
std::unique_ptr<db::Query> story(Editor& e, const std::string& product, bool newestFirst) {
    const LineFields& l = lineFields(e);
    std::string cust = headFields(e).CUST_ID.text();
    if (packLine(l))
        return e.read().query(newestFirst ? kStoryByCodeNewest : kStoryByCode, {{"CUST_ID", cust}, {"CODE", code(l)}});
    return e.read().query(newestFirst ? kStoryByProductNewest : kStoryByProduct,
                          {{"CUST_ID", cust}, {"PROD_ID", product}});
}

// Looked up at most once per resolution and shared by the quotation and promotion steps. The
// optional tells "not asked yet" from "has no class", so an empty class is not queried again.
// `resolveCode` resets it on the way out; without that a later line could be priced for the class
// of another customer.
std::string customerClass(Editor& e) {
    auto& cls = state(e).customerClass;
    if (!cls) cls = e.read().query(kCustomerClass, {{"CUST_ID", headFields(e).CUST_ID.text()}})->text("CUST_CLASSID");
    return *cls;
}

void productDiscount(const LineFields& l, const db::Query& p) { l.U_DIS.set(num(p.value("U_DIS"), 100)); }

// Replaces the price and discount left by the earlier steps. The queries only return rows with a
// `B_PRICE`, so it needs no default; `V_GIVE_QTY` is copied as it stands.
void applyQuotation(const LineFields& l, const db::Query& q) {
    l.B_PRICE.set(q.value("B_PRICE"));
    l.U_DIS.set(num(q.value("U_DIS"), 100));  // no discount given: the full price
    l.SALE_PRICE.set(num(q.value("SALE_PRICE")));
    l.V_GIVE_QTY.set(q.value("V_GIVE_QTY"));
}

/// The kind of a promotion row, by its `PSALE_FLAG`.
PromotionKind promotionKind(const db::Query& q) { return promotionKindOf(q.text("PSALE_FLAG")); }

void applyPromotion(const LineFields& l, const db::Query& q) {
    const PromotionKind kind = promotionKind(q);
    if (kind == PromotionKind::None) return;
    l.B_PRICE.set(q.value("SP_COST"));
    l.PSALE_PRICE.set(num(q.value("PSALE_PRICE")));
    if (kind == PromotionKind::PriceAndQuantity) {
        l.V_QTY.set(num(q.value("N_QTY")));
        l.GIVE_QTY.set(num(q.value("G_QTY")));
    }
}

}  // namespace

namespace detail {

namespace {

using R = PricingRule;
using F = FillTimePrice;
using V = ResolveTimePrice;

// Column by column what each rule reads. In the pack-barcode scheme a rule that prices from a product
// column starts `U_PRICE` at that column too, so the unit pass after the fill, which derives
// `B_PRICE` from `U_PRICE`, keeps the rule's price.
constexpr RulePrices kRulePrices[] = {
    // rule             pack-barcode scheme: start U_PRICE, fill-time rule, its column
    //                  sale-barcode scheme: start U_PRICE, fill-time rule, its column
    //                  product hit      sale pack                 resolve-time rule
    {R::StorePrice,       {"PSALE_PRICE", F::ProductColumn, "PSALE_PRICE"},
                          {"PSALE_PRICE", F::ProductColumnAndBillDiscount, "PSALE_PRICE"},
                          "PSALE_PRICE",  {"P_PRICE", false},       V::BillDiscountGate},
    {R::CustomerHistory,  {"PSALE_PRICE", F::HistoryOfProduct, nullptr},
                          {"PSALE_PRICE", F::HistoryPriceOfTypedCode, nullptr},
                          "N_PRICE",      {"SAL_PRICE", true},      V::CustomerHistory},
    {R::ClassDiscount,    {"PSALE_PRICE", F::Nothing, nullptr},
                          {"PSALE_PRICE", F::Nothing, nullptr},
                          "PSALE_PRICE",  {"SAL_PRICE", true},      V::ClassDiscount},
    {R::LastCost,         {"P_PRICE", F::ProductColumn, "P_PRICE"},
                          {"P_PRICE", F::ProductDiscount, nullptr},
                          "N_PRICE",      {"P_PRICE", false},       V::LastCost},
    {R::FixedProfit,      {nullptr, F::Nothing, nullptr},
                          {nullptr, F::Nothing, nullptr},
                          "N_PRICE",      {"SAL_PRICE", false},     V::FixedProfit},
    {R::GeneralPriceA,    {"N_PRICE", F::ProductColumn, "N_PRICE"},
                          {nullptr, F::Nothing, nullptr},
                          "N_PRICE",      {"SAL_PRICE", false},     V::BillDiscountGate},
    {R::BulkPriceB,       {"P_PRICE", F::ProductColumn, "P_PRICE"},
                          {nullptr, F::Nothing, nullptr},
                          "P_PRICE",      {"P_PRICE", false},       V::BillDiscountGate},
    {R::SmallLotPriceC,   {"P_PRICE2", F::ProductColumn, "P_PRICE2"},
                          {nullptr, F::Nothing, nullptr},
                          "P_PRICE2",     {"P_PRICE2", false},      V::BillDiscountGate},
    {R::CreditPriceD,     {"CR_PRICE", F::ProductColumn, "CR_PRICE"},
                          {nullptr, F::Nothing, nullptr},
                          "CR_PRICE",     {"SAL_PRICE", false},     V::BillDiscountGate},
    {R::DiscountGateOnly, {nullptr, F::Nothing, nullptr},
                          {nullptr, F::Nothing, nullptr},
                          nullptr,        {nullptr, false},         V::BillDiscountGate},
};
constexpr RulePrices kUnknownRule = {R::Unknown, {nullptr, F::Nothing, nullptr}, {nullptr, F::Nothing, nullptr},
                                     nullptr, {nullptr, false}, V::Nothing};

// The rows stand at their rule's stored digit, so a rule finds its row by that digit.
constexpr bool rowsInDigitOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kRulePrices)); ++i)
        if (static_cast<int>(kRulePrices[i].rule) != i) return false;
    return true;
}
static_assert(rowsInDigitOrder() && std::size(kRulePrices) == 10, "one row per rule 0 to 9, in digit order");

/// The customer's last price for the line, or nothing: `product` is what a unit line matches
/// `PROD_ID` against. No history: `B_PRICE` := `U_PRICE`, the fill's starting price.
void historyPrice(Editor& e, const std::string& product, bool withDiscount) {
    const LineFields& l = lineFields(e);
    auto h = story(e, product, false);
    if (h->eof()) {
        l.B_PRICE.set(l.U_PRICE.value());
        return;
    }
    l.U_PRICE.set(h->value("U_PRICE"));
    l.B_PRICE.set(h->value("U_PRICE"));
    if (withDiscount) l.U_DIS.set(num(h->value("U_DIS"), 100));
}

}  // namespace

PricingRule billPricingRule(Editor& e) { return pricingRuleOf(headFields(e).PRICE_FLAG.value().toIntegerOr(0)); }

const RulePrices& rulePrices(PricingRule rule) {
    return rule == R::Unknown ? kUnknownRule : kRulePrices[static_cast<int>(rule)];
}

void fillTimePrice(Editor& e, const db::Query& p, ProductCodeScheme scheme) {
    const LineFields& l = lineFields(e);
    const SchemePrices& prices = rulePrices(billPricingRule(e)).in(scheme);
    if (prices.fill == F::Nothing) return;
    productDiscount(l, p);
    switch (prices.fill) {
        case F::Nothing: case F::ProductDiscount: break;
        case F::ProductColumnAndBillDiscount:
            l.U_DIS.set(billDiscount(e));
            [[fallthrough]];
        case F::ProductColumn: l.B_PRICE.set(num(p.value(prices.fillColumn))); break;
        case F::HistoryOfProduct: historyPrice(e, l.PROD_ID.text(), true); break;
        // The typed code stands for the product here, as the sale barcode is not resolved yet.
        case F::HistoryPriceOfTypedCode: historyPrice(e, code(l), false); break;
    }
}

void resolveTimePrice(Editor& e) {
    const LineFields& l = lineFields(e);
    const HeadFields& head = headFields(e);
    const ResolveTimePrice step = rulePrices(billPricingRule(e)).resolve;
    std::string c = code(l);
    std::string cust = head.CUST_ID.text();
    std::string billDate = head.BILL_DATE.text();
    auto& st = state(e);
    switch (step) {
        case V::BillDiscountGate: {
            // The bill discount applies on top only when neither the product nor today's price
            // promotion of the code rules out a second discount.
            auto q = e.read().query(kSecondDiscount, {{"CODE", c}, {"BILL_DATE1", billDate}, {"BILL_DATE2", billDate}});
            st.secondDiscount = flagOnUnlessNo(q->eof() ? "" : q->text("SEC_DIS"));
            double billDis = billDiscount(head);
            if (isYes(st.memberDiscount) && isYes(st.secondDiscount) && billDis != 100) l.U_DIS.set(billDis);
            break;
        }
        case V::CustomerHistory: {
            // The sale-barcode scheme takes the newest history row; the other takes the first.
            bool newestFirst = productCodeScheme(e.settings) == ProductCodeScheme::SaleBarcodes;
            auto h = story(e, l.PROD_ID.text(), newestFirst);
            if (h->eof()) break;
            l.U_DIS.set(num(h->value("U_DIS"), 100));
            l.B_PRICE.set(h->value("U_PRICE"));
            l.SALE_PRICE.set(h->value("SALE_PRICE"));
            break;
        }
        case V::ClassDiscount: case V::FixedProfit: {
            // The class is looked up by the code as typed, so a barcode or second code finds none.
            auto q = e.read().query(kClassRow, {{"CODE", c}, {"CUST_ID", cust}});
            if (q->eof()) break;
            if (step == V::ClassDiscount) l.U_DIS.set(num(q->value("DISCOUNT"), 100));
            else l.B_PRICE.set(static_cast<double>(roundInt(mul(num(q->value("STD_COST")), num(q->value("PER_PROFIT"))) / 100)));
            break;
        }
        case V::LastCost: {
            auto q = e.read().query(kLastCost, {{"CODE1", c}, {"CODE2", c}});
            double cost = num(q->value("P_LTCOST"));
            if (cost != 0) l.B_PRICE.set(cost);
            break;
        }
        case V::Nothing: break;
    }
}

// Runs after the pricing rule and before `promotionStep`, so a quotation overrides the rule's
// price and a promotion can override the quotation. The customer's own quotation ends the search;
// the class is tried only without one, even if the class quotation is newer.
void quotationStep(Editor& e) {
    auto& st = state(e);
    const LineFields& l = lineFields(e);
    const HeadFields& head = headFields(e);
    appendMemo(e, msg::kQuotationUsed);
    bool byCode = packLine(l);
    std::string billDate = head.BILL_DATE.text();
    std::string match = byCode ? code(l) : l.PROD_ID.text();
    auto q = e.read().query(byCode ? kQuoteCustByCode : kQuoteCustByProduct,
                            {{"BILL_DATE", billDate}, {"WHO", head.CUST_ID.text()}, {"CODE", match}});
    if (!q->eof()) {
        st.quotationApplied = true;
        applyQuotation(l, *q);
        return;
    }
    std::string cls = customerClass(e);
    if (!cls.empty()) {
        auto q2 = e.read().query(byCode ? kQuoteClassByCode : kQuoteClassByProduct,
                                 {{"BILL_DATE", billDate}, {"WHO", cls}, {"CODE", match}});
        if (!q2->eof()) applyQuotation(l, *q2);
    }
    // A class quotation prices the line but does not count as the customer's own.
    st.quotationApplied = false;
}

void promotionStep(Editor& e) {
    auto& st = state(e);
    const LineFields& l = lineFields(e);
    const HeadFields& head = headFields(e);
    appendMemo(e, msg::kPromotionUsed);
    std::string c = code(l);
    std::string billDate = head.BILL_DATE.text();
    auto general = e.read().query(kGeneralPromotion, {{"BILL_DATE1", billDate}, {"BILL_DATE2", billDate}, {"CODE", c}});
    if (!general->eof() && promotionKind(*general) == PromotionKind::Price) {
        l.STD_COST.set(general->value("NEW_COST"));
        l.PSALE_PRICE.set(num(general->value("PSALE_PRICE")));
        l.B_PRICE.set(num(general->value("PSALE_PRICE")));
    }
    auto own = e.read().query(kCustomerPromotion, {{"CUST_ID", head.CUST_ID.text()},
                                                   {"BILL_DATE1", billDate}, {"BILL_DATE2", billDate}, {"CODE", c}});
    if (!own->eof()) {
        st.promotionApplied = true;
        applyPromotion(l, *own);
        return;
    }
    std::string cls = customerClass(e);
    if (!cls.empty()) {
        bool byCode = packLine(l);
        auto q = e.read().query(byCode ? kClassPromotionByCode : kClassPromotionByProduct,
                                {{"CLASS", cls}, {"BILL_DATE1", billDate}, {"BILL_DATE2", billDate},
                                 {"CODE", byCode ? c : l.PROD_ID.text()}});
        if (!q->eof()) applyPromotion(l, *q);
    }
    st.promotionApplied = false;
}

void appendMemo(Editor& e, const std::string& text) {
    auto& memo = e.controls.at(ctl::InfoMemo);
    if (!memo.visible) return;  // a memo the window has no room for takes nothing
    if (!memo.text.empty() && memo.text.back() != '\n') memo.text += '\n';
    memo.text += text;
    e.controls.notify(ctl::InfoMemo);
}

}  // namespace detail
}  // namespace morvel::lines
