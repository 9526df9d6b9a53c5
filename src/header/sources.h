#pragma once
// Bills made from source documents: the transfer kind (TRNIN_FLAG), the list of open source numbers
// the "訂購單號" box offers, and the copy of a source's lines into the bill when its number is taken.
//
// Stored TRNIN_FLAG per kind: "0" customer order, "1" picking order, "2" web order, "3" lend bill.
// The handlers go by the kind's position; an unknown or empty code counts as the customer order.
#include <string>
#include <vector>

namespace morvel { class Editor; }

namespace morvel::header {

enum class SourceKind { Order = 0, Picking = 1, Web = 2, Lend = 3 };

/// The kind stored in a TRNIN_FLAG code.
SourceKind sourceKind(const std::string& code);

/// Open source numbers for the chosen customer (leaving the customer box), ascending.
std::vector<std::string> customerSourceNumbers(Editor& editor, SourceKind kind, const std::string& customer);
/// Open source numbers after the kind was changed (the customer's only when `customer` is not empty).
std::vector<std::string> kindSourceNumbers(Editor& editor, SourceKind kind, const std::string& customer);

/// The line key `key` made free among `taken`: itself when free, else the next larger free key
/// (the digits counted up like an odometer, so the text stays the same length and sorts after).
std::string freeLineKey(const std::string& key, const std::vector<std::string>& taken);

void installSources(Editor& editor);

}  // namespace morvel::header
