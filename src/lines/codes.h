#pragma once
// The stored codes the line rules branch on, each read once from its stored number into a name.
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

}  // namespace morvel::lines
