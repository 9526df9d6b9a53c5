/*
 * Writes the documents that demo bills can be made from: orders, web orders, loans, till
 * transactions, returns, goods received, project stock and day closings. loadDemoSources builds a
 * short-lived Sources object and calls load, which runs five steps in a fixed order. Names and
 * prices come from the catalog, not from rows already in the database. The steps share the
 * connection and the key clock, which supplies KEYINTIME for the document lines that carry one;
 * only the till step draws random products and quantities. Headers go in before lines where the
 * header needs no total, and after them where it does.
 */
#include <cmath>

#include "demo/DemoCatalog.h"

namespace morvel::demo {
namespace {

// Borrows the connection, catalog and key clock by reference, so all three must outlive the
// object. Only the store id is held by value.
class Sources {
public:
    Sources(db::Connection& c, const Catalog& cat, KeyClock& keys, std::string storeid)
        : c_(c), cat_(cat), keys_(keys), storeid_(std::move(storeid)) {
        // Keeps pointers into cat.products instead of copies. Adding or removing products while
        // this object lives could leave them dangling.
        for (const Product& p : cat.products)
            if (p.isStockedGoods()) goods_.push_back(&p);
    }

    // The order of the steps fixes the order in which keys are requested from keys_, so swapping
    // steps can change the KEYINTIME values. The random picks are not affected, because only
    // pointOfSale draws from rng_.
    void load() {
        sources();
        pointOfSale();
        returnsAndPurchases();
        projects();
        closings();
    }

private:
    // The upper bound passed is the last index, which requires goods_ to hold at least one
    // product; an empty list would pass -1. The size is cast to int first so that the subtraction
    // is signed.
    const Product* pick() { return goods_[static_cast<size_t>(rng_.between(0, static_cast<int>(goods_.size()) - 1))]; }

    // Writes one header and its lines for any of the order-like table pairs. Each line tuple holds
    // product, ordered quantity, delivered quantity and gift quantity, in that order; the three
    // numbers have the same type, so a mix-up compiles silently.
    void sourceDocument(const char* master, const char* sub, const std::string& id, const db::Params& head,
                        const std::vector<std::tuple<const Product*, double, double, double>>& lines, bool orderSub) {
        // The document number is put in front here, so callers leave MASTERBILLID out of head and
        // cannot give header and lines different numbers.
        db::Params h{{"MASTERBILLID", id}};
        h.insert(h.end(), head.begin(), head.end());
        insertRow(c_, master, h);
        for (const auto& [p, qty, out, give] : lines) {
            // The key is requested for 2008/02/01 whatever the bill date, even for an order of
            // 2008/02/09. QTY and V_QTY are equal because the line is in the product's own unit.
            db::Params l{{"MASTERBILLID", id},  {"KEYINTIME", keys_.next("2008/02/01")},
                         {"PROD_ID", p->id},    {"PROD_NAME", p->name},
                         {"TEMPPRODID", p->id}, {"QTY", qty},
                         {"V_QTY", qty},        {"V_UNIT", p->unit},
                         {"B_PRICE", p->price}, {"U_DIS", 100.0},
                         {"V_GIVE_QTY", give},  {"STOCK_ID", Value()}};
            // Without orderSub the delivered quantity is dropped, and the gift quantity survives
            // only in V_GIVE_QTY. The flag must match the columns of the table named in sub.
            if (orderSub) {
                l.push_back({"OUT_QTY", out});
                l.push_back({"GIVE_QTY", give});
            }
            insertRow(c_, sub, l);
        }
    }

