/*
 * Keeps the typed bill-date box and the accounting-date picker in step with BILL_DATE and
 * ACC_DATE. During an edit, leaving the bill-date box or closing up the picker reads the typed
 * text and writes the field, and the field's validation sets the control again. A bill date goes
 * through the closing checks before it is stored. Scroll and open events refresh both controls
 * from the current bill.
 */
#include "header/dates.h"

#include <cctype>
#include <cstdio>

#include "bill/BillState.h"
#include "bill/closedperiods.h"
#include "bill/numbering.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"

namespace morvel::header {

namespace {

void showBillDate(Editor& editor, const std::string& date) {
    editor.controls.at(ctl::BillDate).text = date;
    editor.controls.notify(ctl::BillDate);
}

// An empty or invalid accounting date shows as today in the picker; ACC_DATE itself is not written
// here.
void setPicker(Editor& editor, const std::string& accDate) {
    auto& picker = editor.controls.at(ctl::AccDatePicker);
    picker.text = isValidDateText(accDate) ? accDate : editor.clock.today();
    editor.controls.notify(ctl::AccDatePicker);
}

// Bill date validation: only a bill being inserted is numbered and checked against the sales closing.
void billDateValidate(Editor& editor, Field& f) {
    const std::string date = f.text();
    if (f.dataSet().state() == DataSetState::Insert) {
        bill::prepareDate(editor, date);
        bill::checkCreateClosing(editor, date);
    }
    showBillDate(editor, date);
}

}  // namespace

void billDateBoxExit(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (!m.isEditing()) return;
    const std::string date = readTypedDate(editor.controls.at(ctl::BillDate).text);
    // A closed cost period ends the whole edit and not just the date entry: the bill is cancelled,
    // and Abort keeps the lines below from storing the date.
    if (bill::costClosedForEntry(editor, date)) {
        editor.prompter.focus(ctl::BillDate);
        m.cancel();
        throw Abort{};
    }
    bill::checkEntryTempClosing(editor, date);
    billFields(editor).master.BILL_DATE.setText(date);
}

void accDatePickerCloseUp(Editor& editor) {
    if (!editor.CDS_SaleMaster.isEditing()) return;
    const std::string date = readTypedDate(editor.controls.at(ctl::AccDatePicker).text);
    billFields(editor).master.ACC_DATE.setText(date);
}

void installDates(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    const SaleMasterFields& head = billFields(editor).master;
    Field& billDate = head.BILL_DATE;
    Field& accDate = head.ACC_DATE;
    billDate.onValidate = [&editor](Field& f) { billDateValidate(editor, f); };
    accDate.onValidate = [&editor](Field& f) { setPicker(editor, f.text()); };

    editor.controls.onExit[ctl::BillDate] = [&editor] { billDateBoxExit(editor); };
    // With no bill to show, the empty text makes setPicker fall back to today.
    editor.controls.onExit["ACC_DATE"] = [&editor, &m, &accDate] {
        setPicker(editor, m.active() && !m.isEmpty() ? accDate.text() : "");
    };
    editor.controls.onChange[ctl::AccDatePicker] = [&editor] { accDatePickerCloseUp(editor); };

    // While browsing the typed box follows the bill on screen.
    auto follow = [&editor, &billDate, &accDate](RecordSet& set) {
        showBillDate(editor, set.isEmpty() ? "" : billDate.text());
        setPicker(editor, set.isEmpty() ? "" : accDate.text());
    };
    m.on(RecordSet::Event::AfterScroll, follow);
    m.on(RecordSet::Event::AfterOpen, follow);
}

}  // namespace morvel::header
