#pragma once
// A soak workstation: one process, one Editor on the working folder, driven by operator commands
// for a while; it reports every bill it saved, deleted or approved, and what it was refused, to a file.
#include <string>

namespace morvel::soak {

/// Runs for `seconds`, appending to `reportPath` one tab-separated line per outcome:
///   saved  KIND ID NOTE TOTAL_MONEY TOTAL_AMT TOTAL_TAX SUM_OF_LINE_TAMT INVOICE_NUM PROD*QTY,...
///   timing KIND WALL_CLOCK_MS SAVE_MS (after each saved line) | wrongbill SAVED_ID EDITED_ID
///   deleted ID | deletecutshort ID (a delete whose commit the lost server left unknown) | approved ID NOTE | refused KIND ID TEXTS | transactions AT_START AT_END | count WHAT N | fault TEXT
/// Returns the exit status: 0 when it ran to its end.
int runWorker(const std::string& dir, int id, int seconds, const std::string& reportPath);

}  // namespace morvel::soak
