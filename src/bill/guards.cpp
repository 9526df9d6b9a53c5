#include "bill/guards.h"

#include "bill/BillState.h"
#include "bill/closedperiods.h"
#include "bill/messages.h"
#include "bill/save.h"
#include "entry/BillFields.h"
#include "entry/BillList.h"
#include "entry/Editor.h"
#include "entry/domain.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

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

/// One row of a record set as values in the order of its fields.
using Row = std::vector<Value>;

Value numberOr(const Value& v, double fallback) { return v.isNull() ? Value(fallback) : Value(v.toNumberOr(fallback)); }
bool isEmptyText(const Value& v) { return v.isNull() || v.toText().empty(); }

/// What the fingerprint does with one field of a record set: how the save writes it, whether the
/// save writes it at all, and for a line column copied from the header, that header field's index.
struct ColumnPlan {
    SavedAs rule;
    bool saved;
    int headerIndex;
};

/// The plan of every field of `set`, in its order, worked out once per fingerprint rather than per
/// row: the rules are found by the fields' names.
template <size_t N>
std::vector<ColumnPlan> planOf(RecordSet& set, SavedAs (*ruleOf)(std::string_view),
                               const std::array<const char*, N>& columns, RecordSet* headerSet) {
    std::vector<ColumnPlan> plan;
    plan.reserve(static_cast<size_t>(set.fieldCount()));
    for (int i = 0; i < set.fieldCount(); ++i) {
        const Field& f = set.fieldAt(i);
        ColumnPlan c{ruleOf(f.name()), false, -1};
        for (const char* column : columns)
            if (f.name() == column) c.saved = !f.calculated();
        if (c.rule == SavedAs::FromHeader && headerSet) c.headerIndex = headerSet->field(f.name()).index();
        plan.push_back(c);
    }
    return plan;
}

/// A header row in the form the save writes it (see SavedAs), so that a row as posted on screen and
/// the same row as stored read alike.
void headerAsSaved(Editor& editor, const std::vector<ColumnPlan>& plan, Row& row) {
    const int custId = billFields(editor).master.CUST_ID.index();
    for (size_t i = 0; i < plan.size(); ++i) {
        Value& v = row[i];
        switch (plan[i].rule) {
            case SavedAs::HundredIfNotNumber: v = numberOr(v, 100); break;
            case SavedAs::ZeroIfEmpty: v = numberOr(v, 0); break;
            case SavedAs::AccDate: v = savedAccDate(editor, v.toText()); break;
            case SavedAs::CustomerIfEmpty:
                if (isEmptyText(v)) v = Value(row[static_cast<size_t>(custId)].toText());
                break;
            default: break;
        }
    }
}

/// A line row in the form the save writes it, with the header already in that form; false for a
/// line the save does not store (no product).
bool lineAsSaved(const BillFields& fields, const std::vector<ColumnPlan>& plan, const Row& header, Row& row) {
    if (isEmptyText(row[static_cast<size_t>(fields.sub.PROD_ID.index())])) return false;
    const int prodName = fields.sub.PROD_NAME.index();
    for (size_t i = 0; i < plan.size(); ++i) {
        Value& v = row[i];
        switch (plan[i].rule) {
            case SavedAs::FromHeader: v = header[static_cast<size_t>(plan[i].headerIndex)]; break;
            case SavedAs::AccDate: v = header[static_cast<size_t>(fields.master.ACC_DATE.index())]; break;
            case SavedAs::HundredIfNotNumber: v = numberOr(v, 100); break;
            case SavedAs::OneIfEmpty: v = numberOr(v, 1); break;
            case SavedAs::ZeroIfEmpty: v = numberOr(v, 0); break;
            case SavedAs::NameIfEmpty:
                if (isEmptyText(v)) v = Value(row[static_cast<size_t>(prodName)].toText());
                break;
            default: break;
        }
    }
    return true;
}

/// A row's values in the columns the save writes: what the save does not write (the header's
/// UPLOAD) it cannot have changed, nor can it keep it.
void appendRow(std::string& out, RecordSet& set, const std::vector<ColumnPlan>& plan, const Row& row) {
    out += '\x1e';
    for (size_t i = 0; i < plan.size(); ++i)
        if (plan[i].saved) appendValue(out, set.fieldAt(static_cast<int>(i)), row[i]);
}

/// The bill (header and lines, each row as the record set's fields read, in the form the save writes
/// it) as one text.
std::string fingerprintOf(Editor& editor, Row header, std::vector<Row> lines) {
    auto& m = editor.CDS_SaleMaster;
    auto& s = editor.CDS_SaleSub;
    const auto headerPlan = planOf(m, headerColumnRule, kHeaderColumns, nullptr);
    const auto linePlan = planOf(s, lineColumnRule, kLineColumns, &m);
    headerAsSaved(editor, headerPlan, header);
    const BillFields& fields = billFields(editor);
    std::string out;
    appendRow(out, m, headerPlan, header);
    for (Row& line : lines)
        if (lineAsSaved(fields, linePlan, header, line)) appendRow(out, s, linePlan, line);
    return out;
}

