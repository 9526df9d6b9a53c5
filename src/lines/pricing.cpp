// The price of a line: the fill-time rule, the resolve-time rule, customer quotations and
// date-bound promotions, run in that order so that the last assignment wins.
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
const char* const kStoryByProduct =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL S"
    " WHERE S.CUST_ID = :CUST_ID AND S.PROD_ID = :PROD_ID AND NOT EXISTS"
    " (SELECT 1 FROM PROD_SALE P WHERE P.SAL_BARCODE = S.TEMPPRODID AND P.PACK_QTY > 1)";
const char* const kStoryByCodeNewest =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL"
    " WHERE CUST_ID = :CUST_ID AND TEMPPRODID = :CODE ORDER BY CHG_DATE DESC";
const char* const kStoryByProductNewest =
    "SELECT FIRST 1 U_PRICE, U_DIS, SALE_PRICE FROM STORY_SAL S"
    " WHERE S.CUST_ID = :CUST_ID AND S.PROD_ID = :PROD_ID AND NOT EXISTS"
    " (SELECT 1 FROM PROD_SALE P WHERE P.SAL_BARCODE = S.TEMPPRODID AND P.PACK_QTY > 1)"
    " ORDER BY S.CHG_DATE DESC";

const char* const kSecondDiscount =
    "SELECT FIRST 1 SEC_DIS FROM PSALE_SUB WHERE TEMPPRODID = :CODE"
    " AND INI_DATE <= :BILL_DATE1 AND END_DATE >= :BILL_DATE2 ORDER BY INI_DATE DESC";
const char* const kClassRow =
    "SELECT FIRST 1 D.DISCOUNT, D.PER_PROFIT, P.STD_COST FROM PRODUCT P"
    " JOIN CUST_PDCLASS_DIS D ON D.PD_CLASSID = P.PD_CLASSID"
    " WHERE P.PROD_ID = :CODE AND D.CUST_ID = :CUST_ID";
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
const char* const kCustomerPromotion =
    "SELECT FIRST 1 S.PSALE_FLAG, S.SP_COST, S.PSALE_PRICE, S.N_QTY, S.G_QTY"
    " FROM SALPROMOTION_SUB S JOIN SALPROMOTION_MASTER M ON M.MASTERBILLID = S.MASTERBILLID"
    " WHERE M.CUST_ID = :CUST_ID AND M.INI_DATE <= :BILL_DATE1 AND M.END_DATE >= :BILL_DATE2"
    " AND S.TEMPPRODID = :CODE AND S.SP_COST IS NOT NULL ORDER BY M.INI_DATE DESC";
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

bool packLine(Editor& e) { return lineNum(e, "PACK_QTY") != 1; }

/// History of the customer's prices for this line; `product` is what a unit line matches `PROD_ID`
/// against.
std::unique_ptr<db::Query> story(Editor& e, const std::string& product, bool newestFirst) {
    std::string cust = headText(e, "CUST_ID");
    if (packLine(e))
        return e.read().query(newestFirst ? kStoryByCodeNewest : kStoryByCode, {{"CUST_ID", cust}, {"CODE", code(e)}});
    return e.read().query(newestFirst ? kStoryByProductNewest : kStoryByProduct,
                          {{"CUST_ID", cust}, {"PROD_ID", product}});
}

std::string customerClass(Editor& e) {
    auto q = e.read().query(kCustomerClass, {{"CUST_ID", headText(e, "CUST_ID")}});
    return q->text("CUST_CLASSID");
}

void productDiscount(Editor& e, const db::Query& p) { setLine(e, "U_DIS", num(p.value("U_DIS"), 100)); }

void applyQuotation(Editor& e, const db::Query& q) {
    setLine(e, "B_PRICE", q.value("B_PRICE"));
    setLine(e, "U_DIS", num(q.value("U_DIS"), 100));  // no discount given: the full price
    setLine(e, "SALE_PRICE", num(q.value("SALE_PRICE")));
    setLine(e, "V_GIVE_QTY", q.value("V_GIVE_QTY"));
}

