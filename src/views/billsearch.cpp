/*
 * Finds bills for the sales editor in two ways: by a typed number or through the lookup dialog.
 * Both refuse to run while the master set is being edited, then either replace the loaded headers
 * inside reloadBillList or just move to the chosen record. installBillSearch connects the two
 * searches to the controls, the toolbar hook and the actions. An empty department setting means no
 * restriction by department.
 */
#include "views/billsearch.h"

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/BillList.h"
#include "entry/Editor.h"
#include "lookup/LookupDialog.h"
#include "lookup/LookupState.h"
#include "platform/text.h"
#include "views/messages.h"

namespace morvel::views {

namespace {
// The header list is read in packets, so reloading a million bills costs what opening the editor does.
constexpr int kPacketRecords = 500;

// Leaves by throwing Abort, so callers need no check of their own, but the call has to come before
// they prompt or touch a record set.
void refuseUnlessBrowsing(Editor& editor) {
    if (!editor.CDS_SaleMaster.isEditing()) return;
    editor.prompter.warning(msg::kNotBrowsing);
    throw Abort{};
}

/// The department restriction on a search's table, with the ordering when asked.
lookup::SqlQuery departmentTail(Editor& editor, bool ordered) {
    lookup::SqlQuery tail;
    if (!editor.settings.PD_DEPID.empty()) {
        // The tail opens with AND and so needs a condition in front of it; the department travels
        // as a bound parameter.
        tail.sql = " AND PD_DEPID = :PD_DEPID";
        tail.params.push_back({"PD_DEPID", editor.settings.PD_DEPID});
    }
    if (ordered) tail.sql += " ORDER BY MASTERBILLID";
    return tail;
}
}  // namespace

void lookupSearch(Editor& editor, LookupSearch kind) {
    refuseUnlessBrowsing(editor);
    RecordSet& m = editor.CDS_SaleMaster;
    const bool lines = kind == LookupSearch::Lines;
    lookup::LookupSpec lookupSpec;
    lookupSpec.TableName = lines ? "SAL_SUB" : "SAL_MASTER";
    lookupSpec.IniSection = lookupSpec.TableName;
    lookupSpec.SqlTail = departmentTail(editor, kind != LookupSearch::Toolbar);
    lookup::LookupDialog dialog(editor, lookupSpec, lines ? &editor.CDS_SaleSub : &m);
    if (!dialog.Execute()) return;
    // Both values are taken out before the filter below can replace the rows of the set the dialog
    // was opened on.
    const Value bill = dialog.ValueOf("MASTERBILLID");
    const Value product = lines ? dialog.ValueOf("TEMPPRODID") : Value();
    if (kind == LookupSearch::Filter) {
        const lookup::SqlQuery& found = lookup::state(editor).LastSearchSQL;
        if (!found.empty())
            reloadBillList(editor, [&] { editor.openQuery(m, found.sql, found.params, kPacketRecords); });
    }
    // The bill comes first: when it is not among the loaded headers the search ends here, and no
    // line is looked for.
    if (!m.locate("MASTERBILLID", bill)) return;
    if (lines) editor.CDS_SaleSub.locate("TEMPPRODID", product);
}

void numberSearch(Editor& editor, bool ownDepartment) {
    RecordSet& m = editor.CDS_SaleMaster;
    refuseUnlessBrowsing(editor);
    const std::string number =
        editor.prompter.input(msg::kNumberSearchCaption, msg::kNumberSearchPrompt, "").value_or("");
    // No bill has a number longer than its column: such input finds nothing without asking the
    // server (which would refuse the parameter), and the list stays as it is.
    if (utf8Length(number) > billFields(editor).master.MASTERBILLID.size()) editor.refuse(msg::kNoSuchBill);
    std::string sql = "select * from SAL_MASTER where MASTERBILLID = :MASTERBILLID";
    db::Params params{{"MASTERBILLID", number}};
    if (ownDepartment && !editor.settings.PD_DEPID.empty()) {
        sql += " and PD_DEPID = :PD_DEPID";
        params.push_back({"PD_DEPID", editor.settings.PD_DEPID});
    }
    reloadBillList(editor, [&] {
        editor.openQuery(m, sql, params);
        // The fallback runs within the same reload, so a number without a match ends with the list
        // opened again in packets rather than with an empty set.
        if (!m.isEmpty()) return;
        editor.prompter.warning(msg::kNoSuchBill);
        editor.openBillList("", kPacketRecords);
    });
}

void installBillSearch(Editor& editor) {
    editor.controls.onChange[ctl::BillIdEdit] = [&editor] { numberSearch(editor, false); };
    editor.controls.onChange[ctl::BillIdButton] = [&editor] { numberSearch(editor, true); };
    editor.toolbarHooks.search = [&editor] { lookupSearch(editor, LookupSearch::Toolbar); };
    editor.action(ActionId::HeaderSearch).run = [&editor] { lookupSearch(editor, LookupSearch::Header); };
    editor.action(ActionId::LineSearch).run = [&editor] { lookupSearch(editor, LookupSearch::Lines); };
    editor.action(ActionId::FilterSearch).run = [&editor] { lookupSearch(editor, LookupSearch::Filter); };
}

}  // namespace morvel::views
