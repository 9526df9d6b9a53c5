/*
 * Converts a field value between its stored kind and the text, number or integer a caller asks
 * for. The conversions test which alternative the variant holds and send text through the two
 * strict parsers. The plain forms throw on unreadable text, while the "Or" forms return the
 * caller's fallback.
 */
#include "platform/Value.h"

#include "platform/text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace morvel {

std::string formatNumber(double d) {
    // Also catches negative zero, which would print as "-0".
    if (d == 0) return "0";
    char buf[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s(buf);
    // %.15g never pads with zeros in fixed notation, but may use an exponent for very small or large values.
    return s;
}

bool parseNumber(std::string_view text, double& out) {
    auto t = trimmedView(text);
    if (t.empty()) return false;
    // from_chars does not accept a leading plus sign.
    if (t.front() == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used up, so "12abc" fails, though `out` already holds 12 by then.
    // from_chars also reads "inf" and "nan", which the last test refuses.
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

bool parseInteger(std::string_view text, int64_t& out) {
    auto t = trimmedView(text);
    if (t.empty()) return false;
    if (t.front() == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // "3.0" fails because parsing stops at the point; a value beyond 64 bits fails through `ec`.
    return ec == std::errc() && p == t.data() + t.size();
}

std::string Value::toText() const {
    if (auto s = std::get_if<std::string>(&v_)) return *s;
    if (auto d = std::get_if<double>(&v_)) return formatNumber(*d);
    if (auto i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
    return {};
}

double Value::toNumber() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&v_)) {
        if (trimmedView(*s).empty()) return 0;
        double out = 0;
        if (!parseNumber(*s, out)) throw ConversionError("'" + *s + "' 不是有效的數值");
        return out;
    }
    return 0;
}

int64_t Value::toInteger() const {
    if (auto i = std::get_if<int64_t>(&v_)) return *i;
    // A stored 2.7 gives 2 and -2.7 gives -2, whereas the text "2.7" throws below.
    if (auto d = std::get_if<double>(&v_)) return static_cast<int64_t>(std::trunc(*d));
    if (auto s = std::get_if<std::string>(&v_)) {
        if (trimmedView(*s).empty()) return 0;
        int64_t out = 0;
        if (!parseInteger(*s, out)) throw ConversionError("'" + *s + "' 不是有效的整數");
        return out;
    }
    return 0;
}

// Blank text yields the fallback here, not the 0 of toNumber, because parseNumber refuses it.
double Value::toNumberOr(double fallback) const {
    if (auto s = std::get_if<std::string>(&v_)) {
        double out = 0;
        return parseNumber(*s, out) ? out : fallback;
    }
    return isNull() ? fallback : toNumber();
}

int64_t Value::toIntegerOr(int64_t fallback) const {
    if (auto s = std::get_if<std::string>(&v_)) {
        int64_t out = 0;
        return parseInteger(*s, out) ? out : fallback;
    }
    return isNull() ? fallback : toInteger();
}

// The kinds must match as well: integer 1, number 1.0 and text "1" all differ, while two nulls are
// equal.
bool Value::operator==(const Value& o) const { return v_ == o.v_; }

}  // namespace morvel
