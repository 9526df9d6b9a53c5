#pragma once
// Bills made from source documents: the transfer kind (TRNIN_FLAG, read with `transferKindOf`, an
// unknown or empty code counting as the customer order), the list of open source numbers the
// "訂購單號" box offers, and the copy of a source's lines into the bill when its number is taken.
#include <string>
#include <vector>

#include "entry/domain.h"

namespace morvel { class Editor; }

namespace morvel::header {

/// Open source numbers for the chosen customer (leaving the customer box), ascending.
std::vector<std::string> customerSourceNumbers(Editor& editor, TransferKind kind, const std::string& customer);
/// Open source numbers after the kind was changed (the customer's only when `customer` is not empty).
std::vector<std::string> kindSourceNumbers(Editor& editor, TransferKind kind, const std::string& customer);

/// Leaving the customer box while a new bill is entered: the list is refilled with the customer's open
/// source numbers of the bill's transfer kind, and drops down when it is not empty. Does nothing for
/// a bill that is not new.
void refillCustomerSourceList(Editor& editor);

/// The line key `key` made free among `taken`: itself when free, else the next larger free key
/// (the digits counted up like an odometer, so the text stays the same length and sorts after).
std::string freeLineKey(const std::string& key, const std::vector<std::string>& taken);

void installSources(Editor& editor);

}  // namespace morvel::header
