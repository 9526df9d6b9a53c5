// A line takes a copy of its product when `PROD_ID` is assigned, and its defaults when created.
#include <chrono>
#include <tuple>

#include "lines/detail.h"
#include "entry/ControlNames.h"
#include "lines/messages.h"
#include "lines/handlers.h"

namespace morvel::lines {

using namespace detail;

namespace {

const char* const kProduct = "SELECT FIRST 1 * FROM PRODUCT WHERE PROD_ID = :PROD_ID";
// The count beside the sum lets the return ratio tell a customer with no rows at all from one
// whose quantities add up to zero or are empty.
const char* const kSold =
    "SELECT COUNT(*) AS N, SUM(QTY) AS S FROM SAL_SUB WHERE PROD_ID = :PROD_ID AND CUST_ID = :CUST_ID";
const char* const kReturned =
    "SELECT COUNT(*) AS N, SUM(QTY) AS S FROM SALBK_SUB WHERE PROD_ID = :PROD_ID AND CUST_ID = :CUST_ID";
const char* const kLargestSalePack =
    "SELECT FIRST 1 PACK_QTY FROM PROD_SALE WHERE PROD_ID = :PROD_ID ORDER BY PACK_QTY DESC";

// Splits the time into a calendar day and the milliseconds since midnight, so the carry runs
// through every part: 2023-12-31 23:59:59.999 becomes 2024-01-01 00:00:00.000. One day of carry is
// enough, since only one millisecond is added.
DateTime plusOneMs(const DateTime& t) {
    using namespace std::chrono;
    sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} / t.day};
    auto ms = hours{t.hour} + minutes{t.minute} + seconds{t.second} + milliseconds{t.millisecond} + milliseconds{1};
    if (ms >= days{1}) {
        day += days{1};
        ms -= days{1};
    }
    // Going back through the calendar type settles month lengths and leap years.
    year_month_day ymd{day};
    DateTime r;
    r.year = static_cast<int>(ymd.year());
    r.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    r.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    hh_mm_ss<milliseconds> hms{duration_cast<milliseconds>(ms)};
    r.hour = static_cast<int>(hms.hours().count());
    r.minute = static_cast<int>(hms.minutes().count());
    r.second = static_cast<int>(hms.seconds().count());
    r.millisecond = static_cast<int>(hms.subseconds().count());
    return r;
}

