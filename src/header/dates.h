#pragma once
// The bill date and the accounting date: the typed bill-date box, the bill date's validation, the
// accounting-date box and its calendar picker.
#include <string>

#include "platform/sys/Clock.h"

namespace morvel { class Editor; }

namespace morvel::header {

using ::morvel::readTypedDate;  // the typed-box reading lives with the calendar helpers

/// Leaving the typed bill-date box while inserting or editing: the cost and temporary-table closing
/// checks, then the date into BILL_DATE.
void billDateBoxExit(Editor& editor);

/// The calendar picker beside the accounting-date box closed up on a date.
void accDatePickerCloseUp(Editor& editor);

void installDates(Editor& editor);

}  // namespace morvel::header
