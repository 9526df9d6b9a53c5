/*
 * Loads the competing sources a sale price can come from, and then the invoice number ranges.
 * Quotations, general promotions, customer promotions and pick-any promotions follow one pattern:
 * a master row with the dates, then sub rows for products chosen by a fixed stride through the
 * catalog. Prices are the catalog price times a factor, so they follow the catalog when it
 * changes. One KeyClock is passed through the quotations and customer promotions to supply
 * KEYINTIME, which makes their order part of the result. Dates are zero-padded year/month/day
 * text, so they also sort correctly as strings.
 */
#include <cmath>

#include "demo/DemoCatalog.h"

namespace morvel::demo {
namespace {

// Writes one quotation with count lines. The callers give either a customer or a customer class
// and pass nullptr for the other; frDate serves as bill date, start date, change date and the date
// handed to the KeyClock.
void quotation(db::Connection& c, const Catalog& cat, KeyClock& keys, const std::string& id, const char* cust,
               const char* cls, const char* frDate, int count, double factor) {
    // The name is looked up only when there is a customer, so a class quotation never reaches the
    // catalog lookup with a null pointer.
    insertRow(c, "RORDER_MASTER",
              {{"MASTERBILLID", id},
               {"BILL_DATE", frDate},
               {"FR_DATE", frDate},
               {"CUST_ID", textOrNull(cust)},
               {"CUST_NAME", cust ? Value(cat.customer(cust).name) : Value()},
               {"CUST_CLASSID", textOrNull(cls)},
               {"REMARK", "報價"},
               {"CHG_DATE", frDate},
               {"CHG_USER", "E001"}});
    for (int i = 0; i < count; ++i) {
        // Takes every seventh product from index 3: 3, 10, 17 and so on. Ten lines end at index
        // 66, so the catalog needs at least 67 products; the index is not checked.
        const Product& p = cat.products[static_cast<size_t>(i * 7 + 3)];
        insertRow(c, "RORDER_SUB",
                  {{"MASTERBILLID", id},
                   {"KEYINTIME", keys.next(frDate)},
                   {"PROD_ID", p.id},
                   {"PROD_NAME", p.name},
                   {"TEMPPRODID", p.id},
                   {"V_UNIT", p.unit},
                   {"B_PRICE", whole(p.price * factor)},
                   {"U_DIS", i % 3 == 0 ? 95.0 : 100.0},
                   {"SALE_PRICE", p.salePrice},
                   {"V_GIVE_QTY", i % 4 == 0 ? 1.0 : 0.0}});
    }
}

// Each quotation starts at the same product and the shortest has five lines, so the first five
// products chosen (indexes 3 to 31) are quoted in all of them, at different factors.
void quotations(db::Connection& c, const Catalog& cat, KeyClock& keys) {
    // For the same products an early quotation and a later one (the later FR_DATE wins once due).
    quotation(c, cat, keys, "Q200801150001", "C001", nullptr, "2008/01/15", 8, 0.9);
    // The count must stay at 8 like the quotation before it, so that both cover the same products.
    // A price of 100 is quoted at factor 0.9 there and 0.88 here, that is 90 and then 88.
    quotation(c, cat, keys, "Q200803010001", "C001", nullptr, "2008/03/01", 8, 0.88);
    quotation(c, cat, keys, "Q200801160001", "C005", nullptr, "2008/01/16", 6, 0.92);
    quotation(c, cat, keys, "Q200801170001", "C012", nullptr, "2008/01/17", 5, 0.93);
    // With no customer given, the class "W" alone says whom the quotation is for.
    quotation(c, cat, keys, "Q200801200001", nullptr, "W", "2008/01/20", 10, 0.87);  // every wholesaler
}

void promotions(db::Connection& c, const Catalog& cat, KeyClock& keys) {
    // General price promotions: February only, an open-ended one with the second discount off,
    // and a shop-counter one (BILL_TYPE 1) the editor does not use.
    struct Ps {
        // sec and flag are copied unchanged into SEC_DIS and PSALE_FLAG; first and count choose
        // the products.
        const char *id, *type, *ini, *end, *sec;
        int first, count;
        const char* flag;
    };
    // With a stride of 3 the four rows cover indexes 10 to 31, 40 to 55, 60 to 69 and 80 to 86, so
    // no product is in two of them. Indexes 10 and 31 are also quoted for C001, which gives that
    // customer two price sources for one product.
    const Ps ps[] = {{"PS20080201", "0", "2008/02/01", "2008/02/29", "Y", 10, 8, "0"},
                     {"PS20080101", "0", "2008/01/01", "2099/12/31", "N", 40, 6, "0"},
                     {"PS20080102", "1", "2008/01/01", "2099/12/31", "Y", 60, 4, "0"},
                     {"PS20080103", "0", "2008/01/01", "2099/12/31", "Y", 80, 3, "1"}};
    for (const Ps& s : ps) {
        insertRow(c, "PSALE_MASTER",
                  {{"MASTERBILLID", s.id},
                   {"BILL_DATE", s.ini},
                   {"BILL_TYPE", s.type},
                   {"INI_DATE", s.ini},
                   {"INI_TIME", "00:00:00"},
                   {"END_DATE", s.end},
                   {"END_TIME", "23:59:59"},
                   {"SEC_DIS", s.sec},
                   {"REMARK", "促銷"},
                   {"CHG_DATE", s.ini},
                   {"CHG_USER", "E005"}});
        for (int i = 0; i < s.count; ++i) {
            const Product& p = cat.products[static_cast<size_t>(s.first + i * 3)];
            // The dates and SEC_DIS repeat the master's values on each line, so both have to be
            // changed together. A price of 50 becomes 40, and the new cost is 95 percent of the
            // standard cost.
            insertRow(c, "PSALE_SUB",
                      {{"MASTERBILLID", s.id},
                       {"PROD_ID", p.id},
                       {"PROD_BARCODE", p.barcode},
                       {"PROD_NAME", p.name},
                       {"PROVIDER_ID", p.providerId},
                       {"TEMPPRODID", p.id},
                       {"PSALE_PRICE", whole(p.price * 0.8)},
                       {"PSALE_FLAG", s.flag},
                       {"NEW_COST", whole(p.stdCost * 0.95)},
                       {"G_PROD_ID", Value()},
                       {"G_QTY", 0.0},
                       {"POINT_YN", "N"},
                       {"SEC_DIS", s.sec},
                       {"INI_DATE", s.ini},
                       {"END_DATE", s.end}});
        }
    }

    // Customer promotions: a price one, a buy-ten-get-one, a class promotion for shops, and a
    // class promotion not released for classes (CLASS_PRO N).
    struct Sp {
        // Exactly one of cust and cls is set in each row below; the other is nullptr and goes
        // through textOrNull.
        const char *id, *cust, *cls, *classPro, *ini, *end;
        int first;
        const char* flag;
    };
    // With a stride of 4 no product falls into two of these promotions. Index 17 is in the first
    // one and also in both quotations for C001, so three sources compete for it.
    const Sp sp[] = {{"SP20080201", "C001", nullptr, "N", "2008/02/01", "2008/03/31", 5, "0"},
                     {"SP20080101", "C002", nullptr, "N", "2008/01/01", "2099/12/31", 20, "1"},
                     {"SP20080102", nullptr, "R", "Y", "2008/01/01", "2099/12/31", 30, "0"},
                     {"SP20080103", nullptr, "C", "N", "2008/01/01", "2099/12/31", 50, "0"}};
    for (const Sp& s : sp) {
        insertRow(c, "SALPROMOTION_MASTER",
                  {{"MASTERBILLID", s.id},
                   {"BILL_DATE", s.ini},
                   {"CUST_ID", textOrNull(s.cust)},
                   {"CUST_CLASSID", textOrNull(s.cls)},
                   {"CLASS_PRO", s.classPro},
                   {"INI_DATE", s.ini},
                   {"END_DATE", s.end},
                   {"REMARK", "客戶促銷"},
                   {"CHG_DATE", s.ini},
                   {"CHG_USER", "E005"}});
        for (int i = 0; i < 5; ++i) {
            const Product& p = cat.products[static_cast<size_t>(s.first + i * 4)];
            // Only flag "1" fills the quantities: buy N_QTY 10, get G_QTY 1. The gift product is
            // the bought product itself, and both prices are written whatever the flag says.
            insertRow(c, "SALPROMOTION_SUB",
                      {{"MASTERBILLID", s.id},
                       {"KEYINTIME", keys.next(s.ini)},
                       {"TEMPPRODID", p.id},
                       {"PROD_ID", p.id},
                       {"PROD_NAME", p.name},
                       {"SP_COST", whole(p.price * 0.82)},
                       {"PSALE_FLAG", s.flag},
                       {"PSALE_PRICE", whole(p.price * 0.85)},
                       {"G_PROD_ID", p.id},
                       {"G_QTY", s.flag[0] == '1' ? 1.0 : 0.0},
                       {"N_QTY", s.flag[0] == '1' ? 10.0 : 0.0}});
        }
    }

    // Pick-any promotions: any three of a group for one price.
    struct Pt {
        const char *id, *ini, *end;
        double qty, price;
        int first;
    };
    // The last two numbers are easy to confuse: the group price, then the first catalog index. The
    // second row means any 2 for 55 from indexes 120 to 124, the highest used here, so the catalog
    // needs at least 125 products.
    const Pt pt[] = {{"PT20080101", "2008/01/01", "2099/12/31", 3, 100, 100},
                     {"PT20080201", "2008/02/01", "2008/02/29", 2, 55, 120}};
    for (const Pt& s : pt) {
        insertRow(c, "PTSALE_MASTER",
                  {{"MASTERBILLID", s.id},
                   {"BILL_DATE", s.ini},
                   {"PRO_ID", s.id},
                   {"INI_DATE", s.ini},
                   {"INI_TIME", "00:00:00"},
                   {"END_DATE", s.end},
                   {"END_TIME", "23:59:59"},
                   {"PTSALE_CLASS", "1"},
                   {"PTSALE_QTY", s.qty},
                   {"PTSALE_PRICE", s.price},
                   {"PTSALE_DIS", 0.0},
                   {"SEC_DIS", "N"},
                   {"POINT_YN", "N"},
                   {"REMARK", "任選優惠"},
                   {"CHG_DATE", s.ini},
                   {"CHG_USER", "E005"}});
        for (int i = 0; i < 5; ++i) {
            const Product& p = cat.products[static_cast<size_t>(s.first + i)];
            // The lines only list the members of the group; quantity and price stand on the
            // master, because they apply to the group as a whole.
            insertRow(c, "PTSALE_SUB",
                      {{"MASTERBILLID", s.id},
                       {"PROD_ID", p.id},
                       {"PROD_BARCODE", p.barcode},
                       {"PROD_NAME", p.name},
                       {"PROVIDER_ID", p.providerId},
                       {"TEMPPRODID", p.id}});
        }
    }
}

void invoices(db::Connection& c) {
    // Back-office ranges ("ZZZZ") for two billing periods and the years after, and a
    // shop-counter machine's range, which the editor never draws from.
    struct Range {
        const char *word, *next, *state, *ini, *end, *mch;
    };
    // The three "ZZZZ" ranges follow each other without gap or overlap, so a date from 2008/01/01
    // on falls into exactly one of them. "XA" overlaps them all and is told apart by MCH_NO.
    const Range ranges[] = {{"AB", "12345679", "B", "2008/01/01", "2008/02/29", "ZZZZ"},
                            {"AC", "22000000", "B", "2008/03/01", "2008/04/30", "ZZZZ"},
                            {"AZ", "30000000", "B", "2008/05/01", "2099/12/31", "ZZZZ"},
                            {"XA", "50000000", "B", "2008/01/01", "2099/12/31", "0001"}};
    for (const Range& r : ranges)
        insertRow(c, "EINVOICE_WORD",
                  {{"EWORD", r.word},
                   {"CURR_NUMER", r.next},
                   {"STATE", r.state},
                   {"INI_DATE", r.ini},
                   {"END_DATE", r.end},
                   {"MCH_NO", r.mch}});
}

}  // namespace

// Quotations come before promotions because both draw from the same KeyClock; the invoice ranges
// use neither the clock nor the catalog.
void loadDemoPriceSources(db::Connection& c, const Catalog& cat, KeyClock& keys) {
    quotations(c, cat, keys);
    promotions(c, cat, keys);
    invoices(c);
}

}  // namespace morvel::demo
