// The text order parser on any bytes. Besides not crashing: a refusal names a line the file has,
// every detail record and cut line is on a line of the file in order, every code and the
// certificate are valid UTF-8 without outer blanks, and quantities and prices are finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transfer/textorder_parse.h"

using namespace morvel::transfer;

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "text order: %s %s\n", what, detail.c_str());
    std::abort();
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

void checkText(const std::string& s, const char* what) {
    if (!validUtf8(s)) fault(what, "is not UTF-8");
    if (!s.empty() && (s.front() == ' ' || s.back() == ' ')) fault(what, "keeps a blank");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    for (size_t p = 0; p < bytes.size(); ++lines) {
        const size_t nl = bytes.find('\n', p);
        p = nl == std::string_view::npos ? bytes.size() : nl + 1;
    }
    const auto result = parseTextOrder(bytes);
    if (const auto* refusal = std::get_if<TextOrderRefusal>(&result)) {
        if (refusal->line < 2 || refusal->line >= lines) fault("refusal on line", std::to_string(refusal->line));
        return 0;
    }
    const TextOrder& order = std::get<TextOrder>(result);
    if (order.hasCertificate) checkText(order.certificate, "certificate");
    int last = -1;
    for (const TextOrderLine& l : order.lines) {
        if (l.line <= last || l.line >= lines) fault("detail out of order on line", std::to_string(l.line));
        last = l.line;
        checkText(l.code, "code");
        if (!std::isfinite(l.qty) || !std::isfinite(l.price15) || !std::isfinite(l.price14)) fault("a number is not finite");
    }
    for (int cut : order.cutLines)
        if (cut < 0 || cut >= lines) fault("cut line", std::to_string(cut));
    return 0;
}