    // Each document is spelled out by hand so that it shows one particular case; the products are
    // named by id and not picked at random.
    void sources() {
        // Returns the address of the catalog's own product, so the line tuples hold no copies.
        auto P = [&](const char* id) { return &cat_.product(id); };
        // The day is cut out of the number: in "O200802050001" the two characters from position 7
        // are "05", giving 2008/02/05. The number must be one letter followed by the date as
        // yyyymmdd, and the month is fixed to February. An empty flag goes through textOrNull.
        auto order = [&](const std::string& id, const char* cust, const char* flag, const char* dept,
                         const char* remark,
                         const std::vector<std::tuple<const Product*, double, double, double>>& lines) {
            sourceDocument("ORDER_MASTER", "ORDER_SUB", id,
                           {{"BILL_DATE", "2008/02/" + id.substr(7, 2)},
                            {"CUST_ID", cust},
                            {"CUST_NAME", cat_.customer(cust).name},
                            {"SALES_ID", cat_.customer(cust).salesId},
                            {"DISABLE_FLAG", textOrNull(flag)},
                            {"PD_DEPID", dept},
                            {"REMARK", remark}},
                           lines, true);
        };
        // Open orders: two open lines and a delivered one; a gift-only line; one of the other
        // department; a disabled order and one without a flag (neither is offered).
        order("O200802010001", "C011", "False", "D01", "週五前送達",
              {{P("F0001"), 20, 0, 0}, {P("D0003"), 12, 12, 0}, {P("H0005"), 6, 2, 1}});
        // F0030 has 10 ordered and 4 delivered, so 6 remain. X0002 has quantity 0 and 3 as a gift,
        // so a reader that looks only at QTY would miss it.
        order("O200802050001", "C001", "False", "D01", "贈品另送", {{P("F0030"), 10, 4, 0}, {P("X0002"), 0, 0, 3}});
        order("O200802060001", "C006", "False", "D02", "台中門市補貨",
              {{P("D0010"), 48, 0, 2}, {P("A0003"), 24, 0, 0}});
        order("O200802070001", "C013", "True", "D01", "客戶取消", {{P("S0001"), 100, 0, 0}});
        order("O200802080001", "C015", "", "D01", "未確認", {{P("S0005"), 50, 0, 0}});
        // This order is still enabled, but its only line has 5 ordered and 5 delivered, leaving
        // nothing open. It covers the case where the header alone does not tell that an order is
        // finished.
        order("O200802090001", "C002", "False", "D01", "已全部出貨", {{P("F0012"), 5, 5, 0}});

        // Here and in the documents below the bill date is typed by hand, so it has to be kept
        // equal to the date inside the number.
        sourceDocument("CHKORDER_MASTER", "CHKORDER_SUB", "K200802100001",
                       {{"BILL_DATE", "2008/02/10"},
                        {"CUST_ID", "C001"},
                        {"CUST_NAME", cat_.customer("C001").name},
                        {"PD_DEPID", "D01"},
                        {"NOTE", "揀貨完成"}},
                       {{P("F0005"), 12, 0, 0}, {P("H0010"), 4, 0, 0}}, true);
        // orderSub is false, so these lines carry no OUT_QTY or GIVE_QTY.
        sourceDocument("WEBORDER_MASTER", "WEBORDER_SUB", "W200802110001",
                       {{"BILL_DATE", "2008/02/11"},
                        {"CUST_ID", "C005"},
                        {"CUST_NAME", cat_.customer("C005").name},
                        {"NOTE", "網路訂單"}},
                       {{P("D0020"), 6, 0, 0}, {P("D0021"), 6, 0, 0}}, false);
        sourceDocument("LEND_MASTER", "LEND_SUB", "L200802120001",
                       {{"BILL_DATE", "2008/02/12"},
                        {"CUST_ID", "C002"},
                        {"CUST_NAME", cat_.customer("C002").name},
                        {"NOTE", "活動借用"}},
                       {{P("E0001"), 2, 0, 0}}, false);
        // Only a header is written for the returned loan; it has the same customer as the loan of
        // the day before.
        insertRow(c_, "LENDBK_MASTER",
                  {{"MASTERBILLID", "B200802130001"},
                   {"BILL_DATE", "2008/02/13"},
                   {"CUST_ID", "C002"},
                   {"CUST_NAME", cat_.customer("C002").name},
                   {"NOTE", "借出歸還"}});
        // i is appended without padding, giving CP20080201 and 2008/02/01 for the first row. That
        // holds up to 9; a tenth row would give the malformed date 2008/02/010.
        for (int i = 1; i <= 3; ++i)
            insertRow(c_, "CPETITION_MASTER",
                      {{"MASTERBILLID", "CP2008020" + std::to_string(i)},
                       {"BILL_DATE", "2008/02/0" + std::to_string(i)},
                       {"EMPLOYEE_ID", "E003"},
                       {"EMPLOYEE_NAME", "陳美玲"},
                       {"STORE_ID", storeid_},
                       {"TRAN_CODE", "N"},
                       {"CLOSED", "N"},
                       {"CHG_DATE", "2008/02/0" + std::to_string(i)},
                       {"CHG_USER", "E003"},
                       {"DEP_NO", "300"},
                       {"TFREE_AMT", 0.0},
                       {"SEND_YN", "N"}});
    }

