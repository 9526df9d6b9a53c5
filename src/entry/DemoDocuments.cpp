/*
 * Builds sales bills from short plans, prices and totals them as they are saved, then adds the
 * price history, vouchers and receipts that refer to them. A plan becomes one SAL_MASTER row and
 * its SAL_SUB rows; saving also keeps history rows, the bill count per date and the bill's total
 * in memory. The later steps read that memory, so the bills must come first. Random products,
 * quantities and old prices come from one seeded generator, which makes the order of calls part of
 * the data: a random bill inserted in the middle changes the random lines of those after it.
 */
#include <cmath>
#include <cstdio>
#include <map>

#include "entry/DemoCatalog.h"

namespace morvel::demo {
namespace {

/// Whole amounts in Chinese capital numerals (the bills' totals are whole numbers).
std::string chineseAmount(double value) {
    static const char* numerals[] = {"零", "壹", "貳", "參", "肆", "伍", "陸", "柒", "捌", "玖"};
    static const char* places[] = {"", "拾", "佰", "仟"};
    static const char* groups[] = {"", "萬", "億", "兆"};
    const bool negative = value < 0;
    std::string ds = std::to_string(static_cast<long long>(std::llround(std::fabs(value))));
    // Reversed, so that index g * 4 + pos is the digit of place pos in group g, counted from the
    // units.
    std::string rev(ds.rbegin(), ds.rend());
    std::string result;
    // True while the last digit seen was a zero, or none was seen yet. It is kept across groups,
    // so a run of zeros writes at most one 零 and zeros at the low end write none: 1050 gives
    // 壹仟零伍拾.
    bool zero = true;
    for (size_t g = 0; g * 4 < rev.size() && g < 4; ++g) {
        std::string t;
        for (size_t pos = 0; pos < 4 && g * 4 + pos < rev.size(); ++pos) {
            const int d = rev[g * 4 + pos] - '0';
            if (d == 0) {
                // A zero in a group's lowest place writes nothing here, so 105000 reads 壹拾萬伍仟,
                // without a 零 before 萬.
                if (!zero && pos != 0) t = "零" + t;
                zero = true;
            } else {
                t = std::string(numerals[d]) + places[pos] + t;
                zero = false;
            }
        }
        // A group of four zeros drops its group name too. It still needs one 零 when the lower part
        // doesn't already begin with it: 100005000 gives 壹億零伍仟, while 100000005 already has 零伍 and
        // gives 壹億零伍.
        if (!t.empty())
            result = g == 0 ? t : t + groups[g] + result;
        else if (!result.empty() && result.rfind("零", 0) != 0)
            result = "零" + result;
    }
    if (result.empty()) result = "零";
    return negative ? "負" + result : result;
}

double R(double v) { return roundTo(v, 0); }

// One line to sell. The quantities count units of unitKind, not base units; saveBill multiplies
// them by the pack factor. The product belongs to the catalogue, which must outlive the plan.
struct LineSpec {
    const Product* p;
    int unitKind;  // 0 base unit, 1 inner pack, 2 outer pack
    double vQty;
    double vGive;
};

// What a bill differs in from the defaults; prices, totals and the number are worked out in
// saveBill. An empty `lines` asks for random ones.
struct BillPlan {
    std::string date, cust, dept = "D01", stock = "01";
    std::string agree = "N", upload, invoiceClass = "0,不開", invoiceNum, invoiceDate;
    std::string projId, sourceId, sourceDate, salDate, salNo, nextDate, nextProce, note;
    bool paid = false;
    double nowRec = -1;  // -1: unpaid unless `paid`
    std::vector<LineSpec> lines;
};

// What later steps need of a saved bill: the voucher and the receipts copy its customer, date or
// total, so their amounts agree with the bill.
struct SavedBill {
    std::string id, cust, date;
    double total = 0;
};

class Documents {
public:
    Documents(db::Connection& c, const Catalog& cat, std::string userid, std::string storeid, std::string stockid)
        : c_(c), cat_(cat), userid_(std::move(userid)), storeid_(std::move(storeid)), stockid_(std::move(stockid)) {
        // Random lines draw only from stock-kept goods. The pointers lead into cat.products, so
        // that vector must not change while this object lives.
        for (const Product& p : cat.products)
            if (p.flag == "商品" && p.stockQty == "Y") goods_.push_back(&p);
    }

