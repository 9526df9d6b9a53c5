#include "assembly/ScriptControls.h"

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Json.h"
#include "entry/Toolbar.h"
#include "entry/WindowScript.h"
#include "header/fields.h"
#include "platform/text.h"
#include "views/GridKeys.h"

namespace morvel::script {
namespace {

/// The rows a grid shows: the line grid by its columns' fields, another grid by its record set's.
std::string gridRows(RecordSet& set, const std::vector<std::string>& fields) {
    std::string rows = "[";
    if (set.active()) {
        for (int r = 0; r < set.recordCount(); ++r) {
            json::ObjectWriter w;
            for (const auto& name : fields)
                if (const Field* f = set.findField(name)) w.value(name, set.valueAt(r, f->index()));
            rows += (r ? "," : "") + w.done();
        }
    }
    return rows + "]";
}

/// The lists the header's lookup drop-downs offer: the list and the column whose values are the
/// entries.
struct LookupList {
    const char* control;
    RecordSet Editor::*list;
    const char* column;
};
const LookupList kLookupLists[] = {
    {ctl::CustomerBox, &Editor::CDS_CUST, "CUST_ID"},     {ctl::Sales, &Editor::CDS_Emp, "EMPLOYEE_ID"},
    {ctl::ChgUser, &Editor::CDS_Emp, "EMPLOYEE_ID"},      {ctl::Carter, &Editor::CDS_Carter, "CARTER_ID"},
    {ctl::DepNo, &Editor::CDS_AccDep, "DEP_NO"},          {ctl::AccSalin, &Editor::CDS_AccKind, "ACC_NO"},
};

/// The entries a header drop-down offers now; its list is loaded first when it is not, as before
/// the drop-down opens.
std::vector<std::string> dropDownItems(Editor& ed, const std::string& control) {
    auto fixed = [](const auto& items) { return std::vector<std::string>(items.begin(), items.end()); };
    if (control == ctl::InvoiceClass) return ctl::invoiceClassItems();
    if (control == ctl::BillacType) return fixed(ctl::billacTypeItems);
    for (const LookupList& l : kLookupLists) {
        if (control != l.control) continue;
        RecordSet& list = ed.*l.list;
        ed.run([&] { header::openList(ed, list); });
        std::vector<std::string> items;
        const Field* f = list.active() ? list.findField(l.column) : nullptr;
        if (f)
            for (int r = 0; r < list.recordCount(); ++r) items.push_back(list.valueAt(r, f->index()).toText());
        return items;
    }
    return ed.controls.at(control).items;
}

// What "read" prints of each kind of control; each returns false for a name that is not its kind.
// They are tried in the order of kReaders.

bool readNamedControl(Editor& ed, const std::string& name, json::ObjectWriter& w) {
    const ctl::BoundBox* box = ctl::findBoundBox(name);
    if (!box && !ed.controls.has(name)) return false;
    ControlState state = ed.controls.has(name) ? ed.controls.at(name) : ControlState{};
    std::string text = state.text;
    // A header box bound to a field shows the field (the source number box, the customer box); it
    // takes typing only while the bill is entered and the field is not read-only.
    if (box) {
        RecordSet& m = ed.CDS_SaleMaster;
        const bool shown = m.active() && (!m.isEmpty() || m.isEditing());
        const Field& f = m.field(box->field);
        text = shown ? f.displayText() : "";
        state.readOnly = state.readOnly || !m.isEditing() || f.readOnly;
        if (startsWith(name, "Cmb_")) state.items = dropDownItems(ed, name);
        if (const ctl::BoundRadio* radio = ctl::findBoundRadio(name)) {
            state.index = -1;
            for (size_t i = 0; i < radio->values.size() && radio->values[i]; ++i)
                if (shown && f.text() == radio->values[i]) state.index = static_cast<int>(i);
            text = state.index >= 0 ? radio->captions[static_cast<size_t>(state.index)] : "";
        }
    } else if (isRadioGroupName(name)) {
        const bool chosen = state.index >= 0 && state.index < static_cast<int>(state.items.size());
        text = chosen ? state.items[static_cast<size_t>(state.index)] : "";
    }
    w.str("text", text);
    writeControlState(w, name, state, state.enabled && state.visible);
    return true;
}

/// A box's enabled, visible and readonly, written as a named control's are.
void writeState(json::ObjectWriter& w, bool enabled, bool visible, bool readOnly) {
    ControlState state;
    state.visible = visible;
    state.readOnly = readOnly;
    writeControlState(w, "", state, enabled);
}

/// A button of the toolbar, the header or a page by its name ("Btn_New"), or a glyph button whose
/// click is a handler of its own ("Btn_Proj").
bool readButton(Editor& ed, const std::string& name, json::ObjectWriter& w) {
    if (const auto id = toolbar::buttonAction(name)) {
        const bool has = ed.hasAction(*id);
        const Action* a = has ? &ed.actions().at(*id) : nullptr;
        w.str("text", actionCaption(*id));
        writeState(w, a && a->enabled && a->visible && a->run, !a || a->visible, false);
        return true;
    }
    if (!startsWith(name, "Btn_")) return false;
    if (!ed.controls.onChange.count(name)) return false;
    const bool enabled = ed.controls.changeHandler(name) && (!ed.controls.has(name) || ed.controls.at(name).enabled);
    w.str("text", "");
    writeState(w, enabled, true, false);
    return true;
}

bool readFieldBox(Editor& ed, const std::string& name, json::ObjectWriter& w) {
    RecordSet* set = nullptr;
    Field* f = boundField(ed, name, &set);
    if (!f) return false;
    const bool shown = set->active() && (!set->isEmpty() || set->isEditing());
    const bool editable = set->isEditing() && !f->readOnly && !f->calculated();
    w.str("text", shown ? f->displayText() : "");
    writeState(w, editable, true, !editable);
    return true;
}

bool readLineGrid(Editor& ed, const std::string& name, json::ObjectWriter& w) {
    if (name != ctl::LineGrid) return false;
    std::vector<std::string> fields;
    std::vector<GridColumnText> columns;
    for (const auto& col : ed.gridColumns) {
        if (!col.visible) continue;
        fields.push_back(col.field);
        columns.push_back({col.field, col.title, col.width});
    }
    const bool editing = ed.CDS_SaleMaster.isEditing();
    writeState(w, editing, true, !editing);
    w.raw("items", gridRows(ed.CDS_SaleSub, fields))
        .raw("columns", columnsText(columns));
    return true;
}

bool readRecordSetGrid(Editor& ed, const std::string& name, json::ObjectWriter& w) {
    RecordSet* grid = ed.findRecordSet(name);
    if (!grid) return false;
    std::vector<std::string> fields;
    for (const auto& f : grid->fields()) fields.push_back(f->name());
    writeState(w, true, true, true);
    w.raw("items", gridRows(*grid, fields))
        .raw("columns", columnsText(recordSetColumns(*grid)));
    return true;
}

constexpr bool (*kReaders[])(Editor&, const std::string&, json::ObjectWriter&) = {
    readNamedControl,   // a named control: text, enabled, list items
    readButton,         // a named button: its caption and enabled state
    readFieldBox,       // a box bound to a field ("CDS_SaleMaster.NOTE")
    readLineGrid,       // the line grid: the rows of its visible columns
    readRecordSetGrid,  // another grid, by its record set: every field's rows
};

}  // namespace

/// A bound field named as the window names its box ("CDS_SaleMaster.CUST_ID"), or null.
Field* boundField(Editor& ed, const std::string& name, RecordSet** set) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return nullptr;
    RecordSet* s = ed.findRecordSet(name.substr(0, dot));
    Field* f = s ? s->findField(name.substr(dot + 1)) : nullptr;
    if (set) *set = s;
    return f;
}

