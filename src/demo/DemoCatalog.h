#pragma once
// The demo catalogue and customer list, shared by the demo master data and the demo documents.
#include <cstdint>
#include <string>
#include <vector>

#include "entry/WorkFolder.h"
#include "entry/domain.h"
#include "lines/Lines.h"
#include "platform/db/Database.h"

namespace morvel::demo {

/// A fixed-seed generator: the demo data is the same on every run and every machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed) {}
    uint32_t next() {
        s_ = s_ * 1103515245u + 12345u;
        return (s_ >> 16) & 0x7fff;
    }
    /// A whole number in [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }

private:
    uint32_t s_;
};

struct Product {
    std::string id, id2, barcode, name, scale, unit;
    std::string pack1, pack1Barcode, pack2, pack2Barcode, inPack;
    double pack1Qty = 1, pack2Qty = 1;
    std::string classId, className, itemId, itemName, providerId, category, flag, taxKind, stockQty;
    double price = 0;  // store price PSALE_PRICE
    double salePrice = 0, nPrice = 0, pPrice = 0, pPrice2 = 0, crPrice = 0, vipPrice = 0;
    double stdCost = 0, avgCost = 0, ltCost = 0, heaTax = 0, freeTax = 0;
    bool hasUDis = true;
    double uDis = 100;
    std::string memDiscount;
    double nowQty = 0, safeQty = 0;

    /// Whether stock is kept for the product (`STOCK_QTY`).
    bool keepsStock() const { return isYes(stockQty); }
    /// Stocked goods for sale (not a gift or a fee): what the demo's documents buy and sell.
    bool isStockedGoods() const { return flag == "商品" && keepsStock(); }
};

/// A sale barcode of a product (PROD_SALE).
struct SaleBarcode {
    std::string prodId, barcode, name, unit;
    int packQty = 1;
    double price = 0, pPrice = 0, pPrice2 = 0, stdCost = 0, vipPrice = 0;
};

struct Customer {
    std::string id, name, classId, priceFlag, taxKind, state, salesId, pdDepid, cardId, idac, accSalin;
    std::string businessNum, tel, address;
    double uDis = 100;
    bool hasUDis = true;
    int closeDay = 31, limitDay = 0, proUse = 0, cqUse = 0;

    /// The customer's pricing rule (`PRICE_FLAG`).
    PricingRule pricingRule() const { return codeOf(pricingRules, priceFlag, PricingRule::Unknown); }
};

struct Catalog {
    std::vector<Product> products;
    std::vector<SaleBarcode> saleBarcodes;
    std::vector<Customer> customers;
    const Product& product(const std::string& id) const;
    const Customer& customer(const std::string& id) const;
};

/// Builds the catalogue (products, sale barcodes, customers); no database access.
Catalog buildCatalog();

/// Line keys as the editor makes them, "yymmdd-hhnnss zzz", a little later at every call.
class KeyClock {
public:
    std::string next(const std::string& date);
    /// Moves on one key without making it (the editor makes it from the time); its count.
    int tick() { return ++tick_; }
    /// Moves on `n` keys.
    void skip(int n) { tick_ += n; }
    /// The count of keys made so far.
    int peek() const { return tick_; }

private:
    int tick_ = 0;
};

/// Text for a column, or NULL when empty.
Value textOrNull(const std::string& s);
Value textOrNull(const char* s);
/// n with at least `width` digits, zero-filled.
std::string digits(int n, int width);
/// "yyyy/mm/dd" to "yymmdd".
std::string shortDate(const std::string& date);

/// Forced (synchronous) writes of the database on or off; a setting of the file, changed by attaching.
void setForcedWrites(const db::ConnectionConfig& config, bool on);

/// Inserts one row; table and column names are fixed by the caller, every value is bound.
void insertRow(db::Connection& c, const char* table, const db::Params& values);

/// A price rounded to a whole number the way the editor rounds one.
inline double whole(double v) { return static_cast<double>(lines::roundInt(v)); }

/// Master data: units, warehouses, employees, departments, accounts, drivers, providers, projects,
/// products, sale barcodes, stock, customers and their stop lists and class discounts.
void loadDemoMasters(db::Connection& c, const Catalog& cat, const std::string& userid, const std::string& stockid);

/// Price sources: quotations, general, customer and pick-any promotions, and invoice ranges.
void loadDemoPriceSources(db::Connection& c, const Catalog& cat, KeyClock& keys);

/// Source documents (orders, picking and web orders, lend bills, count orders), point-of-sale
/// staging rows, sales returns, purchases, project items and consignments, and closings.
void loadDemoSources(db::Connection& c, const Catalog& cat, KeyClock& keys, const std::string& storeid);

/// Bills saved by an editor on the folder `dir` (whose master data `c` has committed), with their
/// follow-ups, vouchers and receipts, the trade history, and through the two loaders above the price
/// sources (loaded before the bills, which they price) and the other documents.
void loadDemoDocuments(db::Connection& c, const Catalog& cat, const std::string& dir, const InitOptions& o);

}  // namespace morvel::demo
