#pragma once
// Finding a bill by its number: the plain number search (double-click on the bill-number box) and the
// department number search (the button beside it).
#include <string>

namespace morvel { class Editor; }

namespace morvel::views {

/// Asks for a number and loads that bill alone; when there is none, says so and loads every bill.
/// `ownDepartment` keeps the search to the user's department when one is set. A bill being entered
/// or edited is never abandoned: the search is refused.
void numberSearch(Editor& editor, bool ownDepartment);

enum class LookupSearch {
    Toolbar,  // "查詢F1"
    Header,   // "主檔查詢"
    Lines,    // "子檔查詢"
    Filter,   // "篩選查詢": the bills found replace the loaded ones
};
/// A search through the lookup dialog; refused while a bill is entered or edited.
void lookupSearch(Editor& editor, LookupSearch kind);

void installBillSearch(Editor& editor);

}  // namespace morvel::views
