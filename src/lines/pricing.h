#pragma once
// The bill's pricing rules and, for each, where a line's price comes from: the product and sale-pack
// columns it reads and the step that prices the line at fill and at resolve time. One table holds
// it all, so a rule is read in one row instead of in every step that prices. Internal to this folder.
#include <cstdint>

#include "lines/codes.h"

namespace morvel {
class Editor;
namespace db {
class Query;
}
}  // namespace morvel

namespace morvel::lines::detail {

/// The bill's rule: `PRICE_FLAG` read as an integer, empty or not a number counting as 0.
PricingRule billPricingRule(Editor& e);

/// What the fill-time rule does once the line has its product.
enum class FillTimePrice {
    Nothing,                      // the resolve-time rule prices the line
    ProductDiscount,              // `U_DIS` := the product's discount, the price stays
    ProductColumn,                // the product's discount, and `B_PRICE` := the rule's product column
    ProductColumnAndBillDiscount, // as ProductColumn, with the bill discount replacing the product's
    HistoryOfProduct,             // the product's discount, then the customer's last price and
                                  // discount for the product; no history: `B_PRICE` := `U_PRICE`
    HistoryPriceOfTypedCode,      // the product's discount, then the customer's last price for the
                                  // code as typed; no history: `B_PRICE` := `U_PRICE`
};

/// What the resolve-time rule does after the fill and the stop list.
enum class ResolveTimePrice {
    Nothing,
    BillDiscountGate,  // the bill discount, unless the product or today's promotion rules it out
    CustomerHistory,   // the customer's last price, discount and list price for the product
    ClassDiscount,     // `U_DIS` := the customer's discount for the product's class
    FixedProfit,       // `B_PRICE` := the standard cost times the customer's class percent
    LastCost,          // `B_PRICE` := the product's last purchase cost, when it has one
};

/// A rule's prices within one product code scheme.
struct SchemePrices {
    /// The product column the fill starts `U_PRICE` from; nullptr keeps the line's `U_PRICE`.
    const char* startingUnitPrice;
    FillTimePrice fill;
    /// The product column of FillTimePrice::ProductColumn and ProductColumnAndBillDiscount.
    const char* fillColumn;
};

/// The `PROD_SALE` column a scanned sale barcode is priced from.
struct SalePackPrice {
    const char* column;    // nullptr: the price stays
    bool timesSaleQuantity; // the column times the line's `V_QTY`
};

/// Everything a pricing rule decides about the price of a line.
struct RulePrices {
    PricingRule rule;
    SchemePrices packBarcodes;  // code scheme ProductCodeScheme::PackBarcodes
    SchemePrices saleBarcodes;  // code scheme ProductCodeScheme::SaleBarcodes
    /// Sale-barcode scheme, a code found in `PRODUCT`: the product column `B_PRICE` takes;
    /// nullptr: the price stays.
    const char* productHitColumn;
    /// Sale-barcode scheme, a code found in `PROD_SALE`.
    SalePackPrice salePack;
    ResolveTimePrice resolve;

    /// The prices of this rule within `scheme` (NoLookup fills nothing: none of them).
    const SchemePrices& in(ProductCodeScheme scheme) const {
        return scheme == ProductCodeScheme::SaleBarcodes ? saleBarcodes : packBarcodes;
    }
};

/// The row of `rule`; Unknown has a row in which nothing prices the line.
const RulePrices& rulePrices(PricingRule rule);

// The price steps of one code resolution, in the order they run (each reads its rule's row).

/// The fill-time price rule, run by the product fill of `scheme` on the product row `product`.
void fillTimePrice(Editor& e, const db::Query& product, ProductCodeScheme scheme);
/// The resolve-time price rule, after the fill and the stop list.
void resolveTimePrice(Editor& e);
/// The quotation step: the customer's own quotation, else its class's.
void quotationStep(Editor& e);
/// The promotion step: the general promotion, then the customer's own, else its class's.
void promotionStep(Editor& e);

}  // namespace morvel::lines::detail
