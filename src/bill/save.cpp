/*
 * Writes a bill, its lines, its follow-up note and the deletion of its sources in one transaction,
 * so that either all of it is stored or none. saveTransaction drives it: sources are checked, an
 * edited bill's stored row is locked and compared with what the edit began from, the old rows are
 * deleted, and header and lines are inserted whole. The column rules decide what is bound when a
 * field is empty. Refusals and database errors end in a message and Abort, and the saved state in
 * billState changes only after the commit.
 */
#include "bill/save.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bill/BillState.h"
#include "platform/db/WriteTransaction.h"
#include "bill/guards.h"
#include "bill/messages.h"
#include "platform/text.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/domain.h"

namespace morvel::bill {

// A name not tested here is saved as it stands, so a new column that must not be stored empty
// needs a rule.
SavedAs headerColumnRule(std::string_view c) {
    if (c == "U_DIS") return SavedAs::HundredIfNotNumber;
    if (c == "ACC_DATE") return SavedAs::AccDate;
    if (c == "CUST_IDAC") return SavedAs::CustomerIfEmpty;
    if (c == "TFREE_AMT" || c == "TB_AMT" || c == "THEA_AMT" || c == "FR_AMT") return SavedAs::ZeroIfEmpty;
    return SavedAs::AsIs;
}

// The first four names are copied from the header, so a line can't be stored under another bill,
// date, customer or flag than its header.
SavedAs lineColumnRule(std::string_view c) {
    static const char* const zeroWhenEmpty[] = {
        "SALE_PRICE", "AVG_COST", "PACK_QTY", "STD_COST", "B_PRICE", "GIVE_QTY", "V_GIVE_QTY",
        "PSALE_PRICE", "FREE_TAX", "HEA_TAX", "HEA_AMT", "FREE_AMT", "B_AMT", "BOX_QTY", "TAX_PLUS",
        "DIS1_MILUS", "DIS2_MILUS", "TAMT", "ITEM_COUNT", "ORDER_QTY"};
    if (c == "MASTERBILLID" || c == "BILL_DATE" || c == "CUST_ID" || c == "FLAG") return SavedAs::FromHeader;
    if (c == "ACC_DATE") return SavedAs::AccDate;
    if (c == "U_DIS") return SavedAs::HundredIfNotNumber;
    if (c == "BOX_PACKQTY") return SavedAs::OneIfEmpty;
    if (c == "V_NAME") return SavedAs::NameIfEmpty;
    for (const char* z : zeroWhenEmpty)
        if (c == z) return SavedAs::ZeroIfEmpty;
    return SavedAs::AsIs;
}

std::string savedAccDate(Editor& editor, const std::string& text) {
    try {
        return readTypedDate(text);
    } catch (const ConversionError&) {
        return editor.clock.today();
    }
}

namespace {

/// Whether another transaction still holds the row `lockSql` (an update of it to itself) touches:
/// tried on the write connection without waiting, and rolled back.
bool rowStillHeld(Editor& editor, const std::string& lockSql, const db::Params& params) {
    try {
        // The transaction is never committed, so the probe leaves no change. It opens on the write
        // connection itself, so the failed transaction must have ended before this is called.
        db::WriteTransaction tx(editor.write(), true);  // rolled back as it goes
        tx.connection().execute(lockSql, params);
        return false;
    } catch (const db::DatabaseError& e) {
        return e.isUpdateConflict();
    }
}

}  // namespace

// The first matching cause wins, and the row is probed only for a conflict not already known to be
// a lock timeout. An error with no known cause gives the first line alone.
std::string failureText(Editor& editor, const char* first, const db::DatabaseError& e, const std::string& lockSql,
                        const db::Params& params) {
    const char* why = nullptr;
    if (e.isConnectionLost())
        why = msg::kWhyConnectionLost;
    else if (e.isDiskFull())
        why = msg::kWhyDiskFull;
    else if (e.isUpdateConflict())
        // The engine reports a wait that ran out as the same conflict as a holder that finished:
        // whether the other still holds the row tells them apart.
        why = e.isLockTimeout() || rowStillHeld(editor, lockSql, params) ? msg::kWhyLockTimeout : msg::kWhyBusy;
    return why ? std::string(first) + "\n" + why : std::string(first);
}

// Setting AGREE to itself changes no data but locks the row, and the count of rows touched shows
// whether the bill still exists.
const char* const kLockBill = "UPDATE SAL_MASTER SET AGREE = AGREE WHERE MASTERBILLID = :MASTERBILLID";

// The order must stay that of kHeaderColumns, because headerParams pairs field and column name by
// position. The pointers refer into the record set and hold only while its fields exist.
std::vector<const Field*> saveColumnFields(RecordSet& header) {
    std::vector<const Field*> fields;
    fields.reserve(std::size(kHeaderColumns));
    for (const char* column : kHeaderColumns) fields.push_back(&header.field(column));
    return fields;
}

namespace {

/// A save refused for a reason the operator must hear in its own words.
struct SaveRefused {
    const char* text;
};

// Columns A and B give (A,B) VALUES (:A,:B), so the bound parameters must be named exactly like
// the columns.
template <size_t N>
std::string insertSql(const char* table, const std::array<const char*, N>& cols) {
    std::string names, params;
    for (size_t i = 0; i < N; ++i) {
        if (i) {
            names += ",";
            params += ",";
        }
        names += cols[i];
        params += std::string(":") + cols[i];
    }
    return std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + params + ")";
}

// Covers both null and text that is not a number; a real 0 is kept, so a U_DIS of 0 is not turned
// into 100.
double numberOr(const Value& v, double fallback) {
    if (v.isNull()) return fallback;
    return v.toNumberOr(fallback);
}

// The field's value as the statement binds it: texts as text (empty for none), numbers as they are.
Value bound(const Field& f) {
    if (f.type() == FieldType::Text) return Value(f.text());
    return f.value();
}

// The loop runs over saveColumns, which must match kHeaderColumns one for one; a shorter list
// would leave parameters of the insert without values.
db::Params headerParams(Editor& editor, const std::string& accDate) {
    const SaleMasterFields& h = billFields(editor).master;
    const std::vector<const Field*>& columns = billState(editor).saveColumns;
    db::Params p;
    p.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const Field* f = columns[i];
        Value v = bound(*f);
        switch (headerColumnRule(kHeaderColumns[i])) {
            case SavedAs::HundredIfNotNumber: v = numberOr(f->value(), 100); break;
            case SavedAs::AccDate: v = accDate; break;
            case SavedAs::CustomerIfEmpty: if (f->text().empty()) v = h.CUST_ID.text(); break;
            case SavedAs::ZeroIfEmpty: v = numberOr(f->value(), 0); break;
            default: break;
        }
        p.emplace_back(kHeaderColumns[i], std::move(v));
    }
    return p;
}

/// The line columns with their fields, found once per save; values common to every line (the
/// header's and the accounting date) ready to bind.
struct LineColumns {
    struct Column {
        std::string name;
        SavedAs rule;
        int field;
        bool text;
        Value common;  // FromHeader, AccDate
    };
    std::vector<Column> columns;
    int prodName = -1;

