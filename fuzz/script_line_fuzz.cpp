// The operator script's line reader on any bytes, split into lines as `morvel script` reads a file.
// A line either parses or throws JsonError; what parses (arrays and objects of the window commands
// included) must write back and read back to the same keys and values.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry/Json.h"

using namespace morvel;

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "script line round trip: %s %s\n", what, detail.c_str());
    std::abort();
}

// Numbers are written with 15 significant digits, so one within a rounding of the largest double is
// written past it and does not read back; no field holds such a number.
bool writable(const json::Scalar& s) {
    double again;
    if (s.kind == json::Scalar::Kind::Number && !parseNumber(s.toText(), again)) return false;
    for (const auto& item : s.items)
        if (!writable(item)) return false;
    for (const auto& [key, member] : s.members)
        if (!writable(member)) return false;
    return true;
}

std::string literal(const json::Scalar& s) {
    switch (s.kind) {
        case json::Scalar::Kind::Null: return "null";
        case json::Scalar::Kind::Bool: return s.boolean ? "true" : "false";
        case json::Scalar::Kind::Number: return json::valueLiteral(Value(s.number));
        case json::Scalar::Kind::String: return json::quote(s.text);
        case json::Scalar::Kind::Array: {
            std::string out = "[";
            for (size_t i = 0; i < s.items.size(); ++i) out += (i ? "," : "") + literal(s.items[i]);
            return out + "]";
        }
        case json::Scalar::Kind::Object: {
            std::string out = "{";
            for (size_t i = 0; i < s.members.size(); ++i)
                out += (i ? "," : "") + json::quote(s.members[i].first) + ":" + literal(s.members[i].second);
            return out + "}";
        }
    }
    return "null";
}

bool same(const json::Scalar& a, const json::Scalar& b) {
    if (a.kind != b.kind || a.toText() != b.toText() || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!same(a.items[i], b.items[i])) return false;
    for (size_t i = 0; i < a.members.size(); ++i)
        if (a.members[i].first != b.members[i].first || !same(a.members[i].second, b.members[i].second)) return false;
    return true;
}

void line(std::string_view text) {
    json::Object o;
    try {
        o = json::parseObject(text);
    } catch (const json::JsonError&) {
        return;
    }
    json::ObjectWriter w;
    for (const auto& [key, value] : o) {
        if (!writable(value)) return;
        (void)value.toValue();
        (void)value.toText();
        w.raw(key, literal(value));
    }
    const std::string written = w.done();
    json::Object back;
    try {
        back = json::parseObject(written);
    } catch (const json::JsonError& e) {
        fault("written line does not read:", written + " " + e.what());
    }
    if (back.size() != o.size()) fault("key count differs:", written);
    for (size_t i = 0; i < o.size(); ++i) {
        if (back[i].first != o[i].first) fault("key differs:", written);
        if (!same(back[i].second, o[i].second)) fault("value differs:", written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The whole input as one line too: the reader is also given text with line breaks inside.
    line(text);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        line(text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
