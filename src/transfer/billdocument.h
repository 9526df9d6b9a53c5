#pragma once
// The printed bill as a document: the stored header and lines of a bill laid out as a paged table,
// for the PDF printer when the suite's report program is not installed.
#include <optional>
#include <string>

#include "entry/Printer.h"

namespace morvel { class Editor; }

namespace morvel::transfer {

/// The seller standing at the top of every printed page: Quorvan.ini section [company] keys
/// name, address, phone and business_num, each line only when its key has a value.
std::vector<std::string> sellerLines(Editor& editor);

/// The stored bill `billId` as a printed document (seller, title, bill number, header, lines,
/// totals, the total in Chinese numerals); nullopt when the bill is not stored.
std::optional<PrintedTable> billDocument(Editor& editor, const std::string& billId);

/// Where the bill's PDF goes: <host>/prints/<bill number>.pdf, any character of the number that
/// could leave that folder replaced by "_".
std::string billPdfPath(Editor& editor, const std::string& billId);

}  // namespace morvel::transfer
