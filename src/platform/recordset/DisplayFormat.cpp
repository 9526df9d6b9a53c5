/*
 * Renders field values as text by a simple number format, of which a comma and the digits after
 * the point are what count. The value is rounded first, then split into whole part and fraction,
 * grouped in threes on request, and given its sign last.
 */
#include "platform/recordset/DisplayFormat.h"

#include <cmath>
#include <cstdio>

namespace morvel {

std::string decimalsFormat(int decimals) {
    switch (decimals) {
        case 0: return "#,#0";
        case 1: return "#,#0.0";
        case 2: return "#,#0.00";
        case 3: return "#,#0.000";
        default: return {};
    }
}

std::string formatForDisplay(const Value& v, FieldType type, const std::string& format) {
    if (v.isNull()) return {};
    // Text fields, and fields without a format, bypass the number handling.
    if (type == FieldType::Text || format.empty()) return v.toText();
    double d = v.toNumberOr(0);
    size_t point = format.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        for (size_t i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i) ++decimals;
    bool thousands = format.find(',') != std::string::npos;
    char buf[64];
    // Half away from zero at the shown decimals, as the display of the classic formats does.
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(std::fabs(d) * scale) / scale;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string digits(buf);
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string frac = decimals > 0 ? digits.substr(digits.find('.')) : std::string();
    if (thousands) {
        std::string grouped;
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            grouped += intPart[i];
            // Counts the digits still to come: in 1234567 a comma follows the 1 (six left) and the
            // 4 (three left).
            if ((n - i - 1) % 3 == 0 && i != n - 1) grouped += ',';
        }
        intPart = grouped;
    }
    // The sign is dropped when rounding leaves zero: -0.004 with two decimals shows as "0.00".
    bool negative = d < 0 && rounded != 0;
    return (negative ? "-" : "") + intPart + frac;
}

}  // namespace morvel