    // bills() runs first because it fills saved_ and history_, which accounting() and history()
    // read. The two loaders between them go on drawing keys from the same keys_.
    void load() {
        bills();
        loadDemoPriceSources(c_, cat_, keys_);
        loadDemoSources(c_, cat_, keys_, storeid_);
        history();
        accounting();
    }

private:
    // Needs at least one entry in goods_; an empty pool has no valid index.
    const Product* pick() { return goods_[static_cast<size_t>(rng_.between(0, static_cast<int>(goods_.size()) - 1))]; }

    std::vector<LineSpec> randomLines(int count) {
        std::vector<LineSpec> lines;
        for (int i = 0; i < count; ++i) {
            const Product* p = pick();
            int kind = 0;
            // The generator is asked only when the product has an inner pack. Changing this test
            // therefore shifts the draws that follow, and with them the later bills and history
            // rows.
            if (!p->pack1.empty() && rng_.between(0, 4) == 0) kind = 1;
            // Packs get small counts, since one pack already stands for several base units.
            const double qty = kind == 0 ? rng_.between(1, 24) : rng_.between(1, 3);
            const double give = rng_.between(0, 9) == 0 ? 1 : 0;
            lines.push_back({p, kind, qty, give});
        }
        return lines;
    }

    /// Price before discount per base unit under the customer's pricing rule.
    double basePrice(const Product& p, const Customer& cu) const {
        // The first character of the rule picks the price; an empty rule and the digits not
        // listed, 1 among them, take the list price. Rule 4 is standard cost plus 20 %, rounded: a
        // cost of 55 gives 66.
        switch (cu.priceFlag.empty() ? 0 : cu.priceFlag[0] - '0') {
            case 3:
                return p.ltCost != 0 ? p.ltCost : p.pPrice;
            case 4:
                return std::round(p.stdCost * 1.2);
            case 5:
                return p.nPrice;
            case 6:
                return p.pPrice;
            case 7:
                return p.pPrice2;
            case 8:
                return p.crPrice;
            default:
                return p.price;
        }
    }

    // Zero gives an empty text rather than "0".
    static std::string wholeText(double v) {
        const double r = std::round(v);
        return r == 0 ? std::string() : std::to_string(static_cast<long long>(r));
    }

    /// Pack breakdown of a quantity: "2箱1個".
    static std::string packText(const Product& p, double qty) {
        // Less than one full pack has no breakdown. With packs of 12, a quantity of 25 gives 2
        // packs and 1 unit, and 24 gives 2 packs with no rest. Both calls in saveBill require a
        // pack size above 1, so the division below never meets zero.
        if (p.pack1Qty > qty) return {};
        const double n = std::floor(qty / p.pack1Qty);
        std::string s = wholeText(n) + p.pack1;
        const double rest = qty - n * p.pack1Qty;
        if (rest > 0) s += wholeText(rest) + p.unit;
        return s;
    }

