#pragma once
// Names of the window's controls that the editor drives through editor.controls (and the operator
// script types into). Bound controls appear here only when their state (enabled, visible) is driven.

namespace morvel::names {

inline constexpr const char* StatusLine = "StatusLine";        // state line at the bottom
inline constexpr const char* BillDateTyped = "Ed_BillDate";    // typed bill date, mask "!0000/99/99;1;_"
inline constexpr const char* BillDateBound = "DBDate_BillDate";  // calendar date box on BILL_DATE
inline constexpr const char* Customer = "Cmb_Cust";            // customer lookup combo on CUST_ID

}  // namespace morvel::names
