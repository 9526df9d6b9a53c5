#pragma once
// The bill date and the accounting date: the typed bill-date box, the bill date's validation, the
// accounting-date box and its calendar picker.
#include <string>

namespace morvel { class Editor; }

namespace morvel::header {

/// A date as typed into a masked date box ("2008/2/5", "2008/02/05", blanks or "_" for empty places)
/// written "yyyy/mm/dd"; throws ConversionError when it is no calendar date.
std::string readTypedDate(const std::string& text);

/// Leaving the typed bill-date box while inserting or editing: the cost and temporary-table closing
/// checks, then the date into BILL_DATE.
void billDateBoxExit(Editor& editor);

/// The calendar picker beside the accounting-date box closed up on a date.
void accDatePickerCloseUp(Editor& editor);

void installDates(Editor& editor);

}  // namespace morvel::header