    // Saves one plan as a header and its lines, and returns the number and total. The lines are
    // priced first because the header needs their sums, and a line's share of the tax needs the
    // header's totals.
    SavedBill saveBill(const BillPlan& b) {
        const Customer& cu = cat_.customer(b.cust);
        // The number is the date's digits and a running count within that date, so the first bill
        // of 2008/01/05 is S200801050001. The date must be written yyyy/mm/dd, since its parts are
        // cut out by position.
        const std::string id =
            "S" + b.date.substr(0, 4) + b.date.substr(5, 2) + b.date.substr(8, 2) + digits(++perDate_[b.date], 4);
        const double billDis = cu.hasUDis ? cu.uDis : 100;
        double A = 0, F = 0, B = 0, H = 0;
        struct Row {
            db::Params params;
            double amt;
        };
        // Rows wait here until the totals are known; TAX_PLUS and TAMT are appended just before
        // each is inserted.
        std::vector<Row> rows;
        for (const LineSpec& l : b.lines) {
            const Product& p = *l.p;
            // Base units in one unit sold. An outer pack holds pack2Qty inner packs, so 12 to the
            // inner and 4 to the outer make 48.
            const double factor = l.unitKind == 0 ? 1 : (l.unitKind == 1 ? p.pack1Qty : p.pack1Qty * p.pack2Qty);
            const std::string vUnit = l.unitKind == 0 ? p.unit : (l.unitKind == 1 ? p.pack1 : p.pack2);
            // Price of the unit sold, before discount. For example, a base price of 10 in packs of
            // 12 at 90 %, 2 packs sold: bPrice 120, vPrice 108, amt 216, qty 24, and uPrice comes
            // back to 9 per base unit.
            const double bPrice = basePrice(p, cu) * factor;
            // The customer's discount wins; the product's own applies only when the customer's is
            // 100, and the two are never multiplied.
            const double uDis = billDis != 100 ? billDis : (p.hasUDis ? p.uDis : 100);
            const double vPrice = bPrice * uDis / 100;
            const double amt = vPrice * l.vQty;
            const double qty = l.vQty * factor;
            const double uPrice = qty != 0 ? amt / qty : 0;
            // Per base unit like uPrice, so that freeTax * qty gives back the line's whole amount
            // for tax-free goods and 0 for others.
            const double freeTax = p.taxKind == "免稅" ? uPrice : 0;
            // Net price as a percentage of the product's sale price: 9 against 12 gives "75%". A
            // sale price of 0 can't be divided by and shows "100%".
            const std::string discount =
                p.salePrice != 0 ? std::to_string(static_cast<long long>(std::round(uPrice * 100 / p.salePrice))) + "%"
                                 : "100%";
            // Unrounded sums over the lines: A after discount, F its tax-free part, B before
            // discount, H the quantity times heaTax. Rounding waits for the totals, so line
            // fractions don't add up to an error.
            A += amt;
            F += freeTax * qty;
            B += bPrice * l.vQty;
            H += qty * p.heaTax;
            const std::string key = keys_.next(b.date);
            // Falls back to the quantity as sold, with its unit, when the product has no pack
            // above 1 or the line doesn't fill one.
            const std::string packRemark =
                p.pack1Qty > 1 && qty >= p.pack1Qty ? packText(p, qty) : wholeText(l.vQty) + vUnit;
            rows.push_back({{{"MASTERBILLID", id},
                             {"KEYINTIME", key},
                             {"PROD_ID", p.id},
                             {"PROD_NAME", p.name},
                             {"PROD_SCALE", p.scale},
                             {"QTY", qty},
                             {"UNITNAME", p.unit},
                             {"U_PRICE", roundTo(uPrice, 4)},
                             {"AMT", amt},
                             {"BILL_DATE", b.date},
                             {"STORE_ID", storeid_},
                             {"STOCK_ID", b.stock},
                             {"PROD_BARCODE", p.barcode},
                             {"SOURCEID", textOrNull(b.sourceId)},
                             {"TEMPPRODID", l.unitKind == 1 ? p.pack1Barcode : p.id},
                             {"V_QTY", l.vQty},
                             {"V_UNIT", vUnit},
                             {"V_PRICE", vPrice},
                             {"PACK1_QTY", p.pack1Qty},
                             {"PACK1_NAME", textOrNull(p.pack1)},
                             {"PACK2_QTY", p.pack2Qty},
                             {"PACK2_NAME", textOrNull(p.pack2)},
                             {"STOCK_QTY", p.stockQty},
                             {"PD_ITEMID", p.itemId},
                             {"ORDER_QTY", 0.0},
                             {"ORDER_UNIT", Value()},
                             {"DISCOUNT", discount},
                             {"REMARK", textOrNull(p.pack1Qty > 1 ? packText(p, qty) : "")},
                             {"SALE_PRICE", p.salePrice},
                             {"CUST_ID", b.cust},
                             {"FLAG", "銷貨"},
                             {"CHG_DATE", b.date},
                             {"CHG_USER", userid_},
                             {"PACK_QTY", 1.0},
                             {"AVG_COST", p.avgCost},
                             {"STD_COST", p.stdCost},
                             {"B_PRICE", bPrice},
                             {"U_DIS", uDis},
                             {"MS", "N"},
                             {"ACC_DATE", b.date},
                             {"GIVE_QTY", l.vGive * factor},
                             {"V_GIVE_QTY", l.vGive},
                             {"PSALE_PRICE", p.price},
                             {"FREE_TAX", freeTax},
                             {"FREE_AMT", freeTax * qty},
                             {"TAX_KIND", p.taxKind},
                             {"V_NAME", p.name},
                             {"B_AMT", bPrice * l.vQty},
                             {"BOX_QTY", 0.0},
                             {"BOX_PACKQTY", 1.0},
                             {"FR_SYN", Value()},
                             {"HEA_TAX", p.heaTax},
                             {"HEA_AMT", qty * p.heaTax},
                             {"PD_DEPID", b.dept},
                             {"PACK_REMARK", packRemark},
                             {"ITEM_COUNT", 0.0},
                             {"ITEM_UNIT", Value()},
                             {"PD_SERIAL_NO", Value()}},
                            amt});
            // Only collected here; history() writes these after all bills. The code sold under is
            // kept beside the product id: the inner pack's barcode for a pack line, otherwise the
            // id itself.
            history_.push_back(
                {b.cust, p.id, l.unitKind == 1 ? p.pack1Barcode : p.id, uPrice, uDis, p.salePrice, b.date});
        }

        // Totals by the customer's tax kind at a 5 % rate, rounded to whole numbers.
        const double tb = R(B);
        // The zeros stand for the cases that set no value: a tax-free customer keeps amt and tax
        // at 0.
        double tfree = R(F), amt = 0, tax = 0, money = 0;
        // Kind 1 has the tax inside the prices, kind 2 treats everything as tax-free, kind 3
        // charges no tax, and the rest add it on top. Lines of 1050 under kind 1 split into 1000
        // and 50; lines of 1000 under the default become 1050. In each case money equals amt + tax
        // + tfree.
        switch (cu.taxKind.empty() ? 0 : cu.taxKind[0] - '0') {
            case 1:
                money = R(A);
                amt = R((money - tfree) / 1.05);
                // Taken as the remainder rather than calculated as 5 %, so the rounded parts still
                // add up to money.
                tax = money - amt - tfree;
                break;
            case 2:
                tfree = R(A);
                money = R(A);
                break;
            case 3:
                amt = R(A) - tfree;
                money = tfree + amt;
                break;
            default:
                amt = R(A) - tfree;
                tax = R(amt * 0.05);
                money = tfree + amt + tax;
        }
        // `paid` overrides a given amount, and the -1 default counts as nothing received.
        const double nowRec = b.paid ? money : (b.nowRec >= 0 ? b.nowRec : 0);
        const double surplus = money - nowRec;
        const std::string salesId = cu.salesId.empty() ? userid_ : cu.salesId;
        // RECED_AMT is the total less the surplus and so equals NOW_REC. A customer with no idac
        // of its own is billed under its id.
        insertRow(c_, "SAL_MASTER",
                  {{"MASTERBILLID", id},
                   {"BILL_DATE", b.date},
                   {"SALES_ID", salesId},
                   {"SALES_NAME", salesName(salesId)},
                   {"CUST_ID", b.cust},
                   {"CUST_NAME", cu.name},
                   {"SOURCEID", textOrNull(b.sourceId)},
                   {"SOURCE_DATE", textOrNull(b.sourceDate)},
                   {"TOTAL_AMT", amt},
                   {"TOTAL_TAX", tax},
                   {"TOTAL_MONEY", money},
                   {"NOW_REC", nowRec},
                   {"TOTAL_DISCOUNT", 0.0},
                   {"SURPLUS", surplus},
                   {"RECED_AMT", money - surplus},
                   {"STORE_ID", storeid_},
                   {"STOCK_ID", b.stock},
                   {"STOCK_NAME", Value()},
                   {"FLAG", "銷貨"},
                   {"TAX_KIND", cu.taxKind},
                   {"FR_FLAG", "自送"},
                   {"NOTE", textOrNull(b.note)},
                   {"PRICE_FLAG", cu.priceFlag},
                   {"REC_MEM", cu.name},
                   {"REC_ADD", textOrNull(cu.address)},
                   {"REC_PHONE", textOrNull(cu.tel)},
                   {"INVOICE_NUM", textOrNull(b.invoiceNum)},
                   {"CHG_DATE", b.date},
                   {"CHG_USER", userid_},
                   {"HOME_BILLID", Value()},
                   {"U_DIS", billDis},
                   {"ACC_DATE", b.date},
                   {"INVOICE_CLASS", b.invoiceClass},
                   {"PROJ_ID", textOrNull(b.projId)},
                   {"TRNIN_FLAG", "0"},
                   {"DEP_NO", "200"},
                   {"NEXT_DATE", textOrNull(b.nextDate)},
                   {"NEXT_PROCE", textOrNull(b.nextProce)},
                   {"TOTAL_DISCOUNT2", 0.0},
                   {"CUST_IDAC", cu.idac.empty() ? cu.id : cu.idac},
                   {"BILLAC_TYPE", "一般"},
                   {"TFREE_AMT", tfree},
                   {"SECBILLID", Value()},
                   {"TB_AMT", tb},
                   {"AGREE", b.agree},
                   {"SEND_YN", "N"},
                   {"INVOICE_DATE", textOrNull(b.invoiceDate)},
                   {"THEA_AMT", R(H)},
                   {"PD_DEPID", b.dept},
                   {"SAL_DATE", textOrNull(b.salDate)},
                   {"SAL_NO", textOrNull(b.salNo)},
                   {"CARTER_ID", textOrNull(cu.cardId)},
                   {"UPLOAD", textOrNull(b.upload)},
                   {"FR_AMT", 0.0},
                   {"CMONEY", chineseAmount(money)},
                   {"BUSINESS_NUM", textOrNull(cu.businessNum)},
                   {"ACC_SALIN", cu.accSalin.empty() ? "4111" : cu.accSalin}});

        // Each line's share of the tax and the total, the last line taking what rounding left over.
        double taxLeft = tax, moneyLeft = money;
        // Three equal lines sharing a tax of 50 get 17, 17 and then 16, what is left. The parts
        // therefore add up exactly to the header's tax and total.
        for (size_t i = 0; i < rows.size(); ++i) {
            const bool last = i + 1 == rows.size();
            // With a bill amount of 0 each share is 0, and the last line takes the whole
            // remainder.
            const double share = A != 0 ? rows[i].amt / A : 0;
            const double taxPart = last ? taxLeft : R(tax * share);
            const double moneyPart = last ? moneyLeft : R(money * share);
            taxLeft -= taxPart;
            moneyLeft -= moneyPart;
            db::Params& p = rows[i].params;
            p.push_back({"TAX_PLUS", taxPart});
            p.push_back({"DIS1_MILUS", 0.0});
            p.push_back({"DIS2_MILUS", 0.0});
            p.push_back({"TAMT", moneyPart});
            insertRow(c_, "SAL_SUB", p);
        }
        return {id, b.cust, b.date, money};
    }

