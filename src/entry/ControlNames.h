#pragma once
// Names of the window's controls that the editor drives through editor.controls (and the operator
// script types into). Bound controls appear here only when their state (enabled, visible) is driven.

#include <string>

namespace morvel::names {

inline constexpr const char* StatusLine = "StatusLine";        // state line at the bottom
inline constexpr const char* BillDateTyped = "Ed_BillDate";    // typed bill date, mask "!0000/99/99;1;_"
inline constexpr const char* BillDateBound = "DBDate_BillDate";  // calendar date box on BILL_DATE
inline constexpr const char* Customer = "Cmb_Cust";            // customer lookup combo on CUST_ID

/// The handler (editor.controls.onChange) of the edit button in a line-grid column.
inline std::string gridButton(const std::string& field) { return "Grid." + field + ".Button"; }

}  // namespace morvel::names
