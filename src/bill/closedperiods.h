#pragma once
// Closed business periods. Other programs of the suite close them; the editor only reads the four
// closing dates, afresh at every check, on the read connection.
#include <optional>
#include <string>

namespace morvel { class Editor; }
namespace morvel::db { class Connection; }

namespace morvel::bill {

/// The date in the name of the newest "BKDEP" backup table, "yyyy/mm/dd".
std::optional<std::string> backupClosingDate(db::Connection& c);
/// The date in the name of the newest "TEMPDEP_" table, "yyyy/mm/dd".
std::optional<std::string> tempClosingDate(db::Connection& c);
/// The last sales-closed day (greatest SAL_DATE of X_DAYPOS_MASTER) when it is a full date text.
std::optional<std::string> salesClosingDate(db::Connection& c);
/// The last cost-closed day (greatest SAL_DATE of X_DAYACC_MASTER) when it is a full date text.
std::optional<std::string> costClosingDate(db::Connection& c);

/// Backup and temporary tables close by text: a date strictly before the closing date is closed.
bool closedByText(const std::string& billDate, const std::optional<std::string>& closing);
/// Sales and cost closings compare calendar dates: a date on or before the closing date is closed.
/// A date that is not a calendar date throws ConversionError.
bool closedByCalendar(const std::string& billDate, const std::optional<std::string>& closing);

/// The checks of each operation, in their order; each shows its message and throws Abort.
void checkEditClosings(Editor& editor, const std::string& billDate);
void checkCreateClosing(Editor& editor, const std::string& billDate);
/// The typed bill date: cost closing first (closed: returns true so the caller can discard the
/// pending header before abandoning), then the temporary tables (message and Abort).
bool costClosedForEntry(Editor& editor, const std::string& billDate);
void checkEntryTempClosing(Editor& editor, const std::string& billDate);
void checkDeleteClosings(Editor& editor, const std::string& billDate);

}  // namespace morvel::bill
