// Texts derived from a line's numbers: the margin and the pack remark.
#include <cmath>
#include <string>

#include "lines/Lines.h"

namespace morvel::lines {

// The result is the unit price as a rounded share of the sale price: 80 against 100 gives "80%". A
// zero sale price returns before the division.
std::string marginText(double uPrice, double salePrice) {
    if (salePrice == 0) return "100%";
    return std::to_string(roundInt(uPrice * 100 / salePrice)) + "%";
}

std::string formatWhole(double x) {
    int64_t n = roundInt(x);
    return n == 0 ? std::string() : std::to_string(n);
}

std::string packBreakdown(double qty, double pack1Qty, const std::string& pack1Name,
                          const std::string& unitName) {
    // A zero pack size must leave here, before the division. For 27 units in packs of 12, n is 2
    // and rest is 3, so the remark holds both counts with their names.
    if (pack1Qty > qty || pack1Qty == 0) return {};
    double n = std::floor(qty / pack1Qty);
    double rest = qty - n * pack1Qty;
    std::string remark = formatWhole(n) + pack1Name;
    if (rest > 0) remark += formatWhole(rest) + unitName;
    return remark;
}

}  // namespace morvel::lines
