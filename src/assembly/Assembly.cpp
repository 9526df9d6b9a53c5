/*
 * Builds an editor, lets the folders install their handlers on it, and then fills the bill's step
 * table with calls into the header and transfer code. The bill code can so run invoice, voucher
 * and source checks through that table without naming those folders. Steps that take a connection
 * pass on the caller's; the others work from the editor alone.
 */
#include "assembly/Assembly.h"

#include "bill/BillState.h"
#include "bill/Install.h"
#include "header/Install.h"
#include "header/invoice.h"
#include "lines/Install.h"
#include "lookup/Install.h"
#include "transfer/Install.h"
#include "transfer/pos.h"
#include "transfer/voucher.h"
#include "views/Install.h"

namespace morvel {
namespace {

/// The bill's life hands its invoice-number and voucher steps to the folders that own them.
void wireBillSteps(Editor& editor) {
    // The steps keep this pointer by value, so they hold only while the editor stays at its
    // address. makeEditor keeps it on the heap, and handing over the unique_ptr does not move it.
    Editor* e = &editor;
    bill::BillSteps& steps = bill::steps(editor);
    steps.invoiceLockHeld = [e](db::Connection& c) { return header::invoiceLockHeld(*e, c); };
    steps.releaseInvoiceInSave = [e](db::Connection& c) { header::releaseInvoiceRangeInSave(*e, c); };
    steps.invoiceSpent = [e] { header::forgetInvoiceNumber(*e); };
    steps.releaseInvoice = [e] { header::releaseInvoiceRange(*e); };
    steps.deleteVoucherIn = [](db::Connection& c, const std::string& billId) {
        transfer::deleteVoucherIn(c, billId);
    };
    steps.syncVoucherAfterSave = [e](const std::string& billId) { transfer::syncVoucherAfterSave(*e, billId); };
    steps.checkSourcesInSave = [e](db::Connection& c, const std::string& billId) {
        return transfer::posRefusalInSave(*e, c, billId);
    };
}

}  // namespace

std::unique_ptr<Editor> makeEditor(const std::string& hostDir, Prompter& prompter, Clock& clock,
                                   Launcher& launcher) {
    auto editor = std::make_unique<Editor>(hostDir, prompter, clock, launcher);
    // The order of installation is the order in which handlers of one event run.
    bill::install(*editor);
    lines::install(*editor);
    header::install(*editor);
    transfer::install(*editor);
    lookup::install(*editor);
    views::install(*editor);
    wireBillSteps(*editor);
    return editor;
}

}  // namespace morvel
