#pragma once
// A small JSON reader and writer for the operator script: objects whose values are strings,
// numbers, booleans or null, or (for the window commands) arrays and objects of those.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Value.h"

namespace morvel::json {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Scalar {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Scalar> items;                           // Array
    std::vector<std::pair<std::string, Scalar>> members;  // Object, in order
    // Defined where Scalar is complete: a pair holding a Scalar cannot be destroyed, copied or
    // moved inside Scalar's own definition (clang refuses it).
    Scalar();
    Scalar(const Scalar&);
    Scalar(Scalar&&) noexcept;
    Scalar& operator=(const Scalar&);
    Scalar& operator=(Scalar&&) noexcept;
    ~Scalar();
    /// The value as a field value: strings as text, numbers as numbers, booleans "True"/"False".
    Value toValue() const;
    /// Strings as they are, numbers in their shortest form, booleans "true"/"false", null "";
    /// arrays and objects "".
    std::string toText() const;
};

using Object = std::vector<std::pair<std::string, Scalar>>;

/// Parses one flat object; throws JsonError saying what is wrong.
Object parseObject(std::string_view text);
/// The value of a key, or null when absent.
const Scalar* find(const Object& o, std::string_view key);

/// A string as a JSON literal (UTF-8 kept, control characters escaped).
std::string quote(std::string_view s);
/// A field value: null and empty text as null, text as a string, numbers as numbers.
std::string valueLiteral(const Value& v);

/// Builds one object in key order.
class ObjectWriter {
public:
    ObjectWriter& raw(std::string_view key, std::string_view literal);
    ObjectWriter& str(std::string_view key, std::string_view s) { return raw(key, quote(s)); }
    ObjectWriter& value(std::string_view key, const Value& v) { return raw(key, valueLiteral(v)); }
    std::string done() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

}  // namespace morvel::json
