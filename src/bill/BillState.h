#pragma once
// The bill folder's editor state, and the steps of a bill's life that folders above this one carry
// out (invoice numbers, the voucher, the upload program). The assembly implements those steps when
// it builds the editor.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "entry/ControlNames.h"

namespace morvel {
class Editor;
class Field;
namespace db { class Connection; }
}  // namespace morvel

namespace morvel::bill {

/// Steps the save, the cancel and the deletion hand to the invoice numbers, the voucher link and the
/// suite's upload program, which live in folders above this one. The assembly implements every
/// step and hands them to the folder's install: a bill cannot be saved without them.
class BillSteps {
public:
    virtual ~BillSteps() = default;
    /// The save's lock check: the invoice range this editor took a number from is still its own.
    virtual bool invoiceLockHeld(db::Connection& read) = 0;
    /// Inside the save transaction: frees the range and advances it past the number taken.
    virtual void releaseInvoiceInSave(db::Connection& tx) = 0;
    /// After a successful save: the kept number is spent.
    virtual void invoiceSpent() = 0;
    /// Cancelling an unsaved bill: frees the range without advancing it.
    virtual void releaseInvoice() = 0;
    /// Inside the deletion's transaction: deletes the bill's voucher.
    virtual void deleteVoucherIn(db::Connection& tx, const std::string& billId) = 0;
    /// After every save: posts or deletes the voucher as the accounting link says.
    virtual void syncVoucherAfterSave(const std::string& billId) = 0;
    /// After every save, once the voucher is in step: hands the bill to the upload program.
    virtual void uploadAfterSave(const std::string& billId) = 0;
    /// Inside the save transaction, before anything is written: the documents the bill was made from
    /// (a front-counter transaction) are still there for this bill alone. Returns the refusal's
    /// text, or null when the save may go on.
    virtual const char* checkSourcesInSave(db::Connection& tx, const std::string& billId) = 0;
};

struct BillState {
    /// The stored bill as the screen was loaded from when its edit began (header and lines, as text),
    /// so the save can tell that no other workstation changed, approved or deleted it since.
    std::string editBillId;
    std::string editFingerprint;
    /// The last bill this editor saved: the screen's rows as posted and the server's rows as written.
    std::string savedBillId;
    std::string savedShown;
    std::string savedStored;
    std::unique_ptr<BillSteps> steps;  // set by the install, never null after it
    /// A test seam, unset in the program: runs inside the open save transaction with everything
    /// written, just before the commit, so a test can hold the transaction open there (and kill the
    /// process or the server inside it) or fail the save at its last step.
    std::function<void()> beforeCommit;
    /// The header fields the save writes, in the order of kHeaderColumns (bill/save.h): found by
    /// their names once, when the folder installs, and good for the editor's life as the handles are.
    std::vector<const Field*> saveColumns;
};

/// The bill folder's state of this editor.
BillState& billState(Editor& editor);
/// The steps the assembly implements (see BillSteps).
inline BillSteps& steps(Editor& editor) { return *billState(editor).steps; }

}  // namespace morvel::bill
