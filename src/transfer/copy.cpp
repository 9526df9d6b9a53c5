/*
 * Makes new bills out of the bill on screen, through the same two record sets that hold it. Both
 * ways therefore first take the source into memory, then call bill::newBill, then fill the new
 * bill from memory. copyBill does this once and leaves the result unsaved. The batch path gathers
 * customer numbers and runs a progress window whose idle() makes and saves one bill per call until
 * the list ends or a bill fails.
 */
#include "transfer/copy.h"

#include "lines/Lines.h"

#include <memory>
#include <sstream>

#include "bill/Bill.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "lookup/LookupDialog.h"
#include "transfer/messages.h"

namespace morvel::transfer {

inline constexpr const char* kBatchEntry = caption::BatchCopy;
inline constexpr const char* kProgress = "Lbl_Progress";

namespace {

// A copy must not claim the original's number, invoice, approval or front-counter transaction.
bool keptFromCopy(const SaleMasterFields& h, const Field* f) {
    // Fields are matched by address, not by name, so `f` must belong to the record set that `h` is
    // bound to.
    return f == &h.MASTERBILLID || f == &h.AGREE || f == &h.INVOICE_NUM || f == &h.INVOICE_DATE ||
           f == &h.SAL_DATE || f == &h.SAL_NO;
}

void clearIfSet(Field& f) {
    if (!f.text().empty()) f.set(Value(std::string()));
}

}  // namespace

void copyBill(Editor& editor) {
    editor.requireRight("S_INSERT");
    RecordSet& m = editor.CDS_SaleMaster;
    RecordSet& s = editor.CDS_SaleSub;
    const SaleMasterFields& h = billFields(editor).master;
    if (!m.active() || m.isEmpty()) return;
    const std::string note = h.NOTE.text();
    // Values are held as text beside their field pointers, because the same fields show the new
    // bill once newBill has run.
    std::vector<std::pair<Field*, std::string>> header;
    for (const auto& f : m.fields())
        if (!f->calculated() && !keptFromCopy(h, f.get())) header.emplace_back(f.get(), f->text());
    RecordSet copied("CDS_CopiedLines");
    copied.copyFrom(s);

    bill::newBill(editor);
    try {
        for (auto& [field, text] : header) field->set(Value(text));
        // This must follow the loop, which has just copied the source's own amounts. A source with
        // TOTAL_MONEY 1000, RECED_AMT 400 and SURPLUS 600 gives a copy with 1000, 0 and 1000.
        h.SURPLUS.set(h.TOTAL_MONEY.value());
        h.RECED_AMT.set(0.0);
        h.AGREE.set(storedFlag(false));
        for (Field* f : {&h.INVOICE_NUM, &h.INVOICE_DATE, &h.SAL_DATE, &h.SAL_NO}) clearIfSet(*f);
        // NOTE is set a second time, so the source's text stands whatever the sets in between did
        // to it.
        h.NOTE.set(note);
        auto rows = copied.rowSource();
        s.openFrom(*rows);
        // The lines come over whole, without their rules: a bill stored before amounts were held
        // to their range must not be copied into a new one that then cannot be saved right.
        lines::requireBillInRange(editor);
    } catch (...) {
        // Half a copy is no copy: the operator is back on the bill he copied.
        m.cancel();
        throw;
    }
}

// Must be built while the source bill is still on screen: the first makeBill replaces it, and
// every later bill is filled from the members taken here.
BatchCopyWindow::BatchCopyWindow(Editor& editor, std::vector<std::string> customers)
    : Window(kBatchEntry), editor_(editor), customers_(std::move(customers)) {
    RecordSet& s = editor.CDS_SaleSub;
    const BillFields& f = billFields(editor);
    billDate_ = f.master.BILL_DATE.text();
    chgUser_ = f.master.CHG_USER.text();
    note_ = f.master.NOTE.text();
    const int code = f.sub.TEMPPRODID.index(), qty = f.sub.V_QTY.index(), give = f.sub.V_GIVE_QTY.index(),
              price = f.sub.B_PRICE.index();
    for (int r = 0; r < s.recordCount(); ++r)
        lines_.push_back({s.valueAt(r, code), s.valueAt(r, qty), s.valueAt(r, give), s.valueAt(r, price)});
    controls.declare(kProgress).text = "0/" + std::to_string(customers_.size());
    controls.at(kProgress).readOnly = true;
    buttons["取消"].run = [this] { cancel(); };
}

// Unlike copyBill, this enters each line field by field and posts it, and carries over just the
// customer, date, user, note and four values per line.
void BatchCopyWindow::makeBill(const std::string& customer) {
    RecordSet& m = editor_.CDS_SaleMaster;
    RecordSet& s = editor_.CDS_SaleSub;
    const BillFields& f = billFields(editor_);
    bill::newBill(editor_);
    try {
        f.master.CUST_ID.set(customer);
        f.master.BILL_DATE.set(billDate_);
        f.master.CHG_USER.set(chgUser_);
        f.master.NOTE.set(note_);
        f.master.SURPLUS.set(f.master.TOTAL_MONEY.value());
        f.master.RECED_AMT.set(0.0);
        s.disableControls();
        // The guard turns the views on again on every way out. On an exception it runs before the
        // catch block, so the cancel below happens with the views enabled.
        struct Enable {
            RecordSet& s;
            ~Enable() { s.enableControls(); }
        } enable{s};
        for (const CopiedLine& l : lines_) {
            s.append();
            f.sub.TEMPPRODID.set(l.TEMPPRODID);
            f.sub.V_QTY.set(l.V_QTY);
            f.sub.V_GIVE_QTY.set(l.V_GIVE_QTY);
            // The price goes in last, so the source's price replaces any that setting the product
            // or the quantities may bring in.
            f.sub.B_PRICE.set(l.B_PRICE);
            s.post();
        }
        bill::saveBill(editor_);
    } catch (...) {
        // A bill with a refused line is not saved short of it: it is dropped and the run stops.
        if (m.isEditing()) m.cancel();
        throw;
    }
}

// With three customers, calls one to three each save a bill and return true; the fourth finds
// next_ at 3, accepts and returns false. If the second bill fails, the window is cancelled with
// saved() at 1, and the first bill stays stored.
bool BatchCopyWindow::idle() {
    if (!isOpen()) return false;
    if (next_ >= customers_.size()) {
        accept();
        return false;
    }
    const std::string customer = customers_[next_++];
    try {
        makeBill(customer);
    } catch (const Abort&) {
        // An Abort carries no text to show, so the operator gets just the warning naming the
        // customer; other exceptions show their own message first.
        editor_.prompter.warning(std::string(msg::kBatchStopped) + " " + customer);
        cancel();
        return false;
    } catch (const std::exception& e) {
        editor_.prompter.error(e.what());
        editor_.prompter.warning(std::string(msg::kBatchStopped) + " " + customer);
        cancel();
        return false;
    }
    ++saved_;
    controls.at(kProgress).text = std::to_string(next_) + "/" + std::to_string(customers_.size()) + " " + customer;
    controls.notify(kProgress);
    return true;
}

int batchCopyTo(Editor& editor, const std::vector<std::string>& customers) {
    editor.requireRight("S_INSERT");
    editor.requireRight("S_POST");
    if (customers.empty()) return 0;
    BatchCopyWindow progress(editor, customers);
    progress.execute(editor.prompter);
    // The count is read from the window and not from the result of execute, so it also holds after
    // a cancelled run.
    return progress.saved();
}

void batchCopy(Editor& editor) {
    editor.requireRight("S_INSERT");
    editor.requireRight("S_POST");
    std::vector<std::string> customers;
    {
        // The inner scope ends the dialog before the progress window opens.
        lookup::LookupDialog dlg(editor,
                                 {.TableName = "CUSTOMER",
                                  .columns = {{"CUST_ID", "客戶編號"}, {"CUST_NAME", "客戶名稱"}},
                                  .IniSection = "CUSTOMER",
                                  .multiSelect = true},
                                 &editor.CDS_CUST);
        if (!dlg.Execute()) return;
        // The marked numbers come back as one text with a number per line; blank lines are
        // dropped.
        std::istringstream in(dlg.SelectedValues("CUST_ID"));
        for (std::string id; std::getline(in, id);)
            if (!id.empty()) customers.push_back(id);
    }
    batchCopyTo(editor, customers);
}

void installCopy(Editor& editor) {
    Editor* e = &editor;
    editor.toolbarHooks.copyBill = [e] { copyBill(*e); };
    editor.action(ActionId::BatchCopy).run = [e] { batchCopy(*e); };
}

}  // namespace morvel::transfer