// Tuples compare from the first element on, so the parts must stay ordered from year down to
// millisecond.
auto key(const DateTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

/// The line key: creation time "yymmdd-hhnnss zzz", strictly later than the editor's last one so
/// two lines made within one millisecond never share a key.
std::string nextKeyInTime(Editor& e) {
    auto& st = state(e);
    DateTime t = e.clock.now();
    // This also covers a clock that was set back: with the last key at 10:00:00.500 and the clock
    // at 10:00:00.498, the new key gets .501. The time given out must be stored after this step,
    // or a third line could repeat the second one's key.
    if (st.hasLastKeyTime && key(t) <= key(st.lastKeyTime)) t = plusOneMs(st.lastKeyTime);
    st.lastKeyTime = t;
    st.hasLastKeyTime = true;
    return formatDateTime(t, "yymmdd-hhnnss zzz");
}

/// `U_PRICE` the fill of `scheme` starts from, by the bill's pricing rule; the line keeps its own
/// when the rule names no column.
void startUnitPrice(Editor& e, const db::Query& p, ProductCodeScheme scheme) {
    if (const char* column = rulePrices(billPricingRule(e)).in(scheme).startingUnitPrice)
        lineFields(e).U_PRICE.set(num(p.value(column)));
}

// These copies stay with the line; the cost check at post reads the product's cost again.
void setCosts(const LineFields& l, const db::Query& p) {
    l.AVG_COST.set(p.value("AVG_COST"));
    l.STD_COST.set(p.value("STD_COST"));
}

// Besides the packs this copies `STOCK_QTY`, whose "Y" is what makes the stock checks run at post,
// and the pack figures the post builds the pack remark from.
void setPacks(const LineFields& l, const db::Query& p) {
    l.PACK1_NAME.set(p.value("PACK1"));
    l.PACK2_NAME.set(p.value("PACK2"));
    l.PACK1_QTY.set(p.value("PACK1_QTY"));
    l.PACK2_QTY.set(p.value("PACK2_QTY"));
    l.PD_ITEMID.set(p.value("PD_ITEMID"));
    l.STOCK_QTY.set(p.value("STOCK_QTY"));
    l.UNITNAME.set(p.value("UNITNAME"));
}

// `FREE_TAX` and `HEA_TAX` are amounts per base unit: the post multiplies them by `QTY`, so a
// `FREE_TAX` of 2 on 3 units gives a `FREE_AMT` of 6.
void setTaxes(Editor& e, const LineFields& l, const db::Query& p) {
    l.FREE_TAX.set(e.settings.SAL_CACUFREE != 0 ? 0.0 : num(p.value("FREE_TAX")));
    l.HEA_TAX.set(num(p.value("HEA_TAX")));
    l.TAX_KIND.set(p.value("TAX_KIND"));
}

/// The fill when codes resolve through the product table and its pack barcodes.
void fillInPackBarcodeScheme(Editor& e, const db::Query& p) {
    auto& st = state(e);
    const LineFields& l = lineFields(e);
    st.memberDiscount = flagOnUnlessNo(p.text("MEM_DISCOUNT"));
    l.PROD_NAME.set(p.value("PROD_NAME"));
    l.V_NAME.set(p.value("PROD_NAME"));
    l.PROD_SCALE.set(p.value("PROD_SCALE"));
    l.PROD_BARCODE.set(p.value("PROD_BARCODE"));
    if (!st.quotationApplied) l.PSALE_PRICE.set(p.value("PSALE_PRICE"));
    if (!(st.promotionApplied && st.quotationApplied)) l.SALE_PRICE.set(num(p.value("SALE_PRICE")));
    l.QTY.set(1.0);
    l.V_QTY.set(1.0);
    startUnitPrice(e, p, ProductCodeScheme::PackBarcodes);
    l.AMT.set(0.0);
    setCosts(l, p);
    setPacks(l, p);
    l.V_UNIT.set(st.resolvedUnit);
    setTaxes(e, l, p);
    e.controls.at(ctl::unitItems[ctl::UnitBase]).text = p.text("UNITNAME");
    e.controls.at(ctl::unitItems[ctl::UnitPack1]).text = p.text("PACK1");
    e.controls.at(ctl::unitItems[ctl::UnitPack2]).text = p.text("PACK2");
    l.MS.set(p.value("MS"));
    fillTimePrice(e, p, ProductCodeScheme::PackBarcodes);
    // A product sold in its base unit is shown in its purchase pack instead.
    if (st.resolvedUnit == p.text("UNITNAME")) l.V_UNIT.set(p.value("IN_PACK"));
    l.AMT.set(mul(num(l.V_PRICE), num(l.V_QTY)));
}

/// The fill when codes resolve through the product table and the sale barcodes; the resolution
/// itself sets the names, the sale unit and the quantity.
void fillInSaleBarcodeScheme(Editor& e, const db::Query& p) {
    auto& st = state(e);
    const LineFields& l = lineFields(e);
    l.PROD_BARCODE.set(p.value("PROD_BARCODE"));
    l.PROD_SCALE.set(p.value("PROD_SCALE"));
    if (!st.quotationApplied) {
        l.SALE_PRICE.set(num(p.value("SALE_PRICE")));
        l.PSALE_PRICE.set(num(p.value("PSALE_PRICE")));
    }
    startUnitPrice(e, p, ProductCodeScheme::SaleBarcodes);
    setCosts(l, p);
    l.AMT.set(0.0);
    setPacks(l, p);
    l.MS.set(p.value("MS"));
    l.U_DIS.set(num(p.value("U_DIS"), 100));
    setTaxes(e, l, p);
    if (!st.quotationApplied) fillTimePrice(e, p, ProductCodeScheme::SaleBarcodes);
}

/// Warns when the customer sends back too large a share of what was sold to him.
void returnRatioWarning(Editor& e, const std::string& product) {
    int threshold = e.settings.SBKS_PERS_WORM;
    if (threshold == 0) return;
    db::Params params{{"PROD_ID", product}, {"CUST_ID", headFields(e).CUST_ID.text()}};
    auto sold = e.read().query(kSold, params);
    // Without any sale the divisor is 1, so 3 returned units read as 300 percent.
    double s = sold->integer("N") > 0 ? num(sold->value("S")) : 1;
    auto back = e.read().query(kReturned, params);
    double r = back->integer("N") > 0 ? num(back->value("S")) : 0;
    // Keeps the division below from a zero or negative divisor.
    if (s <= 0) return;
    // The rounded percent is compared: 1 returned of 8 sold is 12.5, rounded to 13, which warns at
    // a threshold of 12 but not at 13.
    int64_t p = roundInt(r / s * 100);
    if (p > threshold)
        e.prompter.message(std::string(msg::kReturnRatioHigh) + formatNumber(r) + "/" + formatNumber(s) + "=" +
                           std::to_string(p));
}

}  // namespace

