#pragma once
// The stored codes of the bill, its products and the settings, one enum per code. Each table row
// gives a value, the text stored for it and the caption the window shows for it, so the rules
// compare enums, the window builds its radio groups and drop-downs from these rows, and a stored
// code is written out in this file alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

/// One stored code: its value, the text stored for it and its caption ("" for a code the window
/// never shows).
template <class E>
struct Code {
    E value;
    const char* stored;
    const char* caption;
};

/// The value stored as `stored`, or `otherwise` when the table has no such text.
template <class E, std::size_t N>
constexpr E codeOf(const std::array<Code<E>, N>& table, std::string_view stored, E otherwise) {
    for (const auto& row : table)
        if (stored == row.stored) return row.value;
    return otherwise;
}
/// The text stored for `value` ("" for a value the table does not list).
template <class E, std::size_t N>
constexpr const char* storedOf(const std::array<Code<E>, N>& table, E value) {
    for (const auto& row : table)
        if (row.value == value) return row.stored;
    return "";
}
/// The caption of `value` ("" for a value the table does not list).
template <class E, std::size_t N>
constexpr const char* captionOf(const std::array<Code<E>, N>& table, E value) {
    for (const auto& row : table)
        if (row.value == value) return row.caption;
    return "";
}

/// A code stored as a number from 0 to `last`, the enum's values being those numbers; any other
/// number reads as `otherwise`.
template <class E>
constexpr E numberedCodeOf(int64_t stored, int last, E otherwise) {
    return stored >= 0 && stored <= last ? static_cast<E>(stored) : otherwise;
}

// ---------------------------------------------------------------------------------------------
// Header codes.

/// The bill's tax kind, header `TAX_KIND` ("稅別").
enum class TaxKind { Added, Included, Exempt, ZeroRated, Unknown };
inline constexpr auto taxKinds = std::to_array<Code<TaxKind>>({
    {TaxKind::Added, "0", "外加"},      // the tax is added to the subtotal
    {TaxKind::Included, "1", "內含"},   // the prices include the tax
    {TaxKind::Exempt, "2", "免稅"},     // no tax
    {TaxKind::ZeroRated, "3", "零稅率"},  // taxed at a rate of nought
});
/// The kind stored as `stored`; any other text is Unknown, which leaves the totals as they are.
constexpr TaxKind taxKindOf(std::string_view stored) { return codeOf(taxKinds, stored, TaxKind::Unknown); }

/// The kind of document a bill is transferred from, header `TRNIN_FLAG` ("轉入單別").
enum class TransferKind { Order, Picking, Web, Lend };
inline constexpr auto transferKinds = std::to_array<Code<TransferKind>>({
    {TransferKind::Order, "0", "訂"},    // customer order
    {TransferKind::Picking, "1", "揀"},  // picking order
    {TransferKind::Web, "2", "網"},      // web order
    {TransferKind::Lend, "3", "借"},     // lend bill
});
/// The kind stored as `stored`; any other text reads as a customer order.
constexpr TransferKind transferKindOf(std::string_view stored) {
    return codeOf(transferKinds, stored, TransferKind::Order);
}

/// How the goods reach the customer, header `FR_FLAG` ("到貨方式"); the stored text is the caption.
enum class FreightKind { Delivered, Mailed, Collected, Unknown };
inline constexpr auto freightKinds = std::to_array<Code<FreightKind>>({
    {FreightKind::Delivered, "自送", "自送"},
    {FreightKind::Mailed, "郵寄", "郵寄"},  // the ship-to boxes are filled in
    {FreightKind::Collected, "自取", "自取"},
});
constexpr FreightKind freightKindOf(std::string_view stored) {
    return codeOf(freightKinds, stored, FreightKind::Unknown);
}

/// The bill's invoice class, header `INVOICE_CLASS`. The drop-down's entries are "digit,caption"
/// and the box stores the entry as chosen or typed, so a stored class is read by its first digit.
enum class InvoiceClass { None, Allowance, TwoPart, ThreePart, Electronic, Unknown };
inline constexpr auto invoiceClasses = std::to_array<Code<InvoiceClass>>({
    {InvoiceClass::None, "0", "不開"},
    {InvoiceClass::Allowance, "1", "折讓單"},
    {InvoiceClass::TwoPart, "2", "二聯式"},
    {InvoiceClass::ThreePart, "3", "三聯式"},
    {InvoiceClass::Electronic, "6", "電子式"},  // numbered from the electronic invoice ranges
});
/// The class of a stored entry, by its first character.
constexpr InvoiceClass invoiceClassOf(std::string_view stored) {
    return stored.empty() ? InvoiceClass::Unknown
                          : codeOf(invoiceClasses, stored.substr(0, 1), InvoiceClass::Unknown);
}
/// The drop-down entry of a class row: "6,電子式".
inline std::string invoiceClassEntry(const Code<InvoiceClass>& row) {
    return std::string(row.stored) + "," + row.caption;
}

