#include "bill/aftersave.h"

#include "bill/BillState.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"

namespace morvel::bill {

void afterSave(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    const std::string billId = billFields(editor).master.MASTERBILLID.text();

    // What was just written is now what the bill was loaded as: a later cancel must not bring back
    // lines the save already removed.
    if (editor.CDS_SaleSub.active()) editor.CDS_SaleSub.mergeChangeLog();
    m.mergeChangeLog();

    steps(editor).syncVoucherAfterSave(billId);
    editor.setActionEnabled(ActionId::TerminalRead, false);
    steps(editor).uploadAfterSave(billId);
    if (editor.prefs.post_insert) m.append();
}

void installAfterSave(Editor& editor) {
    editor.CDS_SaleMaster.on(RecordSet::Event::AfterPost, [&editor](RecordSet&) { afterSave(editor); });
}

}  // namespace morvel::bill
