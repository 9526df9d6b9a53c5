#pragma once
// The suite's sibling programs and libraries, which lie in the host folder: one row each. A row says
// the sibling's file name, the entry a library is called by (or what a program is handed), whether a
// program is started only while it is not running, and the menu item that starts it. Every start or
// call of a sibling goes through `launch`, so these facts are written here and nowhere else; each
// sibling has one function that builds its arguments or parameter file and calls `launch`.
#include <span>
#include <string>
#include <vector>

namespace morvel { class Editor; }

namespace morvel::transfer {

enum class Sibling {
    Print,                // the bill's report
    Labels,               // barcode labels from barlist.txt
    LabelAssist,          // assisted label printing
    DeliveryExport,       // the delivery note
    FollowUp,             // follow-up records
    BatchApproval,        // approval of many bills
    Posting,              // the accounting voucher of a bill
    Upload,               // the bill to the head office
    CustomerMaintenance,  // the customer record
    ProductMaintenance,   // the product record
    VoucherBook,          // an accounting voucher shown
    TradeHistory,         // products the customer bought before
    TerminalReader,       // the handheld terminal's count
};

struct SiblingRow {
    Sibling id;
    const char* file;      // "X.exe": the executable X in the host folder; "X.dll": libX.so there
    const char* entry;     // the library's entry, called without arguments; nullptr for a program
    const char* handed;    // what it is handed: a program's arguments, a library's parameter file
    bool startOnce;        // a program started only while it is not running
    const char* menuItem;  // the caption of the menu item that starts it; nullptr when none
    void (*run)(Editor&);  // what that menu item does
};

/// Every sibling, in the order of `Sibling`.
std::span<const SiblingRow> siblings();
/// The sibling's row; throws std::out_of_range for a value the table has no row for.
const SiblingRow& sibling(Sibling id);

/// Starts the program with `args` (unless it is running, for a start-once program) or calls the
/// library's entry (`args` unused). False when a program was not started (missing or running);
/// throws as the launcher does.
bool launch(Editor& editor, Sibling id, const std::vector<std::string>& args = {});
/// Whether the sibling's file is in the host folder.
bool siblingExists(Editor& editor, Sibling id);

/// After a save: the upload program (Sibling::Upload) with the bill number and "0", when its file is in
/// the host folder; nothing is started or said without it.
void startUpload(Editor& editor, const std::string& billId);

/// Binds each sibling's menu item to its function.
void installSiblingMenus(Editor& editor);

}  // namespace morvel::transfer
