#include "transfer/approval.h"

#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "platform/db/WriteTransaction.h"
#include "transfer/messages.h"
#include "transfer/siblings.h"

namespace morvel::transfer {

void toggleApproval(Editor& editor) {
    RecordSet& m = editor.CDS_SaleMaster;
    // The mark is written past the record set; a bill being edited would then be saved over it, or
    // refused by the save's check for changes made elsewhere, depending on timing.
    if (m.isEditing()) {
        editor.prompter.warning(msg::kNotBrowsing);
        throw Abort{};
    }
    if (!m.active() || m.isEmpty()) throw Abort{};
    const ApprovalMarking rule = approvalMarkingOf(editor.settings.SALCHKUD);
    if (rule == ApprovalMarking::Off) return;

    const SaleMasterFields& h = billFields(editor).master;
    const std::string billId = h.MASTERBILLID.text();
    // The toggle follows the mark the operator sees.
    const bool approving = !isYes(h.AGREE.text());
    // A save or deletion of the bill on another workstation at the same moment holds its row: the
    // statement waits for it and, meeting its commit as a conflict, runs again (on a deleted bill it
    // then changes nothing and the reload drops the bill).
    db::retryOnConflict([&] {
        if (approving && rule == ApprovalMarking::MarkAndDate)
            return editor.read().execute(
                "UPDATE SAL_MASTER SET AGREE = 'Y', ACC_DATE = :ACC_DATE WHERE MASTERBILLID = :MASTERBILLID",
                {{"ACC_DATE", editor.clock.today()}, {"MASTERBILLID", billId}});
        return editor.read().execute("UPDATE SAL_MASTER SET AGREE = :AGREE WHERE MASTERBILLID = :MASTERBILLID",
                                     {{"AGREE", storedFlag(approving)}, {"MASTERBILLID", billId}});
    });
    // The bill list's own refresh, which comes back to this bill.
    editor.action(ActionId::Refresh).run();
}

void startBatchApproval(Editor& editor) {
    editor.requireRight("S_AGREE");
    RecordSet& m = editor.CDS_SaleMaster;
    const std::string stockId = m.active() && !m.isEmpty() ? billFields(editor).master.STOCK_ID.text() : std::string();
    launch(editor, Sibling::BatchApproval, {"1", stockId});
}

void installApproval(Editor& editor) {
    Editor* e = &editor;
    editor.toolbarHooks.approve = [e] { toggleApproval(*e); };
}

}  // namespace morvel::transfer