/// The bill's pricing rule, header `PRICE_FLAG` ("價格取用"): where a new line's price comes from.
/// The stored text is the rule's digit.
enum class PricingRule {
    StorePrice = 0,        // the product's store price `PSALE_PRICE`
    CustomerHistory = 1,   // the customer's earlier price for the product (`STORY_SAL`)
    ClassDiscount = 2,     // the store price with the customer's discount for the product's class
    LastCost = 3,          // the last purchase cost `P_LTCOST`
    FixedProfit = 4,       // the standard cost marked up by the customer's class percent
    GeneralPriceA = 5,     // the product's `N_PRICE`
    BulkPriceB = 6,        // the product's `P_PRICE`
    SmallLotPriceC = 7,    // the product's `P_PRICE2`
    CreditPriceD = 8,      // the product's `CR_PRICE`
    DiscountGateOnly = 9,  // no caption of its own: only the bill-discount gate of the resolve-time rule
    Unknown = -1,          // any other number: no step prices the line
};
/// The rules the operator chooses from, in the radio group's order.
inline constexpr auto pricingRules = std::to_array<Code<PricingRule>>({
    {PricingRule::StorePrice, "0", "商品售價"},
    {PricingRule::CustomerHistory, "1", "歷史售價"},
    {PricingRule::ClassDiscount, "2", "參考折扣"},
    {PricingRule::LastCost, "3", "末次進價"},
    {PricingRule::FixedProfit, "4", "固定獲利"},
    {PricingRule::GeneralPriceA, "5", "一般價A"},
    {PricingRule::BulkPriceB, "6", "大批價B"},
    {PricingRule::SmallLotPriceC, "7", "小批價C"},
    {PricingRule::CreditPriceD, "8", "貸價D"},
});
/// The rule of a stored number: a number outside 0 to 9 is Unknown, which every pricing step passes
/// over.
constexpr PricingRule pricingRuleOf(int64_t stored) {
    return numberedCodeOf(stored, 9, PricingRule::Unknown);
}

// ---------------------------------------------------------------------------------------------
// Product and line codes.

/// A product's tax kind, `PRODUCT.TAX_KIND`, copied to its lines; the stored text is the caption.
enum class ProductTaxKind { Taxed, Exempt, Unknown };
inline constexpr auto productTaxKinds = std::to_array<Code<ProductTaxKind>>({
    {ProductTaxKind::Taxed, "應稅", "應稅"},
    {ProductTaxKind::Exempt, "免稅", "免稅"},
});
constexpr ProductTaxKind productTaxKindOf(std::string_view stored) {
    return codeOf(productTaxKinds, stored, ProductTaxKind::Unknown);
}

/// The kind of a promotion row (`PROD_PSALE`), by the first character of its `PSALE_FLAG`.
enum class PromotionKind {
    Price,             // the promotion's price
    PriceAndQuantity,  // its price, with a quantity to buy and a quantity given free
    None,              // anything else: the row changes nothing
};
inline constexpr auto promotionKinds = std::to_array<Code<PromotionKind>>({
    {PromotionKind::Price, "0", ""},
    {PromotionKind::PriceAndQuantity, "1", ""},
});
constexpr PromotionKind promotionKindOf(std::string_view stored) {
    return stored.empty() ? PromotionKind::None : codeOf(promotionKinds, stored.substr(0, 1), PromotionKind::None);
}

/// The state of an electronic invoice range, `EINVOICE_WORD.STATE`: held by a workstation that is
/// entering a bill with it, or free ('B', or null for a range never used).
enum class InvoiceRangeState { Free, Held };
inline constexpr auto invoiceRangeStates = std::to_array<Code<InvoiceRangeState>>({
    {InvoiceRangeState::Free, "B", ""},
    {InvoiceRangeState::Held, "E", ""},
});
constexpr InvoiceRangeState invoiceRangeStateOf(std::string_view stored) {
    return codeOf(invoiceRangeStates, stored, InvoiceRangeState::Free);
}

/// Whether a customer may be sold to, `CUSTOMER.STATE`: a stopped customer is refused.
enum class CustomerState { Active, Stopped };
inline constexpr auto customerStates = std::to_array<Code<CustomerState>>({
    {CustomerState::Active, "False", ""},
    {CustomerState::Stopped, "True", ""},
});
constexpr CustomerState customerStateOf(std::string_view stored) {
    return codeOf(customerStates, stored, CustomerState::Active);
}

