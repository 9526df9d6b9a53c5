#include "views/billsearch.h"

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "views/messages.h"

namespace morvel::views {

namespace {
// The header list is read in packets, so reloading a million bills costs what opening the editor does.
constexpr int kPacketRecords = 500;
}  // namespace

void numberSearch(Editor& editor, bool ownDepartment) {
    RecordSet& m = editor.CDS_SaleMaster;
    if (m.isEditing()) {
        editor.prompter.warning(msg::kNotBrowsing);
        throw Abort{};
    }
    const std::string number =
        editor.prompter.input(msg::kNumberSearchCaption, msg::kNumberSearchPrompt, "").value_or("");
    std::string sql = "select * from SAL_MASTER where MASTERBILLID = :MASTERBILLID";
    db::Params params{{"MASTERBILLID", number}};
    if (ownDepartment && !editor.settings.PD_DEPID.empty()) {
        sql += " and PD_DEPID = :PD_DEPID";
        params.push_back({"PD_DEPID", editor.settings.PD_DEPID});
    }
    editor.openQuery(m, sql, params);
    if (!m.isEmpty()) return;
    editor.prompter.warning(msg::kNoSuchBill);
    editor.openQuery(m, "select * from SAL_MASTER order by MASTERBILLID", {}, kPacketRecords);
}

void installBillSearch(Editor& editor) {
    editor.controls.onChange[ctl::BillIdEdit] = [&editor] { numberSearch(editor, false); };
    editor.controls.onChange[ctl::BillIdButton] = [&editor] { numberSearch(editor, true); };
}

}  // namespace morvel::views