void applyPromotion(Editor& e, const db::Query& q) {
    char kind = q.text("PSALE_FLAG").empty() ? '\0' : q.text("PSALE_FLAG")[0];
    if (kind != '0' && kind != '1') return;
    setLine(e, "B_PRICE", q.value("SP_COST"));
    setLine(e, "PSALE_PRICE", num(q.value("PSALE_PRICE")));
    if (kind == '1') {
        setLine(e, "V_QTY", num(q.value("N_QTY")));
        setLine(e, "GIVE_QTY", num(q.value("G_QTY")));
    }
}

}  // namespace

namespace detail {

void fillTimePriceRule0(Editor& e, const db::Query& p) {
    int rule = pricingRule(e);
    const char* column = nullptr;
    switch (rule) {
        case 0: column = "PSALE_PRICE"; break;
        case 1: {
            productDiscount(e, p);
            auto h = story(e, lineText(e, "PROD_ID"), false);
            if (!h->eof()) {
                setLine(e, "U_PRICE", h->value("U_PRICE"));
                setLine(e, "B_PRICE", h->value("U_PRICE"));
                setLine(e, "U_DIS", num(h->value("U_DIS"), 100));
            } else {
                setLine(e, "B_PRICE", line(e, "U_PRICE").value());
            }
            return;
        }
        case 3: case 6: column = "P_PRICE"; break;
        case 5: column = "N_PRICE"; break;
        case 7: column = "P_PRICE2"; break;
        case 8: column = "CR_PRICE"; break;
        default: return;  // 2, 4 and others: the resolve-time rule prices the line
    }
    productDiscount(e, p);
    setLine(e, "B_PRICE", num(p.value(column)));
}

void fillTimePriceRule1(Editor& e, const db::Query& p) {
    switch (pricingRule(e)) {
        case 0:
            productDiscount(e, p);
            setLine(e, "U_DIS", billDiscount(e));
            setLine(e, "B_PRICE", num(p.value("PSALE_PRICE")));
            break;
        case 1: {
            productDiscount(e, p);
            // The typed code stands for the product here, as the sale barcode is not resolved yet.
            auto h = story(e, code(e), false);
            if (!h->eof()) {
                setLine(e, "U_PRICE", h->value("U_PRICE"));
                setLine(e, "B_PRICE", h->value("U_PRICE"));
            } else {
                setLine(e, "B_PRICE", line(e, "U_PRICE").value());
            }
            break;
        }
        case 3: productDiscount(e, p); break;
        default: break;
    }
}

double scheme1ProductPrice(int rule, const db::Query& p, bool& set) {
    static const char* const columns[] = {"PSALE_PRICE", "N_PRICE", "PSALE_PRICE", "N_PRICE", "N_PRICE",
                                          "N_PRICE",     "P_PRICE", "P_PRICE2",    "CR_PRICE"};
    set = rule >= 0 && rule <= 8;
    return set ? num(p.value(columns[rule])) : 0;
}

void resolveTimePriceRule(Editor& e) {
    int rule = pricingRule(e);
    std::string c = code(e);
    std::string cust = headText(e, "CUST_ID");
    std::string billDate = headText(e, "BILL_DATE");
    auto& st = state(e);
    switch (rule) {
        case 0: case 5: case 6: case 7: case 8: case 9: {
            // The bill discount applies on top only when neither the product nor today's price
            // promotion of the code rules out a second discount.
            auto q = e.read().query(kSecondDiscount, {{"CODE", c}, {"BILL_DATE1", billDate}, {"BILL_DATE2", billDate}});
            st.secondDiscount = !q->eof() && q->text("SEC_DIS") == "N" ? "N" : "Y";
            double billDis = billDiscount(e);
            if (st.memberDiscount == "Y" && st.secondDiscount == "Y" && billDis != 100) setLine(e, "U_DIS", billDis);
            break;
        }
        case 1: {
            auto h = story(e, lineText(e, "PROD_ID"), e.settings.PROD_CODE == 1);
            if (h->eof()) break;
            setLine(e, "U_DIS", num(h->value("U_DIS"), 100));
            setLine(e, "B_PRICE", h->value("U_PRICE"));
            setLine(e, "SALE_PRICE", h->value("SALE_PRICE"));
            break;
        }
        case 2: case 4: {
            // The class is looked up by the code as typed, so a barcode or second code finds none.
            auto q = e.read().query(kClassRow, {{"CODE", c}, {"CUST_ID", cust}});
            if (q->eof()) break;
            if (rule == 2) setLine(e, "U_DIS", num(q->value("DISCOUNT"), 100));
            else setLine(e, "B_PRICE", static_cast<double>(roundInt(mul(num(q->value("STD_COST")), num(q->value("PER_PROFIT"))) / 100)));
            break;
        }
        case 3: {
            auto q = e.read().query(kLastCost, {{"CODE1", c}, {"CODE2", c}});
            double cost = num(q->value("P_LTCOST"));
            if (cost != 0) setLine(e, "B_PRICE", cost);
            break;
        }
        default: break;
    }
}

void quotationStep(Editor& e) {
    auto& st = state(e);
    appendMemo(e, msg::kQuotationUsed);
    bool byCode = packLine(e);
    std::string billDate = headText(e, "BILL_DATE");
    std::string match = byCode ? code(e) : lineText(e, "PROD_ID");
    auto q = e.read().query(byCode ? kQuoteCustByCode : kQuoteCustByProduct,
                            {{"BILL_DATE", billDate}, {"WHO", headText(e, "CUST_ID")}, {"CODE", match}});
    if (!q->eof()) {
        st.quotationApplied = true;
        applyQuotation(e, *q);
        return;
    }
    std::string cls = customerClass(e);
    if (!cls.empty()) {
        auto q2 = e.read().query(byCode ? kQuoteClassByCode : kQuoteClassByProduct,
                                 {{"BILL_DATE", billDate}, {"WHO", cls}, {"CODE", match}});
        if (!q2->eof()) applyQuotation(e, *q2);
    }
    // A class quotation prices the line but does not count as the customer's own.
    st.quotationApplied = false;
}

void promotionStep(Editor& e) {
    auto& st = state(e);
    appendMemo(e, msg::kPromotionUsed);
    std::string c = code(e);
    std::string billDate = headText(e, "BILL_DATE");
    auto general = e.read().query(kGeneralPromotion, {{"BILL_DATE1", billDate}, {"BILL_DATE2", billDate}, {"CODE", c}});
    if (!general->eof() && general->text("PSALE_FLAG").rfind('0', 0) == 0) {
        setLine(e, "STD_COST", general->value("NEW_COST"));
        setLine(e, "PSALE_PRICE", num(general->value("PSALE_PRICE")));
        setLine(e, "B_PRICE", num(general->value("PSALE_PRICE")));
    }
    auto own = e.read().query(kCustomerPromotion, {{"CUST_ID", headText(e, "CUST_ID")},
                                                   {"BILL_DATE1", billDate}, {"BILL_DATE2", billDate}, {"CODE", c}});
    if (!own->eof()) {
        st.promotionApplied = true;
        applyPromotion(e, *own);
        return;
    }
    std::string cls = customerClass(e);
    if (!cls.empty()) {
        bool byCode = packLine(e);
        auto q = e.read().query(byCode ? kClassPromotionByCode : kClassPromotionByProduct,
                                {{"CLASS", cls}, {"BILL_DATE1", billDate}, {"BILL_DATE2", billDate},
                                 {"CODE", byCode ? c : lineText(e, "PROD_ID")}});
        if (!q->eof()) applyPromotion(e, *q);
    }
    st.promotionApplied = false;
}

void appendMemo(Editor& e, const std::string& text) {
    auto& memo = e.controls[ctl::InfoMemo];
    if (!memo.visible) return;  // a memo the window has no room for takes nothing
    if (!memo.text.empty() && memo.text.back() != '\n') memo.text += '\n';
    memo.text += text;
    e.controls.notify(ctl::InfoMemo);
}

}  // namespace detail
}  // namespace morvel::lines
