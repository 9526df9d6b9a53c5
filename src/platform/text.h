#pragma once
// Small text helpers shared by every folder: the one trim, the one ASCII case-insensitive compare.
#include <string>
#include <string_view>

namespace morvel {

/// Characters (not bytes) of a UTF-8 text: the database counts text lengths in characters.
inline size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

/// ASCII white space: blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// The text without white space at either end, as a view into `s`.
inline std::string_view trimmedView(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

inline std::string trimmed(std::string_view s) { return std::string(trimmedView(s)); }

inline bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

/// Equal when only ASCII letters differ in case: how names of fields, files, keys and sections
/// compare on the system the suite comes from. Other bytes (UTF-8 included) compare exactly.
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

inline bool endsWithIgnoreCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace morvel