    // For each transaction the lines are written first while their amounts are added up, then the
    // header with the total. Every line takes its random draws in sequence, so inserting a
    // transaction or changing a line count shifts the products of all later ones.
    void pointOfSale() {
        // An empty member marks a walk-in sale, and lines is the number of POS_SUBS rows to
        // generate. Date and number together link those rows to their header.
        struct Tx {
            const char *date, *no, *member;
            int lines;
        };
        // Two members, two walk-in sales (the operator chooses the customer), and the transaction
        // already turned into a bill, which the chooser leaves out.
        const Tx txs[] = {{"2008/02/25", "000101", "C005", 3},
                          {"2008/02/25", "000102", "", 2},
                          {"2008/02/26", "000103", "C012", 4},
                          {"2008/02/26", "000104", "", 1},
                          {"2008/02/14", "000088", "C000", 2}};
        for (const Tx& t : txs) {
            double total = 0;
            for (int i = 0; i < t.lines; ++i) {
                const Product* p = pick();
                const double qty = rng_.between(1, 4);
                // Odd indexes are the second and fourth lines, so a transaction of three lines has
                // one discounted line and the single-line one has none.
                const bool discounted = i % 2 == 1;  // "*": sold below list, the amount decides the price
                // At price 50 and quantity 2 a discounted line has AMT 90 and PER_AMT 10. The two
                // always add up to the list amount, since PER_AMT is taken as the difference after
                // whole() has been applied.
                const double amt = discounted ? whole(p->price * qty * 0.9) : p->price * qty;
                total += amt;
                // U_PRICE stays at the list price even on a discounted line; only AMT, PER,
                // PER_AMT and V_CODE show the reduction. ORD_NO counts from 1 while i counts from
                // 0.
                insertRow(c_, "POS_SUBS",
                          {{"SAL_DATE", t.date},
                           {"SAL_NO", t.no},
                           {"ORD_NO", digits(i + 1, 2)},
                           {"PROD_ID", p->id},
                           {"CO_NAME", "一號機"},
                           {"SAL_QTY", qty},
                           {"U_PRICE", p->price},
                           {"PER", discounted ? "90" : ""},
                           {"PER_AMT", discounted ? p->price * qty - amt : 0.0},
                           {"SAL_CODE", "1"},
                           {"V_CODE", discounted ? "*" : ""},
                           {"AMT", amt},
                           {"TASTE", Value()},
                           {"TEMP_NO", Value()},
                           {"BAR_CODE", p->barcode},
                           {"PROD_ID2", p->id2},
                           {"PROD_NAME", p->name},
                           {"PROD_SCALE", p->scale},
                           {"UNITNAME", p->unit},
                           {"STOCK_QTY", p->stockQty},
                           {"V_BAR_CODE", p->barcode},
                           {"ORG_QTY", qty},
                           {"ORG_PRICE", p->price},
                           {"TTT_SHARE", 0.0},
                           {"PSALE_PRICE", p->price},
                           {"HEA_TAX", p->heaTax},
                           {"HEA_AMT", p->heaTax * qty}});
            }
            // The total goes unchanged into the sales, cash and received columns, with credit and
            // change at zero, so each sale is paid exactly in cash. A walk-in's MEMBER_ID is
            // written as an empty string and does not pass through textOrNull.
            insertRow(c_, "POS_MASTERS", {{"SAL_DATE", t.date},    {"SAL_NO", t.no},   {"MCH_NO", "0001"},
                                          {"CO_NO", "S01"},        {"CO_CODE", "1"},   {"SAL_TIME", "10:15:00"},
                                          {"MEMBER_ID", t.member}, {"HU_PER", "1"},    {"CLASS_NO", "1"},
                                          {"SALES_ID", "E003"},    {"SAL_AMT", total}, {"DISCOUNT", 0.0},
                                          {"DIS_TTT", 0.0},        {"REL_SAL", total}, {"CASH", total},
                                          {"CREDIT", 0.0},         {"DISROL", 0.0},    {"GIVE", 0.0},
                                          {"PDCSHET", 0.0},        {"REL_RCV", total}, {"CHANGE", 0.0},
                                          {"STORE_ID", storeid_},  {"STOCK_ID", "02"}, {"FLAG", "1"},
                                          {"CHG_DATE", t.date},    {"N_RECAMT", 0.0}});
        }
    }