    // An id not in the table is returned as its own name; this covers an operator's id standing in
    // for a missing salesperson.
    std::string salesName(const std::string& id) const {
        static const std::map<std::string, std::string> names{
            {"E001", "王大明"}, {"E002", "李小華"}, {"E003", "陳美玲"}, {"E004", "林志強"}, {"E005", "張淑芬"}};
        auto it = names.find(id);
        return it == names.end() ? id : it->second;
    }

    // The tweak is a plain function pointer, so the lambdas passed to it can't capture anything.
    // Plans that need outside values are changed after this returns, as the school's lines and the
    // later bills are.
    static BillPlan plan(const char* date, const char* cust, void (*tweak)(BillPlan&) = nullptr) {
        BillPlan b;
        b.date = date;
        b.cust = cust;
        if (tweak) tweak(b);
        return b;
    }

    // Saves the bills in date order and remembers the numbers of those that later rows refer to.
    // Inserting a bill renumbers the later ones of its date, so refer to a bill by its member and
    // not by a written-out number.
    void bills() {
        auto bill = [&](BillPlan b, int lineCount) {
            // Lines already in the plan are kept and lineCount is then ignored, which is why the
            // school bill passes 0.
            if (b.lines.empty()) b.lines = randomLines(lineCount);
            SavedBill s = saveBill(b);
            saved_[s.id] = s;
            return s.id;
        };
        // January: the first half lies in the closed sales period.
        overdue_ = bill(plan("2008/01/05", "C902", [](BillPlan& b) { b.note = "月底前付款"; }), 3);
        approved_ = bill(plan("2008/01/08", "C001",
                              [](BillPlan& b) {
                                  b.agree = "Y";
                                  b.paid = true;
                              }),
                         4);
        BillPlan school = plan("2008/01/12", "C004", [](BillPlan& b) {
            b.projId = "PJ001";
            b.note = "營養午餐第一批";
        });
        // Fixed products and quantities: 40 base units, 5 inner packs and 30 base units. They draw
        // nothing from the generator.
        school.lines = {
            {&cat_.product("F0027"), 0, 40, 0}, {&cat_.product("D0041"), 1, 5, 0}, {&cat_.product("P0011"), 0, 30, 0}};
        project_ = bill(school, 0);
        bill(plan("2008/01/18", "C904", [](BillPlan& b) { b.paid = true; }), 3);
        vouchered_ = bill(plan("2008/01/21", "C005", [](BillPlan& b) { b.paid = true; }), 5);
        bill(plan("2008/01/22", "C010"), 2);
        // Not marked as paid, so its header shows nothing received; the payment exists only in the
        // receipt that accounting() adds.
        settled_ = bill(plan("2008/01/25", "C002"), 4);
        zeroPatch_ = bill(plan("2008/01/28", "C003"), 3);
        bill(plan("2008/01/28", "C014",
                  [](BillPlan& b) {
                      b.dept = "D02";
                      b.stock = "03";
                  }),
             2);
        // February.
        bill(plan("2008/02/01", "C006",
                  [](BillPlan& b) {
                      b.dept = "D02";
                      b.stock = "03";
                  }),
             3);
        bill(plan("2008/02/04", "C007",
                  [](BillPlan& b) {
                      b.invoiceClass = "3,三聯式";
                      b.invoiceNum = "CD10000001";
                      b.invoiceDate = "2008/02/04";
                  }),
             4);
        bill(plan("2008/02/05", "C008",
                  [](BillPlan& b) {
                      b.invoiceClass = "6,電子式";
                      b.invoiceNum = "AB12345678";
                      b.invoiceDate = "2008/02/05";
                  }),
             3);
        bill(plan("2008/02/12", "C009",
                  [](BillPlan& b) {
                      b.upload = "Y";
                      b.paid = true;
                  }),
             6);
        posBill_ = bill(plan("2008/02/14", "C000",
                             [](BillPlan& b) {
                                 // This date and number are written again in the POSTOSALE row
                                 // below; change both together.
                                 b.salDate = "2008/02/14";
                                 b.salNo = "000088";
                                 b.paid = true;
                             }),
                        2);
        bill(plan("2008/02/15", "C011",
                  [](BillPlan& b) {
                      b.sourceId = "O200802010001";
                      b.sourceDate = "2008/02/01";
                  }),
             3);
        followUp_ = bill(plan("2008/02/18", "C012",
                              [](BillPlan& b) {
                                  // The follow-up row for this bill in CUST_SRVINFO repeats this
                                  // date and text, and the two must stay equal.
                                  b.nextDate = "2008/03/01";
                                  b.nextProce = "送貨後回訪";
                              }),
                         3);
        bill(plan("2008/02/19", "C906"), 4);
        // Customers and dates are paired by position, sixteen of each, matching the loop's fixed
        // count.
        const char* later[] = {"C013", "C015", "C016", "C017", "C018", "C019", "C020", "C021",
                               "C022", "C023", "C024", "C025", "C026", "C027", "C028", "C029"};
        const char* dates[] = {"2008/02/20", "2008/02/20", "2008/02/21", "2008/02/21", "2008/02/21", "2008/02/22",
                               "2008/02/22", "2008/02/23", "2008/02/25", "2008/02/25", "2008/02/25", "2008/02/25",
                               "2008/02/26", "2008/02/26", "2008/02/26", "2008/02/26"};
        for (int i = 0; i < 16; ++i) {
            BillPlan b = plan(dates[i], later[i]);
            const Customer& cu = cat_.customer(b.cust);
            // The department comes from the customer, D01 if it has none, and decides the
            // warehouse. Only these bills use the operator's warehouse; those above stay in 01 or
            // 03.
            b.dept = cu.pdDepid.empty() ? "D01" : cu.pdDepid;
            b.stock = b.dept == "D02" ? "03" : stockid_;
            // Every third bill is paid, starting with the first. The line counts run from 2 to 6
            // and repeat.
            b.paid = i % 3 == 0;
            bill(b, 2 + i % 5);
        }
        // Must follow the last bill, when the counts are final. The stored value is one above the
        // highest number used: 2008/02/25 has four bills, so LAST_ID is 5.
        for (const auto& [date, count] : perDate_)
            insertRow(c_, "TEMP_SALID", {{"BILL_DATE", date}, {"LAST_ID", count + 1}});

        insertRow(c_, "POSTOSALE", {{"MASTERBILLID", posBill_}, {"SAL_DATE", "2008/02/14"}, {"SAL_NO", "000088"}});
        // Follow-up items: the one of the bill, and a few older ones whose texts the list offers.
        insertRow(c_, "CUST_SRVINFO",
                  {{"SOURCE_ID", followUp_},
                   {"SOURCE_FLAG", "銷貨"},
                   {"CR_DATE", "2008/02/18"},
                   {"CUST_ID", "C012"},
                   {"NEXT_DATE", "2008/03/01"},
                   {"NEXT_PROCE", "送貨後回訪"},
                   {"SALES_ID", "E004"},
                   {"STATE", ""},
                   {"CHG_DATE", "2008/02/18"},
                   {"CR_TIME", "970218143015-120"}});
        const char* phrases[] = {"報價單確認", "收款確認", "新品介紹", "送貨後回訪"};
        // The index is pasted into the dates and ids as a single digit, giving creation dates
        // 2008/01/10 to 13 and customers C001 to C004. A tenth phrase would break these texts.
        for (int i = 0; i < 4; ++i)
            insertRow(c_, "CUST_SRVINFO",
                      {{"SOURCE_ID", "CS20080" + std::to_string(110 + i)},
                       {"SOURCE_FLAG", "客服"},
                       {"CR_DATE", "2008/01/1" + std::to_string(i)},
                       {"CUST_ID", "C00" + std::to_string(i + 1)},
                       {"NEXT_DATE", "2008/02/2" + std::to_string(i)},
                       {"NEXT_PROCE", phrases[i]},
                       {"SALES_ID", "E001"},
                       {"STATE", ""},
                       {"CHG_DATE", "2008/01/10"},
                       {"CR_TIME", "970110090000-00"}});
    }

