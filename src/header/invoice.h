#pragma once
// Electronic invoice numbers: taking the next number of the range that covers the invoice date (the
// range stays locked "E" for this editor until the bill is saved), the release at the save or at a
// cancel, and the correction of a stored bill's number.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace morvel { class Editor; }
namespace morvel::db { class Connection; }

namespace morvel::header {

/// The number this editor holds for the pending bill.
struct TakenInvoice {
    std::string invoiceDate;  // the date the range was chosen by
    std::string taken;        // CURR_NUMER as read when taking (the number issued)
    std::string next;         // eight digits of taken + 1, written back at the save
};

/// The attachment that shows other workstations this editor still holds its range (see EINVOICE_HOLD).
class RangeHolder;

struct InvoiceState {
    std::optional<TakenInvoice> held;
    std::unique_ptr<RangeHolder> holder;  // alive while `held`
    Editor* owner = nullptr;
    InvoiceState();
    InvoiceState(const InvoiceState&) = delete;
    InvoiceState& operator=(const InvoiceState&) = delete;
    /// An editor closed with a number taken for a bill it never saved frees the range, so the other
    /// workstations are not locked out until someone saves.
    ~InvoiceState();
};

/// "取得發票號碼". A range locked by an editor whose attachment no longer exists (killed, its
/// connection lost) is free again first.
void takeInvoiceNumber(Editor& editor);
/// Double-click on the label "發票號碼": correct the stored number of the bill on screen.
void correctInvoiceNumber(Editor& editor);

/// The save's lock check. With a number taken here: the range is still locked by that number.
/// Without: a new bill needs the range covering its invoice date locked ("E"); an edited stored bill
/// passes (its range was released when it was first saved).
bool invoiceLockHeld(Editor& editor, db::Connection& c);
/// Inside the save transaction: frees the range and advances it past the number taken; only the range
/// still locked by this editor's number is touched.
void releaseInvoiceRangeInSave(Editor& editor, db::Connection& c);
/// After a successful save: the kept number is spent.
void forgetInvoiceNumber(Editor& editor);
/// Cancelling or closing an unsaved bill: frees the range without advancing it.
void releaseInvoiceRange(Editor& editor);

void installInvoice(Editor& editor);

}  // namespace morvel::header