    // Header values are copied here, so the object must be built after the header has its final
    // values and used for that one save.
    LineColumns(Editor& editor, const std::string& accDate) {
        auto& m = editor.CDS_SaleMaster;
        auto& s = editor.CDS_SaleSub;
        columns.reserve(std::size(kLineColumns));
        for (const char* col : kLineColumns) {
            const Field& f = s.field(col);
            Column c{col, lineColumnRule(col), f.index(), f.type() == FieldType::Text, Value()};
            if (c.rule == SavedAs::FromHeader) c.common = bound(m.field(col));
            if (c.rule == SavedAs::AccDate) c.common = accDate;
            columns.push_back(std::move(c));
        }
        prodName = billFields(editor).sub.PROD_NAME.index();
    }

    // Line values are read by row, so the save moves no cursor and fires no line event.
    db::Params params(const RecordSet& s, int row) const {
        db::Params p;
        p.reserve(columns.size());
        for (const Column& c : columns) {
            Value v;
            switch (c.rule) {
                case SavedAs::FromHeader:
                case SavedAs::AccDate: v = c.common; break;
                case SavedAs::HundredIfNotNumber: v = numberOr(s.valueAt(row, c.field), 100); break;
                case SavedAs::OneIfEmpty: v = numberOr(s.valueAt(row, c.field), 1); break;
                case SavedAs::ZeroIfEmpty: v = numberOr(s.valueAt(row, c.field), 0); break;
                case SavedAs::NameIfEmpty: {
                    const Value raw = s.valueAt(row, c.field);
                    // An empty V_NAME takes the line's PROD_NAME, so the stored line is not left
                    // without a name when the product has one.
                    v = raw.toText().empty() ? Value(s.valueAt(row, prodName).toText())
                                             : (c.text ? Value(raw.toText()) : raw);
                    break;
                }
                case SavedAs::CustomerIfEmpty:
                case SavedAs::AsIs: {
                    Value raw = s.valueAt(row, c.field);
                    v = c.text ? Value(raw.toText()) : std::move(raw);
                    break;
                }
            }
            p.emplace_back(c.name, std::move(v));
        }
        return p;
    }
};

// For an edited bill: lock the stored row, then make sure it is the bill the edit began from.
void checkStoredBill(Editor& editor, db::Connection& c, const std::string& billId) {
    // The lock comes before the checks, so no other transaction can change the row between the
    // comparison and the delete.
    if (c.execute(kLockBill, {{"MASTERBILLID", billId}}) == 0)
        throw SaveRefused{msg::kDeletedElsewhere};
    // A batch resave may rewrite approved bills; the fingerprint comparison below still applies to
    // it.
    if (!editor.shared.batchResave) {
        auto q = c.query("SELECT AGREE FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                         {{"MASTERBILLID", billId}});
        if (!q->eof() && isYes(q->text(0))) throw SaveRefused{msg::kApproved};
    }
    const auto& state = billState(editor);
    if (state.editBillId != billId || storedFingerprint(editor, c, billId).value_or("") != state.editFingerprint)
        throw SaveRefused{msg::kChangedElsewhere};
}

void writeFollowUp(Editor& editor, db::Connection& c, const std::string& billId) {
    const SaleMasterFields& m = billFields(editor).master;
    const std::string nextDate = trimmed(editor.controls.at(ctl::NextDate).text);
    // Without a ten-character date and a NEXT_PROCE nothing is touched, so a note stored by an
    // earlier save stays.
    if (utf8Length(nextDate) != 10 || trimmed(m.NEXT_PROCE.text()).empty()) return;
    const std::string flag = m.FLAG.text();
    // Deleting by bill and flag first makes a repeated save replace its note instead of adding a
    // second.
    c.execute("DELETE FROM CUST_SRVINFO WHERE SOURCE_ID = :SOURCE_ID AND SOURCE_FLAG = :SOURCE_FLAG",
              {{"SOURCE_ID", billId}, {"SOURCE_FLAG", flag}});
    const DateTime now = editor.clock.now();
    char ms[8];
    std::snprintf(ms, sizeof ms, "%02d", now.millisecond);
    const std::string today = editor.clock.today();
    c.execute(
        "INSERT INTO CUST_SRVINFO (CR_DATE,CUST_ID,NEXT_DATE,NEXT_PROCE,SALES_ID,STATE,SOURCE_ID,SOURCE_FLAG,"
        "CHG_DATE,CR_TIME) VALUES (:CR_DATE,:CUST_ID,:NEXT_DATE,:NEXT_PROCE,:SALES_ID,:STATE,:SOURCE_ID,"
        ":SOURCE_FLAG,:CHG_DATE,:CR_TIME)",
        {{"CR_DATE", today},
         {"CUST_ID", m.CUST_ID.text()},
         {"NEXT_DATE", m.NEXT_DATE.text()},
         {"NEXT_PROCE", m.NEXT_PROCE.text()},
         {"SALES_ID", m.SALES_ID.text()},
         {"STATE", ""},
         {"SOURCE_ID", billId},
         {"SOURCE_FLAG", flag},
         {"CHG_DATE", today},
         {"CR_TIME", formatDateTime(now, "yymmddhhnnss") + "-" + ms}});
}

// The documents the bill was made from go with the same commit, so a failed save keeps them.
void deleteSources(Editor& editor, db::Connection& c) {
    const SaleMasterFields& m = billFields(editor).master;
    const std::string source = m.SOURCEID.text();
    // Only a bill stored as made from a customer order deletes it: another kind, or none, keeps it.
    const bool fromOrder = m.TRNIN_FLAG.text() == storedOf(transferKinds, TransferKind::Order);
    if (editor.settings.AUTO_DEL_BUY == 0 && !source.empty() && fromOrder)
        c.execute("DELETE FROM ORDER_MASTER WHERE masterbillid = :SOURCEID", {{"SOURCEID", source}});
    const std::string salDate = m.SAL_DATE.text(), salNo = m.SAL_NO.text();
    if (salDate.empty() && salNo.empty()) return;
    const db::Params p{{"SAL_DATE", salDate}, {"SAL_NO", salNo}};
    c.execute("DELETE FROM POS_SUBS WHERE SAL_DATE = :SAL_DATE AND SAL_NO = :SAL_NO", p);
    c.execute("DELETE FROM POS_MASTERS WHERE SAL_DATE = :SAL_DATE AND SAL_NO = :SAL_NO", p);
}

// Whether the bill is stored (true when the server cannot say).
bool isStored(Editor& editor, const std::string& billId) {
    try {
        return billStored(editor.read(), billId);
    } catch (const db::DatabaseError&) {
        // Answering true keeps the "deleted elsewhere" message for bills known to be gone; the
        // caller then reports the original failure.
        return true;
    }
}

}  // namespace

void saveTransaction(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    auto& s = editor.CDS_SaleSub;
    const SaleMasterFields& h = billFields(editor).master;
    editor.shared.lastSavedBillDate = h.BILL_DATE.text();
    if (!s.active() || s.isEmpty()) return;

    const bool isNew = m.state() == DataSetState::Insert;
    const std::string billId = h.MASTERBILLID.text();
    // Worked out once, so header and lines carry the same accounting date even when today is the
    // fallback and midnight passes.
    const std::string accDate = savedAccDate(editor, h.ACC_DATE.text());
    try {
        db::WriteTransaction tx(editor.write());
        auto& c = tx.connection();
        if (const char* refusal = steps(editor).checkSourcesInSave(c, billId)) throw SaveRefused{refusal};
        // A new bill's number is fresh; only an edited bill replaces a stored version.
        if (!isNew) {
            checkStoredBill(editor, c, billId);
            // The stored version is removed whole and written again, so lines deleted in the
            // editor vanish without being tracked; a failure later in the transaction brings them
            // back.
            c.execute("DELETE FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", billId}});
            c.execute("DELETE FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", billId}});
        }
        steps(editor).releaseInvoiceInSave(c);
        c.execute(insertSql("SAL_MASTER", kHeaderColumns), headerParams(editor, accDate));

        const std::string lineSql = insertSql("SAL_SUB", kLineColumns);
        const LineColumns lines(editor, accDate);
        const int prod = billFields(editor).sub.PROD_ID.index();
        // Rows without a product are left out; beforePost has already refused those with a typed
        // code and no product.
        for (int row = 0; row < s.recordCount(); ++row)
            if (!s.valueAt(row, prod).toText().empty()) c.execute(lineSql, lines.params(s, row));

        writeFollowUp(editor, c, billId);
        deleteSources(editor, c);
        // Read back inside the transaction, so it describes what this save wrote and not a change
        // another workstation commits afterwards.
        const std::string written = storedFingerprint(editor, c, billId).value_or("");
        auto& state = billState(editor);
        // An exception from the hook still stops the save here, because nothing has been committed
        // yet.
        if (state.beforeCommit) state.beforeCommit();
        tx.commit();
        // Recorded only once the commit has succeeded, so a failed save leaves the previous values
        // in place.
        state.savedBillId = billId;
        state.savedShown = shownFingerprint(editor);
        state.savedStored = written;
    } catch (const SaveRefused& r) {
        // The transaction object is gone by the time a handler runs, so its locks are released
        // before the operator sees a message.
        editor.prompter.skinned(r.text);
        throw Abort{};
    } catch (const Abort&) {
        throw;
    } catch (const db::DatabaseError& e) {
        // An edited bill another workstation deleted while this save waited for its row: say so.
        if (!isNew && e.isUpdateConflict() && !isStored(editor, billId)) editor.refuseSkinned(msg::kDeletedElsewhere);
        editor.prompter.skinned(failureText(editor, msg::kWriteFailed, e, kLockBill, {{"MASTERBILLID", billId}}));
        throw Abort{};
    }
    // Stands outside the try, so it runs only after a commit and an error in it is not reported as
    // a failed write.
    steps(editor).invoiceSpent();
}

}  // namespace morvel::bill
