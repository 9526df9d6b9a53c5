/*
 * Holds the fixed table of companion programs and libraries and starts them from it. sibling()
 * turns an enum value into its row by plain indexing, so the rows must follow the order of
 * Sibling, which is checked at compile time. launch() reads the row to choose between a library
 * call and a program start, and installSiblingMenus() binds the rows that have both a caption and
 * a function.
 */
#include "transfer/siblings.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "entry/Editor.h"
#include "transfer/approval.h"
#include "transfer/links.h"
#include "transfer/messages.h"

namespace morvel::transfer {

namespace {

using S = Sibling;

// Rows without `run` are started from elsewhere: the toolbar, a key, a button, a save, or (trade
// history, upload) a folder above or below this one.
constexpr SiblingRow kSiblings[] = {
    {S::Print, "Brevika.exe", nullptr, "FormMorvel, the bill number, auto when \"直接印表\" is ticked", true,
     nullptr, nullptr},
    {S::Labels, "Stripel.exe", nullptr, "none; FormTagpress.ini [param] SourceFile names barlist.txt", true,
     nullptr, nullptr},
    {S::LabelAssist, "Tagmora.exe", nullptr, "6, the bill number", false, msg::kLabelAssist, startLabelAssist},
    {S::DeliveryExport, "Haulvex.exe", nullptr, "the bill number", true, msg::kDeliveryExport,
     startDeliveryExport},
    {S::FollowUp, "Followa.exe", nullptr, "the bill's FLAG, MASTERBILLID, CUST_ID, SALES_ID", false, msg::kFollowUp,
     startFollowUp},
    {S::BatchApproval, "OKAVEL.EXE", nullptr, "1, the bill's STOCK_ID", true, msg::kBatchApprove,
     startBatchApproval},
    {S::Posting, "Ledvora.exe", nullptr, "the bill number, G", false, nullptr, nullptr},
    {S::Upload, "Syncor.exe", nullptr, "the bill number, 0", false, nullptr, nullptr},
    {S::CustomerMaintenance, "Vostra.dll", "ShowForm2", "public.ini [CUSTOMER] CUST_ID", false, nullptr, nullptr},
    {S::ProductMaintenance, "Merkon.dll", "ShowForm2", "public.ini [product] prod_id", false, nullptr, nullptr},
    {S::VoucherBook, "Bookel.dll", "ShowForm3", "public.ini [ACCBILL] MASTERBILLID", false, nullptr, nullptr},
    {S::TradeHistory, "Tradlog.dll", "ShowSearch", "FormTradlog.ini [PUB] CUST_ID; it leaves STORYSALE.CDS", false,
     caption::ProductHistory, nullptr},
    {S::TerminalReader, "PT600Dll.dll", "ShowDlg", "PT600.ini [PT600] MODE, CLASS; it leaves temppdt.dat", false,
     nullptr, nullptr},
};

// Evaluated by the static_assert below: swapping the first two rows puts id 1 at index 0 and stops
// the build.
constexpr bool inOrder() {
    for (size_t i = 0; i < std::size(kSiblings); ++i)
        if (static_cast<size_t>(kSiblings[i].id) != i) return false;
    return true;
}
static_assert(inOrder(), "the sibling table is indexed by Sibling: one row each, in its order");

}  // namespace

std::span<const SiblingRow> siblings() { return kSiblings; }

const SiblingRow& sibling(Sibling id) {
    const auto i = static_cast<size_t>(id);
    // A negative value becomes huge when cast to size_t, so this one comparison rejects both ends.
    if (i >= std::size(kSiblings)) throw std::out_of_range("no sibling row for " + std::to_string(i));
    return kSiblings[i];
}

bool launch(Editor& editor, Sibling id, const std::vector<std::string>& args) {
    const SiblingRow& row = sibling(id);
    // A row with an entry is a library: args are dropped, and true means only that the call
    // returned without throwing.
    if (row.entry) {
        editor.launcher.callLibrary(row.file, row.entry);
        return true;
    }
    return row.startOnce ? editor.launcher.startProgramOnce(row.file, args) : editor.launcher.startProgram(row.file, args);
}

bool siblingExists(Editor& editor, Sibling id) { return editor.launcher.programExists(sibling(id).file); }

void startUpload(Editor& editor, const std::string& billId) {
    // The false that launch returns for a program not started is ignored, so the caller does not
    // learn of it.
    if (siblingExists(editor, Sibling::Upload)) launch(editor, Sibling::Upload, {billId, "0"});
}

void installSiblingMenus(Editor& editor) {
    Editor* e = &editor;
    // Trade history has a caption but no function, so it is passed over here. The handler copies
    // the function pointer and e, because both row and e are gone when it runs.
    for (const SiblingRow& row : kSiblings)
        if (row.menuItem && row.run) editor.action(captionedAction(row.menuItem)).run = [e, run = row.run] { run(*e); };
}

}  // namespace morvel::transfer
