#pragma once
// The text order file, read without touching anything: fixed byte positions over Big5 text. Each
// field is sliced from the raw bytes of its line and decoded afterwards, so a slice that cuts a
// double-byte character is seen (and reported) instead of decoded into garbage.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvel::transfer {

/// One "D" record: the product code and both readings of the price (the width depends on the
/// table the code is found in).
struct TextOrderLine {
    int line = 0;          // 0-based line number in the file
    std::string code;      // positions 2-14, trimmed, UTF-8
    double qty = 0;        // positions 40-47
    double price15 = 0;    // positions 60-74 / 100
    double price14 = 0;    // positions 60-73 / 100
};

struct TextOrder {
    bool hasCertificate = false;
    std::string certificate;  // positions 25-35 of the last "M" record, UTF-8
    std::vector<TextOrderLine> lines;
    /// Lines whose code or certificate a slice cut in the middle of a character (0-based), not
    /// imported and reported in the error file.
    std::vector<int> cutLines;
};

/// A file refused as a whole: an "M" record past the second line.
struct TextOrderRefusal {
    int line = 0;  // 0-based
};

/// Reads the whole file's bytes.
std::variant<TextOrder, TextOrderRefusal> parseTextOrder(std::string_view bytes);

/// A decimal number from a field's text, 0 when empty or not a number.
double orderNumber(std::string_view text);

}  // namespace morvel::transfer
