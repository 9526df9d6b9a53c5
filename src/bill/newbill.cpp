/*
 * Starts new bills and carries out the toolbar's bill commands. The commands only drive the header
 * record set; the work happens in handlers on its events, here and in the other bill modules.
 * Beginning a bill remembers the current one and fills in defaults, and cancelling undoes the line
 * changes and returns to the remembered bill. The two halves share BillBeforeNew, an editor part
 * that installNewBill adds before registering its handlers.
 */
#include "bill/newbill.h"

#include <utility>

#include "bill/Bill.h"
#include "bill/BillState.h"
#include "bill/guards.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/domain.h"

namespace morvel::bill {

namespace {

/// The bill on screen when a new one was begun: dropping the new bill gives the screen back to it,
/// not to whichever bill the list happens to end with (the last one read, in a list read in packets).
struct BillBeforeNew {
    // Empty when the list held no bill, in which case cancelling has nowhere to return to.
    Bookmark bill;
    // Noted before the cancel, because afterwards the record set's state no longer tells a dropped
    // new bill from an abandoned edit.
    bool cancellingInsert = false;
};


// Repeats the last saved date only when bills are entered in a run (post_insert) and that date is
// valid. With 2024/03/05 saved last, the next bill also starts on 2024/03/05; otherwise it starts
// on today's date.
std::string newBillDate(Editor& editor) {
    const std::string& last = editor.shared.lastSavedBillDate;
    if (editor.prefs.post_insert && isValidDateText(last)) return last;
    return editor.clock.today();
}

void newRecord(Editor& editor) {
    const SaleMasterFields& m = billFields(editor).master;
    const Settings& s = editor.settings;

    m.TB_AMT.set(0.0);
    m.TRNIN_FLAG.set(storedOf(transferKinds, TransferKind::Order));

    // The date goes in early: its validation makes "WAIT" and the counter row, and refuses a date
    // whose sales are closed before any other default is spent on the bill.
    const std::string date = newBillDate(editor);
    m.BILL_DATE.set(date);
    // The control is given the same date as the field before notify, so whatever reacts to the
    // control finds both in agreement.
    editor.controls.at(ctl::BillDate).text = date;
    editor.controls.notify(ctl::BillDate);

    m.FLAG.set("銷貨");
    m.STOCK_ID.set(s.stockid);
    m.STORE_ID.set(s.storeid);
    m.PD_DEPID.set(s.PD_DEPID);

    m.TOTAL_AMT.set(0.0);
    m.TOTAL_TAX.set(0.0);
    m.TOTAL_MONEY.set(0.0);
    m.CHG_USER.set(s.userid);
    m.FR_FLAG.set(storedOf(freightKinds, FreightKind::Delivered));

    for (Field* f : {&m.TOTAL_DISCOUNT, &m.TOTAL_DISCOUNT2, &m.NOW_REC, &m.RECED_AMT, &m.SURPLUS, &m.TFREE_AMT})
        f->set(0.0);
    m.DEP_NO.set(s.DEP_NO);
    m.BILLAC_TYPE.set("一般");
    m.AGREE.set(storedFlag(false));
    m.SEND_YN.set(storedFlag(false));
    m.ACC_SALIN.set(s.ACC_SALIN);

    editor.setActionEnabled(ActionId::TerminalRead, false);
    auto& sources = editor.controls.at(ctl::SourceId);
    sources.items = openOrderNumbers(editor);
    editor.controls.notify(ctl::SourceId);
    if (!sources.items.empty()) editor.prompter.focus(ctl::SourceId);

    editor.controls.at(ctl::ProjName).text.clear();
    editor.controls.notify(ctl::ProjName);
    editor.prompter.focus(ctl::BillDate);
}

}  // namespace

// Lists the orders that can still be delivered, in number order. A line with QTY 10 and out_QTY 4
// keeps its order open, and 10 of 10 does not. A line that only gives goods away (QTY 0, GIVE_QTY
// 2) counts until something has gone out. One open line is enough, and a PD_DEPID in the settings
// narrows the list to that value.
std::vector<std::string> openOrderNumbers(Editor& editor) {
    std::string sql =
        "SELECT MASTERBILLID FROM ORDER_MASTER  WHERE DISABLE_FLAG <> 'True' AND MASTERBILLID IN "
        "(SELECT MASTERBILLID FROM ORDER_SUB WHERE (out_QTY < QTY  or ( out_QTY = 0 AND  QTY = 0 AND "
        "GIVE_QTY <> 0 ) )  ) ";
    db::Params params;
    if (!editor.settings.PD_DEPID.empty()) {
        sql += "AND PD_DEPID = :PD_DEPID ";
        params.push_back({"PD_DEPID", editor.settings.PD_DEPID});
    }
    sql += "order by  MASTERBILLID ";
    std::vector<std::string> out;
    for (auto q = editor.read().query(sql, params); !q->eof(); q->next()) out.push_back(q->text(0));
    return out;
}

void installNewBill(Editor& editor) {
    editor.addPart<BillBeforeNew>();
    auto& m = editor.CDS_SaleMaster;
    using E = RecordSet::Event;
    m.on(E::NewRecord, [&editor](RecordSet&) { newRecord(editor); });
    m.on(E::AfterInsert, [&editor](RecordSet&) {
        const SaleMasterFields& h = billFields(editor).master;
        h.TOTAL_AMT.setNumber(0);
        h.TOTAL_TAX.setNumber(0);
        h.TOTAL_MONEY.setNumber(0);
    });
    m.on(E::AfterEdit, [&editor](RecordSet&) { editor.setActionEnabled(ActionId::TerminalRead, true); });
    // The bookmark has to be taken before the insert, while the current row is still the bill the
    // operator was looking at.
    m.on(E::BeforeInsert, [&editor](RecordSet& set) {
        editor.part<BillBeforeNew>().bill = set.isEmpty() ? Bookmark() : set.bookmark();
    });
    m.on(E::BeforeCancel, [&editor](RecordSet& set) {
        editor.part<BillBeforeNew>().cancellingInsert = set.state() == DataSetState::Insert;
    });
    m.on(E::AfterCancel, [&editor](RecordSet& set) {
        auto& lines = editor.CDS_SaleSub;
        if (lines.active()) {
            // A line still being edited is cancelled first; cancelUpdates then takes back the line
            // changes made since the change log was last merged, which afterSave does after each
            // save.
            if (lines.isEditing()) lines.cancel();
            lines.cancelUpdates();
        }
        editor.setActionEnabled(ActionId::TerminalRead, false);
        steps(editor).releaseInvoice();
        // Moving back loads that bill's lines as any move in the list does.
        auto& before = editor.part<BillBeforeNew>();
        // Both remembered values are cleared on every cancel. A bookmark left from a new bill that
        // was saved is therefore dropped, not followed, when a later edit is cancelled.
        const Bookmark back = std::exchange(before.bill, Bookmark());
        if (std::exchange(before.cancellingInsert, false) && back && set.bookmarkValid(back) && set.bookmark() != back)
            set.gotoBookmark(back);
        // Set after the move, so the date control shows the bill that is now current, or nothing
        // when the list is empty.
        editor.controls.at(ctl::BillDate).text = set.isEmpty() ? "" : billFields(editor).master.BILL_DATE.text();
        editor.controls.notify(ctl::BillDate);
    });
}

void newBill(Editor& editor) { editor.CDS_SaleMaster.append(); }
void editBill(Editor& editor) {
    // Must come before edit(): it does nothing unless the header is in Browse state, and it may
    // reload the list. The BeforeEdit guards and the fingerprint taken there then work on the
    // current version.
    catchUpWithStoredBill(editor);
    editor.CDS_SaleMaster.edit();
}
void saveBill(Editor& editor) { editor.CDS_SaleMaster.post(); }
void cancelBill(Editor& editor) { editor.CDS_SaleMaster.cancel(); }
void deleteBill(Editor& editor) { editor.CDS_SaleMaster.deleteRecord(); }

}  // namespace morvel::bill
