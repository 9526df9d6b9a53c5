// An amount in Traditional Chinese capital numerals, as printed in words on the bill (`CMONEY`).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lines/Lines.h"
#include "platform/Value.h"

namespace morvel::lines {

namespace {

const char* const kDigits[] = {"零", "壹", "貳", "參", "肆", "伍", "陸", "柒", "捌", "玖"};
const char* const kPlaces[] = {"", "拾", "佰", "仟"};
const char* const kGroups[] = {"", "萬", "億", "兆"};
const std::string kZero = "零";

/// The general number text without an exponent: 15 significant digits like formatNumber, and for
/// magnitudes that would need an exponent, the plain fixed form.
std::string plainText(double x) {
    std::string s = formatNumber(x);
    if (s.find_first_of("eE") == std::string::npos) return s;
    char buf[400];
    if (std::fabs(x) >= 1) {
        std::snprintf(buf, sizeof buf, "%.0f", x);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.20f", x);
    std::string t(buf);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

}  // namespace

std::string chineseMoney(double x) {
    std::string text = plainText(x);
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    auto point = text.find('.');
    std::string integer = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);

    std::string reversed(integer.rbegin(), integer.rend());
    std::vector<std::string> groups;
    for (size_t i = 0; i < reversed.size(); i += 4) groups.push_back(reversed.substr(i, 4));
    if (groups.empty()) groups.emplace_back();

    std::string result;
    bool zeroFlag = true;  // kept across groups: one 零 per run of zeros, none after the last digit
    for (size_t j = 0; j < groups.size() && j < 4; ++j) {
        std::string t;
        for (size_t pos = 0; pos < groups[j].size(); ++pos) {
            int d = groups[j][pos] - '0';
            if (d == 0) {
                if (!zeroFlag && pos != 0) t = kZero + t;
                zeroFlag = true;
            } else {
                t = std::string(kDigits[d]) + kPlaces[pos] + t;
                zeroFlag = false;
            }
        }
        if (!t.empty()) {
            result = t + kGroups[j] + result;
        } else if (!result.empty() && result.rfind(kZero, 0) != 0) {
            result = kZero + result;
        }
    }
    if (!fraction.empty()) {
        result += "點";
        for (char c : fraction) result += kDigits[c - '0'];
    }
    if (result.empty()) result = kZero;
    if (result.rfind("點", 0) == 0) result = kZero + result;
    if (negative) result = "負" + result;
    return result;
}

}  // namespace morvel::lines