/// The line grid's column showing that field; -1 for none.
int gridColumnOf(const Editor& ed, const std::string& field) {
    for (size_t i = 0; i < ed.gridColumns.size(); ++i)
        if (ed.gridColumns[i].field == field) return static_cast<int>(i);
    return -1;
}

/// The operator's cursor goes to a control, or to a cell of the line grid ("CDS_SaleSub.V_QTY"):
/// the grid's current column follows.
void moveFocus(Editor& ed, const std::string& target) {
    ed.focusedControl = target;
    const std::string cell = std::string(ed.CDS_SaleSub.name()) + ".";
    if (!startsWith(target, cell)) return;
    if (int col = gridColumnOf(ed, target.substr(cell.size())); col >= 0) views::gridState(ed).column = col;
}

std::optional<std::string> readControl(Editor& ed, const std::string& name) {
    json::ObjectWriter w;
    w.str("control", name);
    for (auto reader : kReaders)
        if (reader(ed, name, w)) return w.done();
    return std::nullopt;
}

std::string focusText(Editor& ed) {
    const std::string& focus = ed.focusedControl;
    json::ObjectWriter w;
    const std::string cell = std::string(ed.CDS_SaleSub.name()) + ".";
    const std::string header = std::string(ed.CDS_SaleMaster.name()) + ".";
    if (focus == ctl::LineGrid || startsWith(focus, cell)) {
        const int column = views::gridState(ed).column;
        const bool known = column >= 0 && column < static_cast<int>(ed.gridColumns.size());
        w.str("focus", ctl::LineGrid).str("column", known ? ed.gridColumns[static_cast<size_t>(column)].field : "");
    } else if (focus.empty()) {
        w.raw("focus", "null");
    } else {
        std::string name = focus;
        // A header box bound to a field is named by its control name.
        if (startsWith(focus, header))
            for (const auto& box : ctl::boundBoxes)
                if (focus.substr(header.size()) == box.field) name = box.control;
        w.str("focus", name);
    }
    return w.done();
}


}  // namespace morvel::script
