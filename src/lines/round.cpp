// Rounding through the value's decimal text. A double like 1.005 is really 1.00499999999999989...,
// so it rounds down at two decimals; a value exactly on the half (2.5, 10.125) rounds away from
// zero. Both follow from rounding the 18-digit decimal expansion, never the binary value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "entry/Editor.h"
#include "lines/Lines.h"

namespace morvel::lines {

namespace {

/// x with exactly `decimals` decimals, rounded half away from zero on its 18 significant digits.
std::string fixedText(double x, int decimals) {
    if (!std::isfinite(x) || x == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", x);  // "-d.ddddddddddddddddde+XX"
    std::string s(buf);
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    auto ePos = s.find('e');
    int exponent = std::atoi(s.c_str() + ePos + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);  // 18 digits, d.ddd * 10^exponent

    // The result is an integer K counting units of 10^-decimals; keep = digits of K taken from
    // the expansion.
    int keep = exponent + 1 + decimals;
    std::string k;
    if (keep < 0) {
        k = "0";
    } else if (keep >= static_cast<int>(digits.size())) {
        k = digits + std::string(keep - digits.size(), '0');
    } else {
        k = digits.substr(0, keep);
        if (digits[keep] >= '5') {
            int i = static_cast<int>(k.size()) - 1;
            while (i >= 0 && k[i] == '9') k[i--] = '0';
            if (i < 0) k.insert(k.begin(), '1');
            else ++k[i];
        }
        if (k.empty()) k = "0";
    }
    if (decimals > 0) {
        if (static_cast<int>(k.size()) <= decimals) k.insert(0, decimals + 1 - k.size(), '0');
        k.insert(k.size() - decimals, ".");
    }
    bool zero = std::all_of(k.begin(), k.end(), [](char c) { return c == '0' || c == '.'; });
    return negative && !zero ? "-" + k : k;
}

std::string shown(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

/// Amounts are checked against their range before they are rounded, so a value that is not a
/// number, or one too large to round, is a fault of the caller: it must not turn into a 0 amount.
void requireRoundable(double x, const char* what) {
    if (!std::isfinite(x)) throw std::domain_error(std::string(what) + ": " + shown(x) + " is not a number");
}

// fixedText writes only digits, a sign and a point, so its text always reads back whole.
double readBack(const std::string& text) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0')
        throw std::logic_error("rounding through text: \"" + text + "\" does not read back as a number");
    return d;
}

}  // namespace

int64_t roundInt(double x) {
    requireRoundable(x, "rounding to a whole number");
    if (std::fabs(x) >= 9.2e18)
        throw std::out_of_range("rounding to a whole number: " + shown(x) + " is beyond 64 bits");
    return std::strtoll(fixedText(x, 0).c_str(), nullptr, 10);
}

double roundTo(double x, int decimals) {
    if (decimals < 0 || decimals > 3) decimals = 3;
    requireRoundable(x, "rounding to decimals");
    return readBack(fixedText(x, decimals));
}

double roundTotalDot(int totalDot, double x) {
    requireRoundable(x, "rounding to the totals' decimals");
    return readBack(fixedText(x, std::clamp(totalDot, 0, 3)));
}

double roundTotal(const Editor& editor, double x) { return roundTotalDot(editor.settings.TOTAL_DOT, x); }

}  // namespace morvel::lines