    void history() {
        // The saved bills' lines, then earlier prices for the customers priced by their history.
        for (const HistoryRow& h : history_) historyRow(h);
        // These customers get fifteen extra rows each at 93 % of the list price, rounded, dated
        // October to December 2007 and so older than any saved bill. A product may be drawn more
        // than once for the same customer.
        for (const Customer& cu : cat_.customers) {
            if (cu.priceFlag != "1") continue;
            for (int i = 0; i < 15; ++i) {
                const Product* p = pick();
                // Days stop at 28, the demo's simple way to stay valid in whatever month is drawn.
                const std::string date =
                    "2007/1" + std::to_string(rng_.between(0, 2)) + "/" + digits(rng_.between(1, 28), 2);
                historyRow({cu.id, p->id, p->id, std::round(p->price * 0.93), 100, p->salePrice, date});
            }
        }
        // A multi-pack sale barcode in the history of a customer.
        for (const SaleBarcode& s : cat_.saleBarcodes) {
            // Only the first barcode holding more than one unit is used; the loop ends after it.
            // If there is none, no row is added.
            if (s.packQty <= 1) continue;
            // The barcode's price covers the whole pack and history prices are per base unit: 240
            // for 12 is stored as 20.
            historyRow({"C002", s.prodId, s.barcode, std::round(s.price / s.packQty), 100,
                        cat_.product(s.prodId).salePrice, "2007/12/20"});
            break;
        }
    }

