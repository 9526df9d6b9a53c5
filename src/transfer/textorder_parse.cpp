#include "transfer/textorder_parse.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/files/FileText.h"

namespace morvel::transfer {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

/// Whether a slice boundary at byte `at` of the line falls inside a double-byte character.
bool cutsCharacter(std::string_view line, size_t at) {
    size_t i = 0;
    while (i < at && i < line.size()) i += isLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
    return i > at;
}

/// Big5 to UTF-8; nullopt when the bytes are not valid Big5.
std::optional<std::string> fromBig5(std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) return std::string(bytes);
    iconv_t cd = iconv_open("UTF-8", "BIG5");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(bytes);
    std::string out(in.size() * 4 + 4, '\0');
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - ol);
    return out;
}

/// The field at 1-based byte positions [from, from + width): trimmed, decoded. nullopt when a
/// boundary cuts a character or the bytes are not Big5. A line shorter than the start gives "".
std::optional<std::string> field(std::string_view line, size_t from, size_t width) {
    const size_t start = from - 1;
    if (line.size() <= start) return std::string();
    const size_t end = std::min(line.size(), start + width);
    if (cutsCharacter(line, start) || (end < line.size() && cutsCharacter(line, end))) return std::nullopt;
    return fromBig5(trimBlanks(line.substr(start, end - start)));
}

}  // namespace

double orderNumber(std::string_view text) {
    const std::string t(trimBlanks(text));
    if (t.empty()) return 0;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return 0;
    // Only plain decimals: no hexadecimal, infinities or exponents from a till's file.
    for (char c : t)
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '+') return 0;
    return v;
}

std::variant<TextOrder, TextOrderRefusal> parseTextOrder(std::string_view bytes) {
    TextOrder order;
    int number = 0;
    LineReader lines(bytes);
    for (std::string_view line; lines.next(line);) {
        const int n = number++;
        if (line.empty()) continue;
        if (line.front() == 'M') {
            if (n > 1) return TextOrderRefusal{n};
            auto cert = field(line, 25, 11);
            if (!cert) {
                order.cutLines.push_back(n);
                continue;
            }
            order.hasCertificate = true;
            order.certificate = *cert;
        } else if (line.front() == 'D') {
            auto code = field(line, 2, 13);
            if (!code) {
                order.cutLines.push_back(n);
                continue;
            }
            // Quantity and price are digits; a slice through a character is not a number.
            auto qty = field(line, 40, 8);
            auto p15 = field(line, 60, 15);
            auto p14 = field(line, 60, 14);
            order.lines.push_back({n, *code, qty ? orderNumber(*qty) : 0, p15 ? orderNumber(*p15) / 100 : 0,
                                   p14 ? orderNumber(*p14) / 100 : 0});
        }
    }
    return order;
}

}  // namespace morvel::transfer
