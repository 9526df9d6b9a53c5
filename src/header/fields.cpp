/*
 * Holds the rules of the header's coded fields and shows the matching names beside the codes.
 * Depending on the field, a validation looks up a name, refuses with a message, a focus change and
 * Abort, or sets what depends on the value, such as the invoice date or the consignee boxes.
 * Outside an edit the scroll, open and cancel events redo the display part for the current bill.
 * The note commands share the clipboard text kept in HeaderState.
 */
#include "header/fields.h"

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "header/HeaderState.h"
#include "header/messages.h"
#include "lookup/LookupDialog.h"

namespace morvel::header {

namespace {

const char* const kEmployeeName = "SELECT EMPLOYEE_NAME FROM EMPLOYEE WHERE EMPLOYEE_ID = :EMPLOYEE_ID";
const char* const kProject = "SELECT PROJ_NAME, CUST_ID FROM PROJ_ITEM WHERE PROJ_ID = :PROJ_ID";
const char* const kDepartment = "SELECT DEP_NAME FROM ACC_DEPART WHERE DEP_NO = :DEP_NO";
const char* const kEmployees = "select EMPLOYEE_ID, EMPLOYEE_NAME from EMPLOYEE order by EMPLOYEE_ID";
const char* const kAccounts = "select * from ACC_KIND ORDER BY ACC_NO";

void showText(Editor& editor, const char* control, const std::string& text) {
    editor.controls.at(control).text = text;
    editor.controls.notify(control);
}

// SALES_ID validation: the name follows the code when the code is an employee; never refuses.
void salespersonValidate(Editor& editor, Field& f) {
    auto q = editor.read().query(kEmployeeName, {{"EMPLOYEE_ID", f.text()}});
    if (!q->eof()) billFields(editor).master.SALES_NAME.setText(q->text(0));
}

// PROJ_ID validation: a project bound to another customer is refused; an unknown code is accepted
// with no name.
void projectValidate(Editor& editor, Field& f) {
    RecordSet& m = f.dataSet();
    if (!m.isEditing()) return;
    auto q = editor.read().query(kProject, {{"PROJ_ID", f.text()}});
    const std::string name = q->eof() ? std::string() : q->text("PROJ_NAME");
    const std::string customer = q->eof() ? std::string() : q->text("CUST_ID");
    // A project with no customer of its own fits any bill. On a bill for C01, a project bound to
    // C02 is refused, while one with an empty CUST_ID passes.
    if (!customer.empty() && customer != billFields(editor).master.CUST_ID.text()) {
        editor.prompter.warning(msg::kProjectCustomer);
        editor.prompter.focus(ctl::ProjId);
        throw Abort{};
    }
    // Reached only once the project is accepted, so a refused code leaves the shown name alone; an
    // unknown code clears it.
    showText(editor, ctl::ProjName, name);
}

void businessNumberValidate(Editor& editor, Field& f) {
    if (isValidBusinessNumber(f.text())) return;
    editor.prompter.message(msg::kBusinessNumBad);
    editor.prompter.focus(ctl::BusinessNum);
    throw Abort{};
}

// A bill that will carry an invoice is invoiced on its own date unless the operator says otherwise.
void invoiceClassValidate(Editor& editor, Field& f) {
    if (f.dataSet().state() != DataSetState::Insert) return;
    // Any class but "不開" carries an invoice, one this editor does not list included.
    const std::string entry = f.text();
    // "0,不開" leaves INVOICE_DATE alone and "6,電子式" copies the bill date. An entry such as "9"
    // reads as Unknown, not None, so it copies the date as well.
    if (entry.empty() || invoiceClassOf(entry) == InvoiceClass::None) return;
    const SaleMasterFields& head = billFields(editor).master;
    head.INVOICE_DATE.setText(head.BILL_DATE.text());
}

bool isMailed(const Field& freight) { return freightKindOf(freight.text()) == FreightKind::Mailed; }

/// The "指定寄貨" tick and the boxes it enables.
void setShipTo(Editor& editor, bool ticked) {
    editor.controls.at(ctl::ShipTo).checked = ticked;
    editor.controls.notify(ctl::ShipTo);
    for (const char* box : {ctl::RecMem, ctl::RecPhone, ctl::RecAdd}) {
        editor.controls.at(box).enabled = ticked;
        editor.controls.notify(box);
    }
}

void showDepartment(Editor& editor, const std::string& depNo) {
    // Starts empty, so that an empty or unknown code clears the name left by the bill shown
    // before.
    std::string name;
    if (!depNo.empty()) {
        auto q = editor.read().query(kDepartment, {{"DEP_NO", depNo}});
        if (!q->eof()) name = q->text(0);
    }
    showText(editor, ctl::DepName, name);
}

// Makes no customer check, unlike projectValidate, because it only displays the code a bill
// already holds.
void showProjectName(Editor& editor, const std::string& projId) {
    std::string name;
    if (!projId.empty()) {
        auto q = editor.read().query(kProject, {{"PROJ_ID", projId}});
        if (!q->eof()) name = q->text("PROJ_NAME");
    }
    showText(editor, ctl::ProjName, name);
}

}  // namespace

// Multiplies each digit by its weight and adds up the digits of the products, so 6 × 2 = 12 counts
// as 3; the sum must divide by 5. 12345676 gives 1+4+3+8+5+3+10+6 = 40 and passes, 12345678 gives
// 42 and fails. An empty number passes, so a customer without one can still be put on a bill.
bool isValidBusinessNumber(const std::string& number) {
    if (number.empty()) return true;
    if (number.size() != 8) return false;
    static const int weights[8] = {1, 2, 1, 2, 1, 2, 4, 1};
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = number[i];
        if (c < '0' || c > '9') return false;
        const int product = (c - '0') * weights[i];
        sum += product / 10 + product % 10;
    }
    if (sum % 5 == 0) return true;
    // With a 7 in the seventh place, 4 × 7 = 28 may count as 1 instead of 10.
    return number[6] == '7' && (sum + 1) % 5 == 0;
}