    // One past sale. uPrice is per base unit; temp is the code the goods were sold under, which
    // may be a barcode, while prod is always the product id.
    struct HistoryRow {
        std::string cust, prod, temp;
        double uPrice, uDis, salePrice;
        std::string date;
    };

    void historyRow(const HistoryRow& h) {
        insertRow(c_, "STORY_SAL",
                  {{"CUST_ID", h.cust},
                   {"PROD_ID", h.prod},
                   {"TEMPPRODID", h.temp},
                   {"U_PRICE", roundTo(h.uPrice, 4)},
                   {"U_DIS", h.uDis},
                   {"SALE_PRICE", h.salePrice},
                   {"BILL_DATE", h.date},
                   {"CHG_DATE", h.date}});
    }

    // Uses the bill numbers kept by bills(); at() throws if one was never saved, and the caller
    // then rolls the whole load back.
    void accounting() {
        // A voucher posted from a sales bill, and one from elsewhere.
        const SavedBill& v = saved_.at(vouchered_);
        // SOURCE_ID ties the voucher to its bill. The two ACC_MAST rows below carry the bill's
        // total once as debit and once as credit, so the voucher balances.
        insertRow(c_, "ACC_MAIN",
                  {{"MASTERBILLID", "V200801210001"},
                   {"BILL_DATE", v.date},
                   {"SOURCE_ID", v.id},
                   {"SOURCE_FLAG", "G"},
                   {"REMARK", "銷貨 " + v.id},
                   {"DEP_NO", "200"},
                   {"CHG_DATE", "2008/01/21"},
                   {"CHG_USER", "E005"}});
        insertRow(c_, "ACC_MAST",
                  {{"MASTERBILLID", "V200801210001"},
                   {"ITEM_NO", 1},
                   {"ACC_NO", "1123"},
                   {"D_AMT", v.total},
                   {"C_AMT", 0.0},
                   {"REMARK", "應收帳款"}});
        insertRow(c_, "ACC_MAST",
                  {{"MASTERBILLID", "V200801210001"},
                   {"ITEM_NO", 2},
                   {"ACC_NO", "4111"},
                   {"D_AMT", 0.0},
                   {"C_AMT", v.total},
                   {"REMARK", "銷貨收入"}});
        // Its source is the receipt R200801310001 inserted below, not a sales bill. It has a
        // header only, with no ACC_MAST rows.
        insertRow(c_, "ACC_MAIN",
                  {{"MASTERBILLID", "V200801310001"},
                   {"BILL_DATE", "2008/01/31"},
                   {"SOURCE_ID", "R200801310001"},
                   {"SOURCE_FLAG", "R"},
                   {"REMARK", "收款"},
                   {"DEP_NO", "100"},
                   {"CHG_DATE", "2008/01/31"},
                   {"CHG_USER", "E005"}});

        // Receipts: one settles a bill, one line settles nothing (amount 0), one is a return's.
        const SavedBill& s = saved_.at(settled_);
        // The receipt's total is that of the settled bill, the same amount as its first line.
        insertRow(c_, "REC_MASTER",
                  {{"MASTERBILLID", "R200801310001"},
                   {"BILL_DATE", "2008/01/31"},
                   {"CUST_ID", s.cust},
                   {"TOT_PATCH", s.total},
                   {"CHG_DATE", "2008/01/31"}});
        insertRow(c_, "REC_SUB",
                  {{"MASTERBILLID", "R200801310001"}, {"TRAN_BILLID", s.id}, {"FLAG", "銷貨"}, {"PATCH_AMT", s.total}});
        // The bill appears on a receipt though nothing was paid on it, so finding a row for a bill
        // doesn't mean that money came in.
        insertRow(
            c_, "REC_SUB",
            {{"MASTERBILLID", "R200801310001"}, {"TRAN_BILLID", zeroPatch_}, {"FLAG", "銷貨"}, {"PATCH_AMT", 0.0}});
        // The id is that of a sales bill, and only FLAG tells this row from a payment on it. A
        // search by id alone would find it as well.
        insertRow(
            c_, "REC_SUB",
            {{"MASTERBILLID", "R200801310001"}, {"TRAN_BILLID", overdue_}, {"FLAG", "銷退"}, {"PATCH_AMT", 150.0}});
        const SavedBill& pj = saved_.at(project_);
        // Money received for the project as a whole: it shares PJ001 with the school bill but has
        // no REC_SUB row naming a bill.
        insertRow(c_, "REC_MASTER",
                  {{"MASTERBILLID", "R200802150001"},
                   {"BILL_DATE", "2008/02/15"},
                   {"CUST_ID", pj.cust},
                   {"PROJ_ID", "PJ001"},
                   {"TOT_PATCH", 20000.0},
                   {"CHG_DATE", "2008/02/15"}});
    }

    // Both references are borrowed and must outlive this object.
    db::Connection& c_;
    const Catalog& cat_;
    std::string userid_, storeid_, stockid_;
    std::vector<const Product*> goods_;
    // The fixed seed gives the same draws on every run; another seed changes every random line and
    // old price.
    Rng rng_{27022008};
    KeyClock keys_;
    // Bills saved so far per date. This is both the source of the running number and, at the end,
    // of the TEMP_SALID rows.
    std::map<std::string, int> perDate_;
    std::map<std::string, SavedBill> saved_;
    std::vector<HistoryRow> history_;
    std::string overdue_, approved_, project_, vouchered_, settled_, zeroPatch_, posBill_, followUp_;
};

}  // namespace

// Leaves the transaction to the caller: nothing is committed here, and an exception from any step
// passes through. The working object lives only for this call.
void loadDemoDocuments(db::Connection& c, const Catalog& cat, const std::string& userid, const std::string& storeid,
                       const std::string& stockid) {
    Documents(c, cat, userid, storeid, stockid).load();
}

}  // namespace morvel::demo
