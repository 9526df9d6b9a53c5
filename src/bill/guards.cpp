#include "bill/guards.h"

#include "bill/BillState.h"
#include "bill/closedperiods.h"
#include "bill/messages.h"
#include "entry/Editor.h"

namespace morvel::bill {

namespace {

void appendRows(std::string& out, db::Query& q) {
    const size_t n = q.columns().size();
    for (; !q.eof(); q.next()) {
        out += '\x1e';
        for (size_t i = 0; i < n; ++i) {
            out += q.value(static_cast<int>(i)).toText();
            out += '\x1f';
        }
    }
}

void refuseLinesWhileBrowsing(Editor& editor) {
    if (editor.CDS_SaleMaster.state() != DataSetState::Browse) return;
    editor.prompter.warning(msg::kPressEditOrNew);
    throw Abort{};
}

}  // namespace

bool settledByReceipt(db::Connection& c, const std::string& billId) {
    auto q = c.query(
        "SELECT COUNT(*) FROM REC_SUB WHERE TRAN_BILLID = :TRAN_BILLID AND FLAG = '銷貨' AND PATCH_AMT <> 0",
        {{"TRAN_BILLID", billId}});
    return !q->eof() && q->value(0).toInteger() > 0;
}

std::optional<std::string> storedFingerprint(db::Connection& c, const std::string& billId) {
    std::string out;
    {
        auto q = c.query("SELECT * FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                         {{"MASTERBILLID", billId}});
        if (q->eof()) return std::nullopt;
        appendRows(out, *q);
    }
    auto q = c.query("SELECT * FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID ORDER BY KEYINTIME",
                     {{"MASTERBILLID", billId}});
    appendRows(out, *q);
    return out;
}

void checkEditGuards(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    const std::string billId = m.field("MASTERBILLID").text();
    if (!editor.shared.batchResave && m.field("AGREE").text() == "Y") {
        editor.prompter.warning(msg::kApproved);
        throw Abort{};
    }
    checkEditClosings(editor, m.field("BILL_DATE").text());
    if (!editor.shared.batchResave && settledByReceipt(editor.read(), billId)) {
        editor.prompter.skinned(msg::kOffset);
        throw Abort{};
    }
}

void installGuards(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    m.on(RecordSet::Event::BeforeEdit, [&editor](RecordSet& set) {
        checkEditGuards(editor);
        auto& state = billState(editor);
        state.editBillId = set.field("MASTERBILLID").text();
        state.editFingerprint = storedFingerprint(editor.read(), state.editBillId).value_or("");
    });
    auto& s = editor.CDS_SaleSub;
    for (auto e : {RecordSet::Event::BeforeInsert, RecordSet::Event::BeforeEdit, RecordSet::Event::BeforeDelete})
        s.on(e, [&editor](RecordSet&) { refuseLinesWhileBrowsing(editor); });
}

}  // namespace morvel::bill