// The stored rows in the shape of the record set: its fields in its order. Each field's column is
// found once; a field the table lacks reads as empty, as a lookup by name gives it.
std::vector<Row> storedRows(RecordSet& set, db::Query& q) {
    std::vector<int> column(static_cast<size_t>(set.fieldCount()), -1);
    const auto& cols = q.columns();
    for (int i = 0; i < set.fieldCount(); ++i)
        for (size_t c = 0; c < cols.size(); ++c)
            if (equalsIgnoreCase(cols[c].name, set.fieldAt(i).name())) {
                column[static_cast<size_t>(i)] = static_cast<int>(c);
                break;
            }
    std::vector<Row> rows;
    for (; !q.eof(); q.next()) {
        Row& row = rows.emplace_back(static_cast<size_t>(set.fieldCount()));
        for (int i = 0; i < set.fieldCount(); ++i) {
            const Field& f = set.fieldAt(i);
            if (f.calculated()) continue;
            const int c = column[static_cast<size_t>(i)];
            row[static_cast<size_t>(i)] = c >= 0 ? q.value(c) : q.value(f.name());
        }
    }
    return rows;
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

bool billStored(db::Connection& c, const std::string& billId) {
    auto q = c.query("SELECT COUNT(*) FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", billId}});
    return !q->eof() && q->value(0).toInteger() > 0;
}

std::optional<std::string> storedFingerprint(Editor& editor, db::Connection& c, const std::string& billId) {
    std::vector<Row> header;
    {
        auto q = c.query("SELECT * FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                         {{"MASTERBILLID", billId}});
        if (q->eof()) return std::nullopt;
        header = storedRows(editor.CDS_SaleMaster, *q);
    }
    auto q = c.query("SELECT * FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID ORDER BY KEYINTIME",
                     {{"MASTERBILLID", billId}});
    return fingerprintOf(editor, std::move(header.front()), storedRows(editor.CDS_SaleSub, *q));
}

std::string shownFingerprint(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    auto& s = editor.CDS_SaleSub;
    Row header(static_cast<size_t>(m.fieldCount()));
    for (int i = 0; i < m.fieldCount(); ++i)
        if (!m.fieldAt(i).calculated()) header[static_cast<size_t>(i)] = m.fieldAt(i).value();
    std::vector<Row> lines;
    if (s.active())
        for (int row = 0; row < s.recordCount(); ++row) {
            Row& line = lines.emplace_back(static_cast<size_t>(s.fieldCount()));
            for (int i = 0; i < s.fieldCount(); ++i)
                if (!s.fieldAt(i).calculated()) line[static_cast<size_t>(i)] = s.valueAt(row, i);
        }
    return fingerprintOf(editor, std::move(header), std::move(lines));
}

std::string loadedFingerprint(Editor& editor) {
    const auto& state = billState(editor);
    std::string shown = shownFingerprint(editor);
    // Just saved here: the screen still holds the bill as posted, the server the bill as written.
    if (billFields(editor).master.MASTERBILLID.text() == state.savedBillId && shown == state.savedShown)
        return state.savedStored;
    return shown;
}

void catchUpWithStoredBill(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (m.state() != DataSetState::Browse || m.isEmpty()) return;
    const std::string billId = billFields(editor).master.MASTERBILLID.text();
    const auto stored = storedFingerprint(editor, editor.read(), billId);
    if (!stored) {
        refreshBillList(editor, billId);
        editor.refuseSkinned(msg::kAlreadyDeleted);
    }
    if (*stored == loadedFingerprint(editor)) return;
    // The edit may only begin on this bill: a list that no longer holds it (moved to another
    // department, deleted since the look) ends the action, whatever bill the list now shows.
    if (!refreshBillList(editor, billId)) {
        const bool gone = !billStored(editor.read(), billId);
        editor.refuseSkinned(gone ? msg::kAlreadyDeleted : msg::kLeftTheList);
    }
    editor.prompter.skinned(msg::kReloadedElsewhere);
}

void checkEditGuards(Editor& editor) {
    const SaleMasterFields& m = billFields(editor).master;
    const std::string billId = m.MASTERBILLID.text();
    if (!editor.shared.batchResave && isYes(m.AGREE.text())) {
        editor.refuse(msg::kApproved);
    }
    checkEditClosings(editor, m.BILL_DATE.text());
    if (!editor.shared.batchResave && settledByReceipt(editor.read(), billId)) {
        editor.prompter.skinned(msg::kOffset);
        throw Abort{};
    }
}

void installGuards(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    m.on(RecordSet::Event::BeforeEdit, [&editor](RecordSet&) {
        checkEditGuards(editor);
        auto& state = billState(editor);
        state.editBillId = billFields(editor).master.MASTERBILLID.text();
        state.editFingerprint = loadedFingerprint(editor);
    });
    auto& s = editor.CDS_SaleSub;
    for (auto e : {RecordSet::Event::BeforeInsert, RecordSet::Event::BeforeEdit, RecordSet::Event::BeforeDelete})
        s.on(e, [&editor](RecordSet&) { refuseLinesWhileBrowsing(editor); });
}

}  // namespace morvel::bill
