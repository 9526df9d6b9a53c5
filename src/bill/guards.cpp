#include "bill/guards.h"

#include "bill/BillState.h"
#include "bill/closedperiods.h"
#include "bill/messages.h"
#include "entry/Editor.h"

#include <cmath>
#include <functional>

#include "platform/text.h"

namespace morvel::bill {

namespace {

// One value as the fingerprint holds it: read through the editor's field, so a stored row and the
// same row loaded into the record set give the same text; an empty text and no value are alike.
std::string asField(const Field& f, const Value& v) {
    if (v.isNull()) return {};
    if (f.type() == FieldType::Text) {
        // The field keeps its first `size` characters.
        const std::string t = v.toText();
        int count = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) continue;
            if (f.size() > 0 && count == f.size()) return t.substr(0, i);
            ++count;
        }
        return t;
    }
    if (v.isText() && trimmed(v.toText()).empty()) return {};
    if (f.type() == FieldType::Integer)
        return std::to_string(v.isNumber() ? static_cast<int64_t>(std::llround(v.toNumber())) : v.toInteger());
    return Value(v.toNumber()).toText();
}

void appendValue(std::string& out, const Field& f, const Value& v) {
    out += asField(f, v);
    out += '\x1f';
}

// The stored rows in the shape of the record set: its stored fields in its order. Each field's
// column is found once; a field the table lacks reads as empty, as a lookup by name gives it.
void appendStoredRows(std::string& out, RecordSet& set, db::Query& q) {
    std::vector<int> column(static_cast<size_t>(set.fieldCount()), -1);
    const auto& cols = q.columns();
    for (int i = 0; i < set.fieldCount(); ++i)
        for (size_t c = 0; c < cols.size(); ++c)
            if (equalsIgnoreCase(cols[c].name, set.fieldAt(i).name())) {
                column[static_cast<size_t>(i)] = static_cast<int>(c);
                break;
            }
    for (; !q.eof(); q.next()) {
        out += '\x1e';
        for (int i = 0; i < set.fieldCount(); ++i) {
            const Field& f = set.fieldAt(i);
            if (f.calculated()) continue;
            const int c = column[static_cast<size_t>(i)];
            appendValue(out, f, c >= 0 ? q.value(c) : q.value(f.name()));
        }
    }
}

void appendShownRow(std::string& out, RecordSet& set, const std::function<Value(int)>& valueOf) {
    out += '\x1e';
    for (int i = 0; i < set.fieldCount(); ++i) {
        const Field& f = set.fieldAt(i);
        if (!f.calculated()) appendValue(out, f, valueOf(i));
    }
}

// Reads the bill list again from the server and comes back to the bill, and so its lines.
void reloadBills(Editor& editor, const std::string& billId) {
    auto& m = editor.CDS_SaleMaster;
    m.close();
    m.open();
    m.locate("MASTERBILLID", Value(billId));
}

void refuseLinesWhileBrowsing(Editor& editor) {
    if (editor.CDS_SaleMaster.state() != DataSetState::Browse) return;
    editor.refuse(msg::kPressEditOrNew);
}

}  // namespace

bool settledByReceipt(db::Connection& c, const std::string& billId) {
    auto q = c.query(
        "SELECT COUNT(*) FROM REC_SUB WHERE TRAN_BILLID = :TRAN_BILLID AND FLAG = '銷貨' AND PATCH_AMT <> 0",
        {{"TRAN_BILLID", billId}});
    return !q->eof() && q->value(0).toInteger() > 0;
}

std::optional<std::string> storedFingerprint(Editor& editor, db::Connection& c, const std::string& billId) {
    std::string out;
    {
        auto q = c.query("SELECT * FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                         {{"MASTERBILLID", billId}});
        if (q->eof()) return std::nullopt;
        appendStoredRows(out, editor.CDS_SaleMaster, *q);
    }
    auto q = c.query("SELECT * FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID ORDER BY KEYINTIME",
                     {{"MASTERBILLID", billId}});
    appendStoredRows(out, editor.CDS_SaleSub, *q);
    return out;
}

std::string shownFingerprint(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    auto& s = editor.CDS_SaleSub;
    std::string out;
    appendShownRow(out, m, [&m](int i) { return m.fieldAt(i).value(); });
    if (s.active())
        for (int row = 0; row < s.recordCount(); ++row)
            appendShownRow(out, s, [&s, row](int i) { return s.valueAt(row, i); });
    return out;
}

std::string loadedFingerprint(Editor& editor) {
    const auto& state = billState(editor);
    std::string shown = shownFingerprint(editor);
    // Just saved here: the screen still holds the bill as posted, the server the bill as written.
    if (editor.CDS_SaleMaster.field("MASTERBILLID").text() == state.savedBillId && shown == state.savedShown)
        return state.savedStored;
    return shown;
}

void catchUpWithStoredBill(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (m.state() != DataSetState::Browse || m.isEmpty()) return;
    const std::string billId = m.field("MASTERBILLID").text();
    const auto stored = storedFingerprint(editor, editor.read(), billId);
    if (!stored) {
        reloadBills(editor, billId);
        editor.prompter.skinned(msg::kAlreadyDeleted);
        throw Abort{};
    }
    if (*stored == loadedFingerprint(editor)) return;
    reloadBills(editor, billId);
    editor.prompter.skinned(msg::kReloadedElsewhere);
}

void checkEditGuards(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    const std::string billId = m.field("MASTERBILLID").text();
    if (!editor.shared.batchResave && m.field("AGREE").text() == "Y") {
        editor.refuse(msg::kApproved);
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
        state.editFingerprint = loadedFingerprint(editor);
    });
    auto& s = editor.CDS_SaleSub;
    for (auto e : {RecordSet::Event::BeforeInsert, RecordSet::Event::BeforeEdit, RecordSet::Event::BeforeDelete})
        s.on(e, [&editor](RecordSet&) { refuseLinesWhileBrowsing(editor); });
}

}  // namespace morvel::bill
