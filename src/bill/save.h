#pragma once
#include <string>
#include <string_view>

#include "platform/db/Database.h"

namespace morvel { class Editor; }

namespace morvel::bill {

/// Writes the posted bill in one transaction on the write connection: for an edited bill the stored
/// version is replaced (after checking, under lock, that it is still the one the edit began from),
/// the header and every line with a product are inserted, the invoice range taken for the bill is
/// released, the follow-up row and the source deletions are written. A refusal or a database error
/// rolls everything back, shows its message ("資料寫入失敗..!" and why) and throws Abort, so the bill
/// stays in insert or edit state. Any other exception is a fault of the program, not of the write:
/// it is rolled back too but passes on as it is, for the operator action to show what it was.
void saveTransaction(Editor& editor);

/// How the save turns a field's value into what it writes. The edit fingerprint compares values in
/// this form, so a bill on screen as posted (its freight empty) and as stored (0) are the same bill.
enum class SavedAs {
    AsIs,
    FromHeader,          // a line column written with the header's value
    AccDate,             // the header's accounting date, today when not a date
    HundredIfNotNumber,  // a discount percent
    OneIfEmpty,
    NameIfEmpty,         // a line's V_NAME: its PROD_NAME when empty
    ZeroIfEmpty,
    CustomerIfEmpty,     // the header's CUST_IDAC: its CUST_ID when empty
};
SavedAs headerColumnRule(std::string_view column);
SavedAs lineColumnRule(std::string_view column);
/// The accounting date the save writes for a header's ACC_DATE text.
std::string savedAccDate(Editor& editor, const std::string& text);

/// A failed write in the operator's words: `first` ("資料寫入失敗..!" or the deletion's own), and on a
/// second line why, when the server's error codes say: another workstation was saving the bill, the
/// lock wait ran out (`stillHeld`: the other still holds the row), the disk is full, the connection
/// is lost.
std::string failureText(const char* first, const db::DatabaseError& e, bool stillHeld);
/// Whether another transaction still holds the row `lockSql` (an update of it to itself) touches:
/// tried on the write connection without waiting, and rolled back.
bool rowStillHeld(Editor& editor, const std::string& lockSql, const db::Params& params);
/// Locks a bill's header row (an update of it to itself): `:MASTERBILLID`.
extern const char* const kLockBill;

/// Column lists of the save and of the deletion copies, in their order.
extern const char* const kHeaderColumns[56];
extern const char* const kLineColumns[62];
extern const char* const kHeaderCopyColumns[57];
extern const char* const kLineCopyColumns[68];

}  // namespace morvel::bill
