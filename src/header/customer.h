#pragma once
// The customer of a bill: the checks a customer code passes (exists, still trading, nothing overdue,
// a business number that can be invoiced) and the defaults it copies into the header; the customer
// box's exit and its pick dialog.
#include <string>

namespace morvel { class Editor; }

namespace morvel::header {

/// The accounting date of a bill dated `billDate` for a customer closing on day `closingDay`: a bill
/// after the closing day is booked 31 − closingDay days later, any other on its own date.
std::string accountingDate(const std::string& billDate, int closingDay);

/// Leaving the customer box: while a new bill is entered, the source-number list is refilled.
void customerBoxExit(Editor& editor);
/// Double-click on the customer box: the customer pick dialog; the chosen code goes into CUST_ID.
void pickCustomer(Editor& editor);

void installCustomer(Editor& editor);

}  // namespace morvel::header
