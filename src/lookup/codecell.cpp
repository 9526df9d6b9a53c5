#include "lookup/codecell.h"

#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "lookup/ProductPicker.h"

namespace morvel::lookup {

bool pickForCodeCell(Editor& editor, const std::string& typed) {
    auto picker = ProductPicker::forCodeCell(editor, editor.prefs.PID_CLASS, typed);
    if (!picker->Execute()) return false;
    RecordSet& lines = editor.CDS_SaleSub;
    const auto codes = state(editor).PickedCodes;
    if (codes.empty()) {
        if (!lines.isEditing()) {
            if (lines.isEmpty()) lines.append();
            else lines.edit();
        }
        billFields(editor).sub.TEMPPRODID.setText(state(editor).PickedCode);
        return true;
    }
    // The line being started is replaced by the collected ones; each append stores the one before,
    // and the last stays open.
    if (lines.state() == DataSetState::Insert) lines.cancel();
    for (const auto& code : codes) {
        lines.append();
        billFields(editor).sub.TEMPPRODID.setText(code);
    }
    return true;
}

}  // namespace morvel::lookup
