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
const char* const kSold =
    "SELECT COUNT(*) AS N, SUM(QTY) AS S FROM SAL_SUB WHERE PROD_ID = :PROD_ID AND CUST_ID = :CUST_ID";
const char* const kReturned =
    "SELECT COUNT(*) AS N, SUM(QTY) AS S FROM SALBK_SUB WHERE PROD_ID = :PROD_ID AND CUST_ID = :CUST_ID";
const char* const kLargestSalePack =
    "SELECT FIRST 1 PACK_QTY FROM PROD_SALE WHERE PROD_ID = :PROD_ID ORDER BY PACK_QTY DESC";

DateTime plusOneMs(const DateTime& t) {
    using namespace std::chrono;
    sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} / t.day};
    auto ms = hours{t.hour} + minutes{t.minute} + seconds{t.second} + milliseconds{t.millisecond} + milliseconds{1};
    if (ms >= days{1}) {
        day += days{1};
        ms -= days{1};
    }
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

auto key(const DateTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

/// The line key: creation time "yymmdd-hhnnss zzz", strictly later than the editor's last one so
/// two lines made within one millisecond never share a key.
std::string nextKeyInTime(Editor& e) {
    auto& st = state(e);
    DateTime t = e.clock.now();
    if (st.hasLastKeyTime && key(t) <= key(st.lastKeyTime)) t = plusOneMs(st.lastKeyTime);
    st.lastKeyTime = t;
    st.hasLastKeyTime = true;
    return formatDateTime(t, "yymmdd-hhnnss zzz");
}

/// `U_PRICE` a fill starts from, by pricing rule; false to keep the line's value.
bool startingUnitPrice(int rule, int scheme, const db::Query& p, double& out) {
    switch (rule) {
        case 0: case 1: case 2: out = num(p.value("PSALE_PRICE")); return true;
        case 3: out = num(p.value("P_PRICE")); return true;
        default: break;
    }
    if (scheme != 0) return false;
    // Rules 5 to 8 start from their own price column, so the unit pass after the fill, which
    // derives `B_PRICE` from `U_PRICE`, keeps the rule's price.
    switch (rule) {
        case 5: out = num(p.value("N_PRICE")); return true;
        case 6: out = num(p.value("P_PRICE")); return true;
        case 7: out = num(p.value("P_PRICE2")); return true;
        case 8: out = num(p.value("CR_PRICE")); return true;
        default: return false;
    }
}

void setCosts(Editor& e, const db::Query& p) {
    setLine(e, "AVG_COST", p.value("AVG_COST"));
    setLine(e, "STD_COST", p.value("STD_COST"));
}

void setPacks(Editor& e, const db::Query& p) {
    setLine(e, "PACK1_NAME", p.value("PACK1"));
    setLine(e, "PACK2_NAME", p.value("PACK2"));
    setLine(e, "PACK1_QTY", p.value("PACK1_QTY"));
    setLine(e, "PACK2_QTY", p.value("PACK2_QTY"));
    setLine(e, "PD_ITEMID", p.value("PD_ITEMID"));
    setLine(e, "STOCK_QTY", p.value("STOCK_QTY"));
    setLine(e, "UNITNAME", p.value("UNITNAME"));
}

void setTaxes(Editor& e, const db::Query& p) {
    setLine(e, "FREE_TAX", e.settings.SAL_CACUFREE != 0 ? 0.0 : num(p.value("FREE_TAX")));
    setLine(e, "HEA_TAX", num(p.value("HEA_TAX")));
    setLine(e, "TAX_KIND", p.value("TAX_KIND"));
}

void fillScheme0(Editor& e, const db::Query& p) {
    auto& st = state(e);
    st.memberDiscount = p.text("MEM_DISCOUNT") == "N" ? "N" : "Y";
    setLine(e, "PROD_NAME", p.value("PROD_NAME"));
    setLine(e, "V_NAME", p.value("PROD_NAME"));
    setLine(e, "PROD_SCALE", p.value("PROD_SCALE"));
    setLine(e, "PROD_BARCODE", p.value("PROD_BARCODE"));
    if (!st.quotationApplied) setLine(e, "PSALE_PRICE", p.value("PSALE_PRICE"));
    if (!(st.promotionApplied && st.quotationApplied)) setLine(e, "SALE_PRICE", num(p.value("SALE_PRICE")));
    setLine(e, "QTY", 1.0);
    setLine(e, "V_QTY", 1.0);
    double start = 0;
    if (startingUnitPrice(pricingRule(e), 0, p, start)) setLine(e, "U_PRICE", start);
    setLine(e, "AMT", 0.0);
    setCosts(e, p);
    setPacks(e, p);
    setLine(e, "V_UNIT", st.resolvedUnit);
    setTaxes(e, p);
    e.controls[ctl::unitItems[ctl::UnitBase]].text = p.text("UNITNAME");
    e.controls[ctl::unitItems[ctl::UnitPack1]].text = p.text("PACK1");
    e.controls[ctl::unitItems[ctl::UnitPack2]].text = p.text("PACK2");
    setLine(e, "MS", p.value("MS"));
    fillTimePriceRule0(e, p);
    // A product sold in its base unit is shown in its purchase pack instead.
    if (st.resolvedUnit == p.text("UNITNAME")) setLine(e, "V_UNIT", p.value("IN_PACK"));
    setLine(e, "AMT", mul(lineNum(e, "V_PRICE"), lineNum(e, "V_QTY")));
}

void fillScheme1(Editor& e, const db::Query& p) {
    auto& st = state(e);
    setLine(e, "PROD_BARCODE", p.value("PROD_BARCODE"));
    setLine(e, "PROD_SCALE", p.value("PROD_SCALE"));
    if (!st.quotationApplied) {
        setLine(e, "SALE_PRICE", num(p.value("SALE_PRICE")));
        setLine(e, "PSALE_PRICE", num(p.value("PSALE_PRICE")));
    }
    double start = 0;
    if (startingUnitPrice(pricingRule(e), 1, p, start)) setLine(e, "U_PRICE", start);
    setCosts(e, p);
    setLine(e, "AMT", 0.0);
    setPacks(e, p);
    setLine(e, "MS", p.value("MS"));
    setLine(e, "U_DIS", num(p.value("U_DIS"), 100));
    setTaxes(e, p);
    if (!st.quotationApplied) fillTimePriceRule1(e, p);
}

/// Warns when the customer sends back too large a share of what was sold to him.
void returnRatioWarning(Editor& e, const std::string& product) {
    int threshold = e.settings.SBKS_PERS_WORM;
    if (threshold == 0) return;
    db::Params params{{"PROD_ID", product}, {"CUST_ID", headText(e, "CUST_ID")}};
    auto sold = e.read().query(kSold, params);
    double s = sold->integer("N") > 0 ? num(sold->value("S")) : 1;
    auto back = e.read().query(kReturned, params);
    double r = back->integer("N") > 0 ? num(back->value("S")) : 0;
    if (s <= 0) return;
    int64_t p = roundInt(r / s * 100);
    if (p > threshold)
        e.prompter.message(std::string(msg::kReturnRatioHigh) + formatNumber(r) + "/" + formatNumber(s) + "=" +
                           std::to_string(p));
}

}  // namespace