    // The sales returns are listed by hand, while the purchase rows are derived from each
    // product's position in the catalog.
    void returnsAndPurchases() {
        // Sales returns: a customer who returns a lot of one product, and the school project.
        struct Ret {
            // The date is used for the keys, the lines and the header, and must agree with the
            // date inside id. The lines pair a product id with a quantity in the product's own
            // unit.
            const char *id, *cust, *proj, *date;
            std::vector<std::pair<const char*, double>> lines;
        };
        const Ret rets[] = {{"SB200802020001", "C001", nullptr, "2008/02/02", {{"F0001", 3}, {"D0003", 1}}},
                            {"SB200802160001", "C004", "PJ001", "2008/02/16", {{"F0027", 5}}}};
        for (const Ret& r : rets) {
            double total = 0;
            for (const auto& [prod, qty] : r.lines) {
                const Product& p = cat_.product(prod);
                total += p.price * qty;
                // Lines go in before their header because the header needs the finished total.
                insertRow(c_, "SALBK_SUB",
                          {{"MASTERBILLID", r.id},
                           {"KEYINTIME", keys_.next(r.date)},
                           {"BILL_DATE", r.date},
                           {"CUST_ID", r.cust},
                           {"PROD_ID", p.id},
                           {"PROD_NAME", p.name},
                           {"TEMPPRODID", p.id},
                           {"PROD_BARCODE", p.barcode},
                           {"FLAG", "銷退"},
                           {"QTY", qty},
                           {"V_QTY", qty},
                           {"V_UNIT", p.unit},
                           {"B_PRICE", p.price},
                           {"AMT", p.price * qty}});
            }
            // The factor 1.05 is applied once to the sum and not to each line: lines adding up to
            // 400 give 420. The header therefore differs from the sum of its AMT values.
            insertRow(c_, "SALBK_MASTER",
                      {{"MASTERBILLID", r.id},
                       {"BILL_DATE", r.date},
                       {"CUST_ID", r.cust},
                       {"CUST_NAME", cat_.customer(r.cust).name},
                       {"PROJ_ID", textOrNull(r.proj)},
                       {"TOTAL_MONEY", whole(total * 1.05)},
                       {"CHG_DATE", r.date}});
        }

        // Goods received for the first hundred products, and a few returned to the supplier.
        for (size_t i = 0; i < 100 && i < cat_.products.size(); ++i) {
            const Product& p = cat_.products[i];
            // A skipped product still uses up its index, so the document numbers below can have
            // gaps.
            if (!p.keepsStock()) continue;
            // Indexes 0, 12, 24 and so on up to 96 become returns to the supplier, at most nine in
            // all. They are all even, so the date rule below puts them in January.
            const bool back = i % 12 == 0;
            // Even indexes fall in January and odd ones in February, on days 3 to 22: index 13
            // gives 2008/02/16.
            const std::string date =
                "2008/0" + std::to_string(1 + static_cast<int>(i % 2)) + "/" + digits(static_cast<int>(3 + i % 20), 2);
            // Received quantities cycle through 10, 20, 30, 40 and 50, so index 13 gets 40. A
            // return is a fixed 2.
            const double qty = back ? 2 : 10.0 * static_cast<double>(1 + i % 5);
            // Each product becomes a document of its own, kept unique by the index in its last
            // four digits, and only the line table is filled. Returned quantities and amounts stay
            // positive; the table and FLAG tell the direction.
            insertRow(
                c_, back ? "INSTORAGEBK_SUB" : "INSTORAGE_SUB",
                {{"MASTERBILLID", std::string(back ? "IB" : "IN") + shortDate(date) + digits(static_cast<int>(i), 4)},
                 {"KEYINTIME", keys_.next(date)},
                 {"BILL_DATE", date},
                 {"FLAG", back ? "進退" : "進貨"},
                 {"PROVIDER_ID", p.providerId},
                 {"PROD_ID", p.id},
                 {"PROD_NAME", p.name},
                 {"PROD_BARCODE", p.barcode},
                 {"TEMPPRODID", p.id},
                 {"V_QTY", qty},
                 {"B_PRICE", p.stdCost},
                 {"V_PRICE", p.stdCost},
                 {"AMT", p.stdCost * qty},
                 {"GIVE_QTY", 0.0},
                 {"STD_COST", p.stdCost},
                 {"SALE_PRICE", p.salePrice},
                 {"U_DIS", 100.0},
                 {"REMARK", Value()},
                 {"CHG_DATE", date}});
        }
    }

