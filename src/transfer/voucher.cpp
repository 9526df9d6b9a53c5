/*
 * Keeps a bill and its accounting voucher in step. The accounting preference decides the
 * direction: when it is on, the separate posting program is started for the bill; when it is off,
 * the voucher is deleted here. Both the button and the step after a save follow that choice and
 * then reread ACC_MAIN to fill the boxes. The boxes also follow the master record set as it opens
 * or scrolls.
 */
#include "transfer/voucher.h"

#include "platform/db/WriteTransaction.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "platform/files/Ini.h"
#include "transfer/messages.h"
#include "transfer/siblings.h"

namespace morvel::transfer {

namespace {

// Gives an empty string when no bill is open, which refreshVoucherBoxes takes as a reason to skip
// the query and clear the boxes.
std::string currentBillId(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (!m.active() || m.isEmpty()) return {};
    return billFields(editor).master.MASTERBILLID.text();
}

void setBox(Editor& editor, const char* name, const std::string& text) {
    // The text is stored before the notification, so that whoever is notified reads the new value.
    editor.controls.at(name).text = text;
    editor.controls.notify(name);
}

// "傳票拋轉".
void postVoucherButton(Editor& editor) {
    const std::string billId = currentBillId(editor);
    if (editor.prefs.acc_check) {
        // The question comes up only when a voucher exists; answering no leaves that voucher as it
        // is.
        if (!findVoucher(editor.read(), billId) || editor.prompter.question(msg::kRepostVoucher))
            startPosting(editor, billId);
    } else {
        deleteVoucher(editor, billId);
    }
    refreshVoucherBoxes(editor, billId);
}

// "傳票開啟": the voucher library reads the number to show from public.ini.
void openVoucherButton(Editor& editor) {
    IniFile ini(editor.hostFile("public.ini"));
    // The number comes from the box as shown, not from a new query, and has to be saved before the
    // launch for the library to find it.
    ini.writeString("ACCBILL", "MASTERBILLID", editor.controls.at(ctl::VoucherId).text);
    ini.save();
    launch(editor, Sibling::VoucherBook);
}

}  // namespace

std::optional<std::string> findVoucher(db::Connection& c, const std::string& billId) {
    auto q = c.query("SELECT MASTERBILLID, SOURCE_ID FROM ACC_MAIN WHERE SOURCE_ID = :SOURCE_ID AND SOURCE_FLAG = 'G'",
                     {{"SOURCE_ID", billId}});
    if (q->eof()) return std::nullopt;
    return q->text("MASTERBILLID");
}

void deleteVoucherIn(db::Connection& c, const std::string& billId) {
    // The number has to be read first: the ACC_MAIN row is the link from bill to voucher, and once
    // it is gone the ACC_MAST row could not be found.
    const auto voucher = findVoucher(c, billId);
    if (!voucher) return;
    c.execute("DELETE FROM ACC_MAIN WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", *voucher}});
    c.execute("DELETE FROM ACC_MAST WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", *voucher}});
}

void deleteVoucher(Editor& editor, const std::string& billId) {
    // Most bills have none: a look on the read connection spares them a write transaction, whose
    // start and commit are forced writes. One found is looked up again inside the transaction.
    if (!findVoucher(editor.read(), billId)) return;
    // Each run of this body opens its own transaction, so a repeat starts again from the lookup.
    db::retryOnConflict([&] {
        db::WriteTransaction tx(editor.write());
        deleteVoucherIn(tx.connection(), billId);
        tx.commit();
        return 0;
    });
}

void startPosting(Editor& editor, const std::string& billId) {
    launch(editor, Sibling::Posting, {billId, "G"});
}

void refreshVoucherBoxes(Editor& editor, const std::string& billId) {
    // All four are written to the boxes in every case, so a bill without a voucher clears what the
    // previous bill showed.
    std::string no, remark, dep, date;
    if (!billId.empty()) {
        auto q = editor.read().query("SELECT * FROM ACC_MAIN WHERE SOURCE_ID = :SOURCE_ID AND SOURCE_FLAG = 'G'",
                                     {{"SOURCE_ID", billId}});
        if (!q->eof()) {
            no = q->text("MASTERBILLID");
            remark = q->text("REMARK");
            dep = q->text("DEP_NO");
            date = q->text("CHG_DATE");
        }
    }
    setBox(editor, ctl::VoucherId, no);
    setBox(editor, ctl::VoucherSummary, remark);
    setBox(editor, ctl::VoucherDep, dep);
    setBox(editor, ctl::VoucherDate, date);
}

void syncVoucherAfterSave(Editor& editor, const std::string& billId) {
    if (editor.prefs.acc_check)
        startPosting(editor, billId);
    else
        deleteVoucher(editor, billId);
    refreshVoucherBoxes(editor, billId);
}

void installVoucher(Editor& editor) {
    // The handlers hold the editor by reference, so it must outlive them.
    editor.action(ActionId::PostVoucher).run = [&editor] { postVoucherButton(editor); };
    editor.action(ActionId::OpenVoucher).run = [&editor] { openVoucherButton(editor); };
    auto follow = [&editor](RecordSet&) { refreshVoucherBoxes(editor, currentBillId(editor)); };
    editor.CDS_SaleMaster.on(RecordSet::Event::AfterScroll, follow);
    editor.CDS_SaleMaster.on(RecordSet::Event::AfterOpen, follow);
}

}  // namespace morvel::transfer