void fillFromProduct(Editor& e) {
    std::string product = lineText(e, "PROD_ID");
    int scheme = e.settings.PROD_CODE;
    if (scheme == 0 || scheme == 1) {
        auto p = e.read().query(kProduct, {{"PROD_ID", product}});
        if (scheme == 0) fillScheme0(e, *p);
        else fillScheme1(e, *p);
    }
    auto& st = state(e);
    if (st.productInfoRefresh) st.productInfoRefresh(e);
    returnRatioWarning(e, product);
    auto pack = e.read().query(kLargestSalePack, {{"PROD_ID", product}});
    if (!pack->eof()) setLine(e, "BOX_PACKQTY", num(pack->value("PACK_QTY"), 1));
    if (st.historyRefresh) st.historyRefresh(e);
}

void newLineDefaults(Editor& e) {
    setLine(e, "MASTERBILLID", head(e, "MASTERBILLID").value());
    setLine(e, "FLAG", head(e, "FLAG").value());
    setLine(e, "STORE_ID", head(e, "STORE_ID").value());
    setLine(e, "CHG_DATE", e.clock.today());
    setLine(e, "CHG_USER", e.settings.userid);
    setLine(e, "STOCK_ID", head(e, "STOCK_ID").value());
    setLine(e, "KEYINTIME", nextKeyInTime(e));
    setLine(e, "SOURCEID", head(e, "SOURCEID").value());
    setLine(e, "V_QTY", 1.0);
    setLine(e, "PACK_QTY", 1.0);
    setLine(e, "PD_DEPID", e.settings.PD_DEPID);
    double billDis = billDiscount(e);
    if (billDis != 100) setLine(e, "U_DIS", billDis);
    setLine(e, "V_GIVE_QTY", 0.0);
    setLine(e, "GIVE_QTY", 0.0);
    setLine(e, "B_AMT", 0.0);
    setLine(e, "BOX_QTY", 0.0);
    setLine(e, "BOX_PACKQTY", 1.0);
    // A new line starts unpriced: neither a promotion nor a quotation of an earlier line applies.
    auto& st = state(e);
    st.promotionApplied = false;
    st.quotationApplied = false;
}

}  // namespace morvel::lines
