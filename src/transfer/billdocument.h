#pragma once
// The printed bill as a document: the stored header and lines of a bill laid out as HTML, for the
// PDF printer when the suite's report program is not installed.
#include <optional>
#include <string>

namespace morvel { class Editor; }

namespace morvel::transfer {

/// Escapes text for HTML (& < > " ').
std::string htmlEscape(const std::string& text);

/// The stored bill `billId` as an HTML document (title, header, lines, totals, the total in Chinese
/// numerals); nullopt when the bill is not stored.
std::optional<std::string> billDocument(Editor& editor, const std::string& billId);

/// Where the bill's PDF goes: <host>/prints/<bill number>.pdf, any character of the number that
/// could leave that folder replaced by "_".
std::string billPdfPath(Editor& editor, const std::string& billId);

}  // namespace morvel::transfer