/// A yes-or-no flag column (`AGREE`, `SEND_YN`, `UPLOAD`, `STOCK_QTY`, `MEM_DISCOUNT`, `SEC_DIS`,
/// `PRN_CODE_YN`, a picked row's tick, …).
enum class Flag { No, Yes };
inline constexpr auto flags = std::to_array<Code<Flag>>({
    {Flag::No, "N", "N"},
    {Flag::Yes, "Y", "Y"},
});
/// Yes only for a stored "Y".
constexpr bool isYes(std::string_view stored) { return stored == storedOf(flags, Flag::Yes); }
/// No only for a stored "N": a column that is on unless turned off.
constexpr bool isNo(std::string_view stored) { return stored == storedOf(flags, Flag::No); }
/// The stored text of a flag.
constexpr const char* storedFlag(bool yes) { return storedOf(flags, yes ? Flag::Yes : Flag::No); }

// ---------------------------------------------------------------------------------------------
// Setting codes, stored as numbers in Bill.ini and the work folder's settings.

/// The product code scheme, setting `PROD_CODE`: how a typed or scanned code finds its product.
enum class ProductCodeScheme {
    PackBarcodes = 0,  // `PRODUCT` by the product selection mode, then the inner and outer pack barcodes
    SaleBarcodes = 1,  // `PRODUCT` by any of its three codes, then the sale barcodes of `PROD_SALE`
    NoLookup = -1,     // any other number: the code is stored as typed, no product is looked up
};
/// The scheme of a stored `PROD_CODE`.
constexpr ProductCodeScheme productCodeSchemeOf(int stored) {
    if (stored == 0) return ProductCodeScheme::PackBarcodes;
    if (stored == 1) return ProductCodeScheme::SaleBarcodes;
    return ProductCodeScheme::NoLookup;
}

/// The product selection mode, Bill.ini `PID_CLASS` ("商品選擇"): which of a product's codes a typed
/// code matches in the pack-barcode scheme.
enum class SelectionMode {
    ProductCode = 0,  // `PROD_ID`
    SecondCode = 1,   // `PROD_ID2`
    Barcode = 2,      // `PROD_BARCODE`
    AnyCode = 3,      // any of the three
};
inline constexpr auto selectionModes = std::to_array<Code<SelectionMode>>({
    {SelectionMode::ProductCode, "0", "商品編號"},
    {SelectionMode::SecondCode, "1", "第二代碼"},
    {SelectionMode::Barcode, "2", "國際條碼"},
    {SelectionMode::AnyCode, "3", "不分碼"},
});
/// The mode of a stored number; only a hand-edited Bill.ini holds one outside 0 to 3, read as the
/// product code.
constexpr SelectionMode selectionModeOf(int stored) {
    return numberedCodeOf(stored, 3, SelectionMode::ProductCode);
}

/// What a line check does, settings `LOWER_QTY`, `LOWER_SQTY`, `LOWER_COST` and `SAL_ECOST_WARM`.
enum class CheckLevel {
    Off = 0,
    Warn = 1,
    WarnAndRefuse = 2,
    Unknown = -1,  // any other number: the check stays off, yet the cost check does not count it as 0
};
constexpr CheckLevel checkLevelOf(int stored) {
    return numberedCodeOf(stored, 2, CheckLevel::Unknown);
}
/// Whether a check at `level` shows its message.
constexpr bool warns(CheckLevel level) { return level == CheckLevel::Warn || level == CheckLevel::WarnAndRefuse; }

/// Which cost the cost checks hold the price against, setting `COST_KIND`.
enum class CostKind {
    Standard,  // any number but 1: the product's `STD_COST`
    Average,   // 1: its `AVG_COST`
};
constexpr CostKind costKindOf(int stored) { return stored == 1 ? CostKind::Average : CostKind::Standard; }

/// How a line's amounts are worked, setting `TOTAL_KINDS`.
enum class AmountRounding {
    Exact = 0,  // price × quantity as it comes
    Whole = 1,  // price × quantity rounded to whole money
    Off = -1,   // any other number: the amounts are not worked
};
constexpr AmountRounding amountRoundingOf(int stored) {
    return numberedCodeOf(stored, 1, AmountRounding::Off);
}

/// What approving a bill does, setting `SALCHKUD`.
enum class ApprovalMarking {
    MarkAndDate = 0,  // marks the bill approved and dates its accounts today; withdrawing only unmarks
    MarkOnly = 1,     // marks or unmarks the bill
    Off = -1,         // any other number: the approval does nothing
};
constexpr ApprovalMarking approvalMarkingOf(int stored) {
    return numberedCodeOf(stored, 1, ApprovalMarking::Off);
}

// ---------------------------------------------------------------------------------------------
// Search windows.

/// How a search window's text matches its column ("完全", "字首", "其中有"), by the mode box's index.
enum class MatchMode { Exact = 0, Prefix = 1, Contains = 2 };
inline constexpr auto matchModes = std::to_array<Code<MatchMode>>({
    {MatchMode::Exact, "0", "完全"},
    {MatchMode::Prefix, "1", "字首"},
    {MatchMode::Contains, "2", "其中有"},
});

}  // namespace morvel
