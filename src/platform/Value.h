#pragma once
// One field or parameter value: empty (null), text, number or integer.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace morvel {

/// A text that cannot be read as the number it is asked for ("'abc' 不是有效的數值").
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    Value() = default;
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(double d) : v_(d) {}
    Value(int i) : v_(static_cast<int64_t>(i)) {}
    Value(int64_t i) : v_(i) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isInteger() const { return std::holds_alternative<int64_t>(v_); }

    /// Text form: "" for null; numbers in their shortest exact decimal form (15 significant digits).
    std::string toText() const;
    /// 0 for null and for empty text; throws ConversionError for text that is not a number.
    double toNumber() const;
    /// 0 for null and for empty text; throws ConversionError for text that is not a whole number.
    /// A number is truncated toward zero.
    int64_t toInteger() const;
    /// Like toNumber/toInteger, but the fallback for empty or non-numeric text.
    double toNumberOr(double fallback) const;
    int64_t toIntegerOr(int64_t fallback) const;

    bool operator==(const Value& o) const;

private:
    std::variant<std::monostate, std::string, double, int64_t> v_;
};

/// Number as text with up to 15 significant digits and no trailing zeros ("12.5", "3", "-0.1").
std::string formatNumber(double d);
/// Strict parse of a decimal number (leading/trailing blanks allowed); false when not a number.
bool parseNumber(std::string_view text, double& out);
bool parseInteger(std::string_view text, int64_t& out);

}  // namespace morvel
