/*
 * Stores every loaded bill again, one at a time, and reports how many were saved and which were
 * refused. batchResave checks the rights, collects the bill ids in a BatchResave and runs a
 * ResaveWindow, whose step() handles one bill and redraws the count. Because each step moves the
 * current record, batchResave notes the starting bill and returns to it before showing the
 * summary.
 */
#include "transfer/resave.h"

#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "transfer/messages.h"

namespace morvel::transfer {

namespace {

// The flag lifts the approval and offset guards for exactly one bill's edit and save, however
// that ends.
struct ResaveFlag {
    // Refers to the editor's own flag and leaves it false rather than at its earlier value, so two
    // of these must not be nested.
    bool& flag;
    explicit ResaveFlag(bool& f) : flag(f) { flag = true; }
    ~ResaveFlag() { flag = false; }
};

std::string fill(std::string text, int a, int b) {
    // Both placeholders must be in the text: otherwise find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find("%1"), 2, std::to_string(a));
    text.replace(text.find("%2"), 2, std::to_string(b));
    return text;
}

}  // namespace

BatchResave::BatchResave(Editor& editor) : editor_(editor) {
    RecordSet& m = editor.CDS_SaleMaster;
    if (!m.active() || m.isEmpty()) return;
    m.fetchAll();
    const int id = billFields(editor).master.MASTERBILLID.index();
    // Ids are kept rather than row numbers, so a step can find its bill again even if saving has
    // moved rows.
    for (int r = 0; r < m.recordCount(); ++r) bills_.push_back(m.valueAt(r, id).toText());
}

bool BatchResave::step() {
    if (next_ >= total()) return false;
    // next_ advances before the work, so a refused bill is not tried again and done() counts it
    // too. With 3 bills the calls return true, true, false.
    const std::string billId = bills_[next_++];
    RecordSet& m = editor_.CDS_SaleMaster;
    ToolbarHooks& hooks = editor_.toolbarHooks;
    bool ok = false;
    {
        ResaveFlag flag(editor_.shared.batchResave);
        ok = editor_.run([&] {
            // Without this Abort, a bill that is not found would leave the edit to whichever bill
            // is current.
            if (!m.locate("MASTERBILLID", Value(billId))) throw Abort{};
            if (hooks.editBill) hooks.editBill();
            else m.edit();
            if (hooks.saveBill) hooks.saveBill();
            else m.post();
        });
    }
    // A bill left half-way is not carried into the next one.
    if (m.isEditing()) editor_.run([&] {
        if (hooks.cancelBill) hooks.cancelBill();
        else m.cancel();
    });
    (ok ? saved_ : refused_).push_back(billId);
    return next_ < total();
}

std::string BatchResave::summary(bool cancelled) const {
    std::string text = fill(cancelled ? msg::kResaveCancelled : msg::kResaveDone, static_cast<int>(saved_.size()),
                            static_cast<int>(refused_.size()));
    if (!refused_.empty()) {
        text += "\n";
        text += msg::kResaveRefused;
        for (size_t i = 0; i < refused_.size(); ++i) text += (i ? ", " : "") + refused_[i];
    }
    return text;
}

ResaveWindow::ResaveWindow(BatchResave& run) : Window(msg::kBatchResave), run_(run) {
    ControlState& progress = controls.declare(msg::kResaveProgress);
    progress.readOnly = true;
    showProgress();
    buttons[msg::kResaveCancel].run = [this] { cancel(); };
}

bool ResaveWindow::step() {
    const bool more = run_.step();
    showProgress();
    return more;
}

void ResaveWindow::showProgress() {
    controls.at(msg::kResaveProgress).text = std::to_string(run_.done()) + " / " + std::to_string(run_.total());
    controls.notify(msg::kResaveProgress);
}

void batchResave(Editor& editor) {
    editor.requireRight("S_EDIT");
    editor.requireRight("S_POST");
    RecordSet& m = editor.CDS_SaleMaster;
    if (m.isEditing() || !m.active() || m.isEmpty()) throw Abort{};
    const std::string current = billFields(editor).master.MASTERBILLID.text();

    BatchResave run(editor);
    ResaveWindow window(run);
    window.execute(editor.prompter);
    const bool cancelled = run.done() < run.total();
    // Skipped while a bill is still in editing, because locating would move off it.
    if (!m.isEditing() && !current.empty()) editor.run([&] { m.locate("MASTERBILLID", Value(current)); });
    editor.prompter.message(run.summary(cancelled));
}

void installResave(Editor& editor) {
    Editor* e = &editor;
    Action& a = editor.action(ActionId::BatchResave);
    a.shortcut = "Ctrl+Alt+A";
    a.visible = false;
    a.run = [e] { batchResave(*e); };
}

}  // namespace morvel::transfer
