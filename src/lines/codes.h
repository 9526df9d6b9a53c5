#pragma once
// The stored codes of the settings the line rules branch on, each read from its stored number into
// a name once.
#include "entry/Settings.h"

namespace morvel::lines {

/// The product code scheme, setting `PROD_CODE`: how a typed or scanned code finds its product.
enum class ProductCodeScheme {
    PackBarcodes = 0,  // `PRODUCT` by the product selection mode, then the inner and outer pack barcodes
    SaleBarcodes = 1,  // `PRODUCT` by any of its three codes, then the sale barcodes of `PROD_SALE`
    NoLookup = -1,     // any other number: the code is stored as typed, no product is looked up
};

/// The scheme of a stored `PROD_CODE`.
inline ProductCodeScheme productCodeSchemeOf(int stored) {
    if (stored == 0) return ProductCodeScheme::PackBarcodes;
    if (stored == 1) return ProductCodeScheme::SaleBarcodes;
    return ProductCodeScheme::NoLookup;
}
/// The editor's scheme.
inline ProductCodeScheme productCodeScheme(const Settings& settings) { return productCodeSchemeOf(settings.PROD_CODE); }

/// The product selection mode, Bill.ini `PID_CLASS` ("商品選擇"): which of a product's codes a typed
/// code matches in the pack-barcode scheme.
enum class SelectionMode {
    ProductCode = 0,  // 商品編號: `PROD_ID`
    SecondCode = 1,   // 第二代碼: `PROD_ID2`
    Barcode = 2,      // 國際條碼: `PROD_BARCODE`
    AnyCode = 3,      // 不分碼: any of the three
};
/// The mode of a stored number; only a hand-edited Bill.ini holds one outside 0 to 3, read as the
/// product code.
inline SelectionMode selectionModeOf(int stored) {
    return stored >= 0 && stored <= 3 ? static_cast<SelectionMode>(stored) : SelectionMode::ProductCode;
}

/// What a line check does, settings `LOWER_QTY`, `LOWER_SQTY`, `LOWER_COST` and `SAL_ECOST_WARM`.
enum class CheckLevel {
    Off = 0,
    Warn = 1,
    WarnAndRefuse = 2,
    Unknown = -1,  // any other number: the check stays off, yet the cost check does not count it as 0
};
inline CheckLevel checkLevelOf(int stored) {
    return stored >= 0 && stored <= 2 ? static_cast<CheckLevel>(stored) : CheckLevel::Unknown;
}
/// Which cost the cost checks hold the price against, setting `COST_KIND`.
enum class CostKind {
    Standard,  // any number but 1: the product's `STD_COST`
    Average,   // 1: its `AVG_COST`
};
inline CostKind costKindOf(int stored) { return stored == 1 ? CostKind::Average : CostKind::Standard; }

/// Whether a check at `level` shows its message.
inline bool warns(CheckLevel level) { return level == CheckLevel::Warn || level == CheckLevel::WarnAndRefuse; }

}  // namespace morvel::lines