    // PJ001 gets two parallel documents, the consigned stock and the purchase list, and PJ003 gets
    // consigned stock only. The document numbers are repeated as literals in headers and lines and
    // must be changed together.
    void projects() {
        // The school's items: consigned goods, and what the project may receive at all.
        const std::pair<const char*, double> consigned[] = {
            {"F0027", 200}, {"D0041", 60}, {"P0011", 150}, {"F0030", 80}};
        insertRow(c_, "CIN_STOCK",
                  {{"MASTERBILLID", "CI200801100001"},
                   {"BILL_DATE", "2008/01/10"},
                   {"PROJ_ID", "PJ001"},
                   {"CUST_ID", "C004"},
                   {"CHG_DATE", "2008/01/10"}});
        insertRow(c_, "ADVBUY_MASTER",
                  {{"MASTERBILLID", "AB200801090001"},
                   {"BILL_DATE", "2008/01/09"},
                   {"PROJ_ID", "PJ001"},
                   {"CUST_ID", "C004"},
                   {"REMARK", "學期採購"},
                   {"CHG_DATE", "2008/01/09"}});
        // Each item goes into both documents with the same quantity, for example 60 of D0041, and
        // each row takes its own key for its document's date.
        for (const auto& [prod, qty] : consigned) {
            const Product& p = cat_.product(prod);
            insertRow(c_, "CIN_STOCKSUB",
                      {{"MASTERBILLID", "CI200801100001"},
                       {"KEYINTIME", keys_.next("2008/01/10")},
                       {"PROD_ID", p.id},
                       {"PROD_NAME", p.name},
                       {"QTY", qty},
                       {"V_PRICE", p.price}});
            insertRow(c_, "ADVBUY_SUB",
                      {{"MASTERBILLID", "AB200801090001"},
                       {"KEYINTIME", keys_.next("2008/01/09")},
                       {"PROJ_ID", "PJ001"},
                       {"PROD_ID", p.id},
                       {"PROD_NAME", p.name},
                       {"TEMPPRODID", p.id},
                       {"QTY", qty}});
        }
        // The school may also receive the inner pack of its drink by its pack barcode.
        const Product& drink = cat_.product("D0041");
        // PROD_ID still names the drink, and only TEMPPRODID holds the pack barcode. D0041 thus
        // has two rows in this list, and a lookup by PROD_ID alone finds both.
        insertRow(c_, "ADVBUY_SUB",
                  {{"MASTERBILLID", "AB200801090001"},
                   {"KEYINTIME", keys_.next("2008/01/09")},
                   {"PROJ_ID", "PJ001"},
                   {"PROD_ID", drink.id},
                   {"PROD_NAME", drink.name},
                   {"TEMPPRODID", drink.pack1Barcode},
                   {"QTY", 10.0}});
        insertRow(c_, "CIN_STOCK",
                  {{"MASTERBILLID", "CI200802010001"},
                   {"BILL_DATE", "2008/02/01"},
                   {"PROJ_ID", "PJ003"},
                   {"CUST_ID", "C002"},
                   {"CHG_DATE", "2008/02/01"}});
        // The product id is typed three times here; the literal and the two catalog lookups must
        // name the same product.
        insertRow(c_, "CIN_STOCKSUB",
                  {{"MASTERBILLID", "CI200802010001"},
                   {"KEYINTIME", keys_.next("2008/02/01")},
                   {"PROD_ID", "H0001"},
                   {"PROD_NAME", cat_.product("H0001").name},
                   {"QTY", 30.0},
                   {"V_PRICE", cat_.product("H0001").price}});
    }

    void closings() {
        // Day-end sales closing through 2008/01/15, cost closing through 2008/01/10, and the
        // backup tables of the period closed at the end of 2007.
        for (int d = 1; d <= 15; ++d)
            insertRow(c_, "X_DAYPOS_MASTER",
                      {{"SAL_DATE", "2008/01/" + digits(d, 2)},
                       {"MCH_NO", "0001"},
                       {"CHG_DATE", "2008/01/" + digits(d, 2)},
                       {"CHG_USER", "E005"}});
        // Stopping five days earlier leaves 11 to 15 January closed for sales but not for cost. A
        // purchase dated 2008/01/13, which index 10 would get, falls into that gap.
        for (int d = 1; d <= 10; ++d)
            insertRow(c_, "X_DAYACC_MASTER",
                      {{"SAL_DATE", "2008/01/" + digits(d, 2)},
                       {"CHG_DATE", "2008/01/" + digits(d, 2)},
                       {"CHG_USER", "E005"}});
    }

    db::Connection& c_;
    const Catalog& cat_;
    // Shared with the caller and not copied, so the keys drawn here advance the caller's clock.
    // Dates are not requested in ascending order: the project step goes back to January after
    // February dates.
    KeyClock& keys_;
    std::string storeid_;
    // Filled once in the constructor and not changed afterwards; the pointers are not owned.
    std::vector<const Product*> goods_;
    // Starts from a constant and not from the time, so runs over the same catalog are meant to
    // pick the same products.
    Rng rng_{26022008};
};

}  // namespace

// The temporary lives until load returns, which is long enough for its references. The document
// numbers are fixed, so a second call on the same database would insert the same numbers again.
void loadDemoSources(db::Connection& c, const Catalog& cat, KeyClock& keys, const std::string& storeid) {
    Sources(c, cat, keys, storeid).load();
}

}  // namespace morvel::demo