// Opens a list on first use and leaves an open one as it is, without reading it again. The list is
// recognised by its address, so the caller must pass the editor's own record set; any other is
// ignored.
void openList(Editor& editor, RecordSet& list) {
    if (list.active()) return;
    if (&list == &editor.CDS_Emp) editor.openQuery(list, kEmployees);
    else if (&list == &editor.CDS_AccKind) editor.openQuery(list, kAccounts);
}

void pickProject(Editor& editor) {
    if (!editor.CDS_SaleMaster.isEditing()) return;
    lookup::LookupSpec lookupSpec;
    lookupSpec.TableName = "PROJ_ITEM";
    lookupSpec.IniSection = "PROJ_ITEM";
    lookupSpec.keyColumns = {"PROJ_ID"};
    lookup::LookupDialog dialog(editor, lookupSpec, &editor.CDS_PROJ);
    if (!dialog.Execute()) return;
    // PROJ_ID's onValidate is projectValidate, so a picked project bound to another customer is
    // refused there; the dialog itself is given no such condition.
    billFields(editor).master.PROJ_ID.setText(dialog.ValueOf("PROJ_ID").toText());
}

// Copies from the box and not from the field, and needs no edit, so a note can be taken from a
// bill that is only being browsed.
void copyNote(Editor& editor) { headerState(editor).noteClipboard = editor.controls.at(ctl::Note).text; }

void pasteNote(Editor& editor) {
    const std::string& clip = headerState(editor).noteClipboard;
    if (!editor.CDS_SaleMaster.isEditing()) return;
    Field& noteField = billFields(editor).master.NOTE;
    std::string note = noteField.text();
    // Puts the pasted text on a line of its own: "A" and a clip "B" give "A", a line break and
    // "B". A note that is empty or already ends in a line break gets no extra one.
    if (!note.empty() && note.back() != '\n') note += '\n';
    noteField.setText(note + clip);
}

void installFields(Editor& editor) {
    RecordSet& m = editor.CDS_SaleMaster;
    const SaleMasterFields& head = billFields(editor).master;
    head.SALES_ID.onValidate = [&editor](Field& f) { salespersonValidate(editor, f); };
    head.PROJ_ID.onValidate = [&editor](Field& f) { projectValidate(editor, f); };
    head.BUSINESS_NUM.onValidate = [&editor](Field& f) { businessNumberValidate(editor, f); };
    head.INVOICE_CLASS.onValidate = [&editor](Field& f) { invoiceClassValidate(editor, f); };
    head.FR_FLAG.onValidate = [&editor](Field& f) { setShipTo(editor, isMailed(f)); };
    head.DEP_NO.onValidate = [&editor](Field& f) { showDepartment(editor, f.text()); };

    editor.controls.onChange[ctl::ProjButton] = [&editor] { pickProject(editor); };
    // Passes the box's own new state back in, so that the three consignee boxes follow the tick.
    editor.controls.onChange[ctl::ShipTo] = [&editor] { setShipTo(editor, editor.controls.at(ctl::ShipTo).checked); };
    editor.action(ActionId::CopyNote).run = [&editor] { copyNote(editor); };
    editor.action(ActionId::PasteNote).run = [&editor] { pasteNote(editor); };
    setShipTo(editor, false);

    // The boxes beside the codes, and the consignee group, follow the bill on screen.
    auto follow = [&editor, &head](RecordSet& set) {
        // During an edit the validations above keep these boxes current, and a tick set by hand
        // must not be undone.
        if (set.isEditing()) return;
        // With no bill to show, both names are cleared and the consignee boxes are switched off.
        const bool any = set.active() && !set.isEmpty();
        showDepartment(editor, any ? head.DEP_NO.text() : "");
        showProjectName(editor, any ? head.PROJ_ID.text() : "");
        setShipTo(editor, any && isMailed(head.FR_FLAG));
    };
    m.on(RecordSet::Event::AfterScroll, follow);
    m.on(RecordSet::Event::AfterOpen, follow);
    m.on(RecordSet::Event::AfterCancel, follow);
}

}  // namespace morvel::header
