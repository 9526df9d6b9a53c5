/*
 * Reads one JSON object out of a text and writes one back. parseObject hands the text to a Reader,
 * which walks it once from left to right and goes down from objects into members, values and
 * nested lists by recursion. The Scalars it fills own copies of their strings, so the result does
 * not depend on the text afterwards. Malformed input ends in a JsonError and yields no partial
 * object. In the other direction quote and valueLiteral make the literals that ObjectWriter joins
 * into an object's body.
 */
#include "entry/Json.h"

#include <cmath>
#include <cstdio>

#include "platform/files/FileText.h"

namespace morvel::json {
namespace {

// Lists and objects inside a value nest a few levels in any real command; a deeper line is refused
// before the reader's recursion could run out of stack.
constexpr int kMaxDepth = 64;

// Recursive descent over one cursor: each parsing step leaves i_ just past what it has read, and
// the next step relies on that. t_ is only a view, so the text must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view t) : t_(t) {}

    Object object() {
        Object out;
        skip();
        expect('{');
        items('}', [&] { member(out); });
        skip();
        // Only blanks may follow the closing brace; without this check {"a":1} x would pass as a
        // complete object.
        if (i_ != t_.size()) fail("text after the object");
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        // i_ counts bytes from 0, so the column is a byte position from 1: a Chinese character
        // ahead of the error moves it on by three.
        throw JsonError(what + " at column " + std::to_string(i_ + 1));
    }
    // The end of the text reads as '\0', which starts no token, so callers can compare the result
    // without a bounds check of their own.
    char peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    void skip() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\r' || t_[i_] == '\n')) ++i_;
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++i_;
    }
    // Steps into a list or object.
    void nest() {
        // The outermost object is opened by expect() and not counted, so 64 levels may stand
        // inside it and the 65th fails. scalar() takes depth_ down again once the closing bracket
        // is read, so siblings do not add up.
        if (++depth_ > kMaxDepth) fail("lists or objects nested too deeply");
        ++i_;
    }
    // The items of a list or object whose opening bracket is read, up to `close`: none, or items
    // separated by commas.
    template <class Item>
    void items(char close, Item item) {
        skip();
        if (peek() == close) {
            ++i_;
            return;
        }
        // After a comma an item must follow: in [1,] the loop calls item() on the bracket, and
        // scalar() refuses it.
        for (;;) {
            skip();
            item();
            skip();
            if (peek() != ',') break;
            ++i_;
        }
        expect(close);
    }
    // One member of an object, "key": value.
    template <class Members>
    void member(Members& out) {
        std::string key = string();
        skip();
        expect(':');
        skip();
        // A repeated key is kept as a second pair, in the order read; find() then returns the
        // first of them.
        out.emplace_back(std::move(key), scalar());
    }
    bool word(std::string_view w) {
        // Only the prefix is compared: truex is taken as true here and fails at the x, where
        // items() wants a comma or the closing bracket. i_ moves only on a match, so scalar() can
        // try one word after another.
        if (t_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    Scalar scalar() {
        Scalar s;
        char c = peek();
        if (c == '"') {
            s.kind = Scalar::Kind::String;
            s.text = string();
        } else if (word("true")) {
            s.kind = Scalar::Kind::Bool;
            s.boolean = true;
        } else if (word("false")) {
            s.kind = Scalar::Kind::Bool;
        } else if (word("null")) {
            s.kind = Scalar::Kind::Null;
        } else if (c == '[') {
            nest();
            s.kind = Scalar::Kind::Array;
            items(']', [&] { s.items.push_back(scalar()); });
            --depth_;
        } else if (c == '{') {
            nest();
            s.kind = Scalar::Kind::Object;
            items('}', [&] { member(s.members); });
            --depth_;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // The whole run of number characters is taken and judged by parseNumber, so 1-2 goes
            // over in one piece instead of being read as 1. A leading plus sign or decimal point
            // does not get here.
            size_t start = i_;
            while (i_ < t_.size() && std::string_view("+-.eE0123456789").find(t_[i_]) != std::string_view::npos) ++i_;
            s.kind = Scalar::Kind::Number;
            if (!parseNumber(t_.substr(start, i_ - start), s.number)) fail("malformed number");
        } else {
            fail("expected a string, number, true, false or null");
        }
        return s;
    }

    uint32_t hex4() {
        // One check covers all four digits, so the loop indexes t_ without another. Each digit
        // shifts in four bits: 00e9 gives 0, 0, 0xE, then 0xE9.
        if (i_ + 4 > t_.size()) fail("short \\u escape");
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = t_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else fail("malformed \\u escape");
        }
        return v;
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (i_ >= t_.size()) fail("unterminated string");
            char c = t_[i_++];
            if (c == '"') return out;
            // A raw newline or tab must be written as an escape. The cast keeps UTF-8 bytes from
            // 0x80 up, negative where char is signed, from being taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= t_.size()) fail("unterminated string");
            char e = t_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        if (!word("\\u")) fail("lone surrogate");
                        uint32_t lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) fail("lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail("lone surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: fail("unknown escape");
            }
        }
    }

    std::string_view t_;
    size_t i_ = 0;
    int depth_ = 0;
};

}  // namespace

Scalar::Scalar() = default;
Scalar::Scalar(const Scalar&) = default;
// Being noexcept, the move lets a growing std::vector<Scalar> move its elements instead of copying
// whole subtrees.
Scalar::Scalar(Scalar&&) noexcept = default;
Scalar& Scalar::operator=(const Scalar&) = default;
Scalar& Scalar::operator=(Scalar&&) noexcept = default;
Scalar::~Scalar() = default;

Value Scalar::toValue() const {
    switch (kind) {
        case Kind::Null: return Value();
        case Kind::Bool: return Value(boolean ? "True" : "False");
        case Kind::Number: return Value(number);
        case Kind::String: return Value(text);
        case Kind::Array:
        // Arrays and objects have no field value and come out null, just like a JSON null; kind
        // tells them apart.
        case Kind::Object: return Value();
    }
    return Value();
}

std::string Scalar::toText() const {
    switch (kind) {
        case Kind::Null: return {};
        case Kind::Bool: return boolean ? "true" : "false";
        case Kind::Number: return formatNumber(number);
        case Kind::String: return text;
        case Kind::Array:
        case Kind::Object: return {};
    }
    return {};
}

Object parseObject(std::string_view text) { return Reader(text).object(); }

// The pointer leads into o and holds only while o is neither changed nor destroyed.
const Scalar* find(const Object& o, std::string_view key) {
    for (const auto& [k, v] : o)
        if (k == key) return &v;
    return nullptr;
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string valueLiteral(const Value& v) {
    if (v.isNull()) return "null";
    if (v.isText()) {
        std::string t = v.toText();
        return t.empty() ? "null" : quote(t);
    }
    // JSON has no spelling for infinity or NaN, so they are written as null.
    if (v.isNumber() && !std::isfinite(v.toNumber())) return "null";
    return v.toText();
}

ObjectWriter& ObjectWriter::raw(std::string_view key, std::string_view literal) {
    // An empty body_ marks the first member, which takes no comma. The literal goes in as it
    // stands, so it must already be valid JSON, as quote and valueLiteral make it.
    if (!body_.empty()) body_ += ',';
    body_ += quote(key);
    body_ += ':';
    body_ += literal;
    return *this;
}

}  // namespace morvel::json