void fillFromProduct(Editor& e) {
    const LineFields& l = lineFields(e);
    std::string product = l.PROD_ID.text();
    const ProductCodeScheme scheme = productCodeScheme(e.settings);
    auto& st = state(e);
    // The row the code resolution running now has just read, or a fresh read.
    std::shared_ptr<const db::Query> row = st.productRow;
    if (scheme != ProductCodeScheme::NoLookup) {
        if (!row || row->eof() || row->text("PROD_ID") != product)
            row = e.read().query(kProduct, {{"PROD_ID", product}});
        if (scheme == ProductCodeScheme::PackBarcodes) fillInPackBarcodeScheme(e, *row);
        else fillInSaleBarcodeScheme(e, *row);
    }
    if (st.productInfoRefresh) st.productInfoRefresh(e);
    returnRatioWarning(e, product);
    auto pack = e.read().query(kLargestSalePack, {{"PROD_ID", product}});
    if (!pack->eof()) l.BOX_PACKQTY.set(num(pack->value("PACK_QTY"), 1));
    if (st.historyRefresh) st.historyRefresh(e);
}

void newLineDefaults(Editor& e) {
    const LineFields& l = lineFields(e);
    const HeadFields& h = headFields(e);
    l.MASTERBILLID.set(h.MASTERBILLID.value());
    l.FLAG.set(h.FLAG.value());
    l.STORE_ID.set(h.STORE_ID.value());
    l.CHG_DATE.set(e.clock.today());
    l.CHG_USER.set(e.settings.userid);
    l.STOCK_ID.set(h.STOCK_ID.value());
    l.KEYINTIME.set(nextKeyInTime(e));
    l.SOURCEID.set(h.SOURCEID.value());
    l.V_QTY.set(1.0);
    l.PACK_QTY.set(1.0);
    l.PD_DEPID.set(e.settings.PD_DEPID);
    // An empty header percent reads as 100, and then `U_DIS` is not written at all.
    double billDis = billDiscount(h);
    if (billDis != 100) l.U_DIS.set(billDis);
    l.V_GIVE_QTY.set(0.0);
    l.GIVE_QTY.set(0.0);
    l.B_AMT.set(0.0);
    l.BOX_QTY.set(0.0);
    l.BOX_PACKQTY.set(1.0);
    // A new line starts unpriced: neither a promotion nor a quotation of an earlier line applies.
    auto& st = state(e);
    // Were `quotationApplied` left set, the next fill would skip `PSALE_PRICE` and the new line
    // would lack its store price.
    st.promotionApplied = false;
    st.quotationApplied = false;
}

}  // namespace morvel::lines
