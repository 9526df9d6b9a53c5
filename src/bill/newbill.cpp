#include "bill/newbill.h"

#include <utility>

#include "bill/Bill.h"
#include "bill/BillState.h"
#include "bill/guards.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"

namespace morvel::bill {

namespace {

/// The bill on screen when a new one was begun: dropping the new bill gives the screen back to it,
/// not to whichever bill the list happens to end with (the last one read, in a list read in packets).
struct BillBeforeNew {
    Bookmark bill;
    bool cancellingInsert = false;
};

void setTerminalButton(Editor& editor, bool enabled) {
    if (editor.hasAction(ActionId::TerminalRead)) editor.action(ActionId::TerminalRead).enabled = enabled;
}

std::string newBillDate(Editor& editor) {
    const std::string& last = editor.shared.lastSavedBillDate;
    if (editor.prefs.post_insert && isValidDateText(last)) return last;
    return editor.clock.today();
}

void newRecord(Editor& editor, RecordSet& m) {
    auto set = [&m](const char* name, const Value& v) { m.field(name).set(v); };
    const Settings& s = editor.settings;

    set("TB_AMT", 0.0);
    set("TRNIN_FLAG", "0");

    // The date goes in early: its validation makes "WAIT" and the counter row, and refuses a date
    // whose sales are closed before any other default is spent on the bill.
    const std::string date = newBillDate(editor);
    set("BILL_DATE", date);
    editor.controls.at(ctl::BillDate).text = date;
    editor.controls.notify(ctl::BillDate);

    set("FLAG", "銷貨");
    set("STOCK_ID", s.stockid);
    set("STORE_ID", s.storeid);
    set("PD_DEPID", s.PD_DEPID);

    set("TOTAL_AMT", 0.0);
    set("TOTAL_TAX", 0.0);
    set("TOTAL_MONEY", 0.0);
    set("CHG_USER", s.userid);
    set("FR_FLAG", "自送");

    for (const char* f : {"TOTAL_DISCOUNT", "TOTAL_DISCOUNT2", "NOW_REC", "RECED_AMT", "SURPLUS", "TFREE_AMT"})
        set(f, 0.0);
    set("DEP_NO", s.DEP_NO);
    set("BILLAC_TYPE", "一般");
    set("AGREE", "N");
    set("SEND_YN", "N");
    set("ACC_SALIN", s.ACC_SALIN);

    setTerminalButton(editor, false);
    auto& sources = editor.controls.at(ctl::SourceId);
    sources.items = openOrderNumbers(editor);
    editor.controls.notify(ctl::SourceId);
    if (!sources.items.empty()) editor.prompter.focus(ctl::SourceId);

    editor.controls.at(ctl::ProjName).text.clear();
    editor.controls.notify(ctl::ProjName);
    editor.prompter.focus(ctl::BillDate);
}

}  // namespace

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
    m.on(E::NewRecord, [&editor](RecordSet& set) { newRecord(editor, set); });
    m.on(E::AfterInsert, [](RecordSet& set) {
        set.field("TOTAL_AMT").setNumber(0);
        set.field("TOTAL_TAX").setNumber(0);
        set.field("TOTAL_MONEY").setNumber(0);
    });
    m.on(E::AfterEdit, [&editor](RecordSet&) { setTerminalButton(editor, true); });
    m.on(E::BeforeInsert, [&editor](RecordSet& set) {
        editor.part<BillBeforeNew>().bill = set.isEmpty() ? Bookmark() : set.bookmark();
    });
    m.on(E::BeforeCancel, [&editor](RecordSet& set) {
        editor.part<BillBeforeNew>().cancellingInsert = set.state() == DataSetState::Insert;
    });
    m.on(E::AfterCancel, [&editor](RecordSet& set) {
        auto& lines = editor.CDS_SaleSub;
        if (lines.active()) {
            if (lines.isEditing()) lines.cancel();
            lines.cancelUpdates();
        }
        setTerminalButton(editor, false);
        steps(editor).releaseInvoice();
        // Moving back loads that bill's lines as any move in the list does.
        auto& before = editor.part<BillBeforeNew>();
        const Bookmark back = std::exchange(before.bill, Bookmark());
        if (std::exchange(before.cancellingInsert, false) && back && set.bookmarkValid(back) && set.bookmark() != back)
            set.gotoBookmark(back);
        editor.controls.at(ctl::BillDate).text = set.isEmpty() ? "" : set.field("BILL_DATE").text();
        editor.controls.notify(ctl::BillDate);
    });
}

void newBill(Editor& editor) { editor.CDS_SaleMaster.append(); }
void editBill(Editor& editor) {
    catchUpWithStoredBill(editor);
    editor.CDS_SaleMaster.edit();
}
void saveBill(Editor& editor) { editor.CDS_SaleMaster.post(); }
void cancelBill(Editor& editor) { editor.CDS_SaleMaster.cancel(); }
void deleteBill(Editor& editor) { editor.CDS_SaleMaster.deleteRecord(); }

}  // namespace morvel::bill
