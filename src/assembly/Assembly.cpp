/*
 * Builds an editor and connects the folders to each other through it. The bill folder calls its
 * invoice-number, voucher, upload and source-check steps through an interface, and the adapter
 * here forwards each call to a free function of the header or transfer folder. The editor is made
 * first, because the adapter keeps a reference to it; the folders are installed on it afterwards.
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
#include "transfer/siblings.h"
#include "transfer/voucher.h"
#include "views/Install.h"

namespace morvel {
namespace {

/// The bill's life hands its invoice-number and voucher steps to the folders that own them.
class AssembledBillSteps final : public bill::BillSteps {
public:
    explicit AssembledBillSteps(Editor& editor) : e_(editor) {}
    bool invoiceLockHeld(db::Connection& read) override { return header::invoiceLockHeld(e_, read); }
    void releaseInvoiceInSave(db::Connection& tx) override { header::releaseInvoiceRangeInSave(e_, tx); }
    void invoiceSpent() override { header::forgetInvoiceNumber(e_); }
    void releaseInvoice() override { header::releaseInvoiceRange(e_); }
    // The one step that passes on no editor, just the caller's connection and the bill id.
    void deleteVoucherIn(db::Connection& tx, const std::string& billId) override {
        transfer::deleteVoucherIn(tx, billId);
    }
    void syncVoucherAfterSave(const std::string& billId) override { transfer::syncVoucherAfterSave(e_, billId); }
    void uploadAfterSave(const std::string& billId) override { transfer::startUpload(e_, billId); }
    const char* checkSourcesInSave(db::Connection& tx, const std::string& billId) override {
        return transfer::posRefusalInSave(e_, tx, billId);
    }

private:
    // Not owned; the editor must outlive these steps.
    Editor& e_;
};

}  // namespace

std::unique_ptr<Editor> makeEditor(const std::string& hostDir, Prompter& prompter, Clock& clock,
                                   Launcher& launcher) {
    // If this or an install below throws, the unique_ptr destroys the editor and the caller gets
    // none.
    auto editor = std::make_unique<Editor>(hostDir, prompter, clock, launcher);
    // The order of installation is the order in which handlers of one event run.
    bill::install(*editor, std::make_unique<AssembledBillSteps>(*editor));
    lines::install(*editor);
    header::install(*editor);
    transfer::install(*editor);
    lookup::install(*editor);
    views::install(*editor);
    return editor;
}

}  // namespace morvel
