/*
 * Fills the source number box of a new bill and, once a number is entered, copies that document's
 * lines and some of its header into the bill. A change of TRNIN_FLAG rebuilds the list through
 * kindSourceNumbers, while refillCustomerSourceList rebuilds it for the customer. Validating
 * SOURCEID reads the source rows first, takes a snapshot of the bill, then writes the header and
 * lets copyRows append the lines. If one of those writes throws, restore uses the snapshot to take
 * the changes back and the error goes on. Line keys carry the whole scheme: freeLineKey keeps them
 * distinct, and restore tells new lines from old by them.
 */
#include "header/sources.h"

#include "lines/Decimal.h"

#include <algorithm>
#include <set>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"

namespace morvel::header {

namespace {

// Open order lines: not all delivered, or a line that only gives free goods.
const char* const kOpenOrderLine =
    "(S.OUT_QTY < S.QTY OR (S.OUT_QTY = 0 AND S.QTY = 0 AND S.GIVE_QTY <> 0))";

// Source rows: the line's own columns first, the header's customer and note.
const char* const kRowColumns =
    "S.TEMPPRODID, S.V_UNIT, S.V_QTY, S.U_DIS, S.B_PRICE, S.V_GIVE_QTY, S.STOCK_ID, S.KEYINTIME, M.CUST_ID, ";

std::vector<std::string> numbers(Editor& editor, const std::string& sql, const db::Params& params) {
    std::vector<std::string> out;
    for (auto q = editor.read().query(sql, params); !q->eof(); q->next()) out.push_back(q->text(0));
    return out;
}

/// Fills the "訂購單號" box's list; a new list with numbers drops down. The same list again (the
/// operator walked back over the customer box) leaves the cursor on its way, so Enter never circles.
void showList(Editor& editor, std::vector<std::string> items, bool clearText) {
    auto& box = editor.controls.at(ctl::SourceId);
    // Compared before the move below overwrites the old items; afterwards the two could no longer
    // be told apart.
    const bool fresh = box.items != items;
    box.items = std::move(items);
    // kindChanged asks for this because the number in the box belonged to the previous kind.
    // refillCustomerSourceList does not, so a number already entered stays.
    if (clearText) {
        box.text.clear();
        billFields(editor).master.SOURCEID.clear();
    }
    editor.controls.notify(ctl::SourceId);
    if (fresh && !box.items.empty()) editor.prompter.focus(ctl::SourceId);
}

// Each kind delivers the same column names, so sourceValidate reads them alike; the order's REMARK
// is renamed to NOTE for that reason. With withCustomer the text contains :CUST_ID, and the caller
// must then supply that parameter.
std::string sourceQuery(TransferKind kind, bool withCustomer) {
    std::string sql = "SELECT ";
    sql += kRowColumns;
    switch (kind) {
        case TransferKind::Order:
            // Only orders are narrowed to open lines; the other kinds deliver every line of the
            // document. The test on M.DISABLE_FLAG also drops lines without a master row, since a
            // null flag does not equal 'False'.
            sql += "M.REMARK AS NOTE FROM ORDER_SUB S LEFT OUTER JOIN ORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
                   "WHERE S.MASTERBILLID = :SOURCEID AND M.DISABLE_FLAG = 'False' AND ";
            sql += kOpenOrderLine;
            break;
        case TransferKind::Picking:
            sql += "M.NOTE FROM CHKORDER_SUB S LEFT OUTER JOIN CHKORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
                   "WHERE S.MASTERBILLID = :SOURCEID";
            break;
        case TransferKind::Web:
            sql += "M.NOTE FROM WEBORDER_SUB S LEFT OUTER JOIN WEBORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
                   "WHERE S.MASTERBILLID = :SOURCEID";
            break;
        case TransferKind::Lend:
            sql += "M.NOTE FROM LEND_SUB S LEFT OUTER JOIN LEND_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
                   "WHERE S.MASTERBILLID = :SOURCEID";
            break;
    }
    if (withCustomer) sql += " AND M.CUST_ID = :CUST_ID";
    // Rows come in key order, which decides both the order of the new lines and which row counts
    // as the first for the header.
    return sql + " ORDER BY S.KEYINTIME";
}

// Filled by position in sourceValidate. Six neighbouring members share one type, so reordering
// them would still compile and put values into the wrong fields.
struct SourceRow {
    Value tempProd, unit, qty, dis, price, give;
    std::string stock, key;
};

/// What a refused transfer puts back: the header's fields, the shared customer state, the lines.
struct Snapshot {
    std::vector<Value> header;
    SharedState shared;
    // Keys only, not contents: restore can remove lines that were added, but it does not put back
    // changed values in lines that were there before.
    std::set<std::string> lineKeys;
};

Snapshot takeSnapshot(Editor& editor) {
    Snapshot s;
    RecordSet& m = editor.CDS_SaleMaster;
    // A calculated field gets an empty placeholder, so that position i here stays field i of the
    // record set, which restore depends on.
    for (const auto& f : m.fields()) s.header.push_back(f->calculated() ? Value() : f->value());
    s.shared = editor.shared;
    RecordSet& lines = editor.CDS_SaleSub;
    const int key = billFields(editor).sub.KEYINTIME.index();
    for (int r = 0; r < lines.recordCount(); ++r) s.lineKeys.insert(lines.valueAt(r, key).toText());
    return s;
}

// Undoes a transfer that failed part way. `keep` is SOURCEID, the field whose validation is still
// running; its value and its handler are left alone.
void restore(Editor& editor, const Snapshot& s, const Field& keep) {
    RecordSet& lines = editor.CDS_SaleSub;
    // A line still being entered is dropped first, so that the loop below meets only the remaining
    // records.
    if (lines.isEditing()) lines.cancel();
    const int key = billFields(editor).sub.KEYINTIME.index();
    // Runs from the last line to the first, so a deletion does not shift the lines still to be
    // visited. valueAt counts from 0 but setRecNo from 1, hence r + 1.
    for (int r = lines.recordCount() - 1; r >= 0; --r) {
        if (s.lineKeys.count(lines.valueAt(r, key).toText())) continue;
        lines.setRecNo(r + 1);
        lines.deleteRecord();
    }
    // The header's values go back as they were, without running their checks a second time.
    RecordSet& m = editor.CDS_SaleMaster;
    for (size_t i = 0; i < m.fields().size(); ++i) {
        Field& f = *m.fields()[i];
        if (f.calculated() || &f == &keep) continue;
        // Unchanged fields are not written. Null is compared separately because a null and an
        // empty value can have the same text.
        if (f.value().toText() == s.header[i].toText() && f.isNull() == s.header[i].isNull()) continue;
        // The handler is taken off for the one write and put back on both ways out. Left in place,
        // the one on TRNIN_FLAG would rebuild the source list and clear SOURCEID.
        auto check = std::move(f.onValidate);
        f.onValidate = nullptr;
        try {
            f.set(s.header[i]);
        } catch (...) {
            f.onValidate = std::move(check);
            throw;
        }
        f.onValidate = std::move(check);
    }
    // Comes after the fields, so whatever their writes changed in the shared state is overwritten
    // too. The closing day box is then refreshed from the restored value.
    editor.shared = s.shared;
    editor.controls.at(ctl::CloseDay).text = std::to_string(editor.shared.closingDay);
    editor.controls.notify(ctl::CloseDay);
}

std::vector<std::string> existingKeys(Editor& editor) {
    RecordSet& lines = editor.CDS_SaleSub;
    std::vector<std::string> out;
    const int key = billFields(editor).sub.KEYINTIME.index();
    for (int r = 0; r < lines.recordCount(); ++r) out.push_back(lines.valueAt(r, key).toText());
    return out;
}

void copyRows(Editor& editor, const std::vector<SourceRow>& rows) {
    RecordSet& lines = editor.CDS_SaleSub;
    const SaleSubFields& line = billFields(editor).sub;
    // A scheme that looks products up prices the line as the source did; without a lookup the line
    // keeps only its code.
    const bool priced = productCodeSchemeOf(editor.settings.PROD_CODE) != ProductCodeScheme::NoLookup;
    // The views see the lines once, when they are all in.
    lines.disableControls();
    // Switches the views on again when the loop throws as well, before sourceValidate's handler
    // calls restore.
    struct Enable {
        RecordSet& s;
        ~Enable() { s.enableControls(); }
    } enable{lines};
    for (const SourceRow& row : rows) {
        lines.append();
        // The new line's own key is not yet among the bill's keys: only the posted lines count.
        std::vector<std::string> taken = existingKeys(editor);
        const std::string own = line.KEYINTIME.text();
        taken.erase(std::remove(taken.begin(), taken.end(), own), taken.end());
        // The product code goes in first, so the source's unit, quantity and prices below replace
        // anything its entry fills in.
        line.TEMPPRODID.set(row.tempProd);
        if (priced) {
            line.V_UNIT.set(row.unit);
            line.V_QTY.set(row.qty);
            line.U_DIS.set(row.dis);
            line.B_PRICE.set(row.price);
            // The price after discount, with U_DIS as a percentage: B_PRICE 200 and U_DIS 85 give
            // 200 * 85 / 100 = 170. A null or unreadable factor counts as 0. Decimal keeps the
            // product and the division out of binary floating point until the result is stored.
            line.V_PRICE.setNumber(lines::Decimal::product(row.price.toNumberOr(0), row.dis.toNumberOr(0))
                                       .dividedBy(lines::Decimal::ofWhole(100), lines::Decimal::kDecimals)
                                       .toDouble());
            line.V_GIVE_QTY.set(row.give);
        }
        // A source line without a STOCK_ID leaves the one the new line already has.
        if (!row.stock.empty()) line.STOCK_ID.setText(row.stock);
        // The source's key is kept when it is free. Copying the same source twice would otherwise
        // repeat keys, and restore could not tell the second copy from the first.
        line.KEYINTIME.setText(freeLineKey(row.key, taken));
    }
}

// SOURCEID validation: the source's lines copied into the bill, all of them or none.
void sourceValidate(Editor& editor, Field& f) {
    const SaleMasterFields& head = billFields(editor).master;
    if (f.text().empty()) return;  // the box emptied: nothing to copy
    const TransferKind kind = transferKindOf(head.TRNIN_FLAG.text());
    const std::string customer = head.CUST_ID.text();
    // Only these two kinds are held to the bill's customer. For them a number of another customer
    // finds no rows; with no customer on the bill the filter is left out and the source's customer
    // is taken over below.
    const bool compare = !customer.empty() && (kind == TransferKind::Order || kind == TransferKind::Picking);
    db::Params params{{"SOURCEID", f.text()}};
    if (compare) params.push_back({"CUST_ID", customer});

    // The transferred lines are looked at with the bill's totals: the basic page comes up.
    auto& pages = editor.controls.at(ctl::LowerPages);
    pages.index = 0;
    pages.text = ctl::lowerPageCaptions[0];
    editor.controls.notify(ctl::LowerPages);

    std::vector<SourceRow> rows;
    std::string note, sourceCustomer;
    bool first = true;
    // All rows are read before the bill's fields or lines are touched, so a failing query needs no
    // restore.
    for (auto q = editor.read().query(sourceQuery(kind, compare), params); !q->eof(); q->next()) {
        if (first) {
            note = q->text("NOTE");
            sourceCustomer = q->text("CUST_ID");
            first = false;
        }
        rows.push_back({q->value("TEMPPRODID"), q->value("V_UNIT"), q->value("V_QTY"), q->value("U_DIS"),
                        q->value("B_PRICE"), q->value("V_GIVE_QTY"), q->text("STOCK_ID"), q->text("KEYINTIME")});
    }

    // Must precede the first header write below, or restore would bring back values of the source.
    const Snapshot before = takeSnapshot(editor);
    try {
        head.NOTE.setText(note);
        // The customer is set ahead of the lines, so a refusal there ends the transfer before a
        // line is added.
        if (customer.empty()) head.CUST_ID.setText(sourceCustomer);
        if (!rows.empty() && !rows.front().stock.empty()) head.STOCK_ID.setText(rows.front().stock);
        copyRows(editor, rows);
    } catch (...) {
        restore(editor, before, f);
        throw;
    }
}

// Reads the kind from the field itself, so it relies on the new value being in place when
// validation runs. Stored bills being edited keep their list and number.
void kindChanged(Editor& editor) {
    if (editor.CDS_SaleMaster.state() != DataSetState::Insert) return;
    const SaleMasterFields& head = billFields(editor).master;
    showList(editor, kindSourceNumbers(editor, transferKindOf(head.TRNIN_FLAG.text()), head.CUST_ID.text()), true);
}

}  // namespace

void refillCustomerSourceList(Editor& editor) {
    if (editor.CDS_SaleMaster.state() != DataSetState::Insert) return;
    const SaleMasterFields& head = billFields(editor).master;
    showList(editor, customerSourceNumbers(editor, transferKindOf(head.TRNIN_FLAG.text()), head.CUST_ID.text()),
             false);
}

// The customer is a fixed condition here: an empty one is compared as it stands and does not widen
// the list, unlike in kindSourceNumbers.
std::vector<std::string> customerSourceNumbers(Editor& editor, TransferKind kind, const std::string& customer) {
    db::Params p{{"CUST_ID", customer}};
    switch (kind) {
        case TransferKind::Order:
            return numbers(editor,
                           std::string("SELECT M.MASTERBILLID FROM ORDER_MASTER M WHERE M.CUST_ID = :CUST_ID "
                                       "AND M.DISABLE_FLAG <> 'True' AND EXISTS (SELECT 1 FROM ORDER_SUB S "
                                       "WHERE S.MASTERBILLID = M.MASTERBILLID AND ") +
                               kOpenOrderLine + ") ORDER BY M.MASTERBILLID",
                           p);
        case TransferKind::Picking:
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM CHKORDER_MASTER M WHERE M.CUST_ID = :CUST_ID AND EXISTS "
                           "(SELECT 1 FROM ORDER_SUB S WHERE S.MASTERBILLID = M.MASTERBILLID AND S.OUT_QTY < S.QTY) "
                           "ORDER BY M.MASTERBILLID",
                           p);
        case TransferKind::Web:
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM WEBORDER_MASTER M WHERE M.CUST_ID = :CUST_ID AND NOT EXISTS "
                           "(SELECT 1 FROM LEND_MASTER L WHERE L.MASTERBILLID = M.SOURCEID) ORDER BY M.MASTERBILLID",
                           p);
        case TransferKind::Lend:
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM LEND_MASTER M WHERE M.CUST_ID = :CUST_ID AND NOT EXISTS "
                           "(SELECT 1 FROM SAL_MASTER B WHERE B.SOURCEID = M.SOURCEID) ORDER BY M.MASTERBILLID",
                           p);
    }
    return {};
}

// An empty customer lifts the filter instead of matching nothing. The filter text and its
// parameter are added together, so the statement never names a parameter that is not supplied.
std::vector<std::string> kindSourceNumbers(Editor& editor, TransferKind kind, const std::string& customer) {
    db::Params p;
    std::string own;
    if (!customer.empty()) {
        own = " AND M.CUST_ID = :CUST_ID";
        p.push_back({"CUST_ID", customer});
    }
    switch (kind) {
        case TransferKind::Order:
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM ORDER_MASTER M WHERE M.DISABLE_FLAG <> 'True' AND EXISTS "
                           "(SELECT 1 FROM ORDER_SUB S WHERE S.MASTERBILLID = M.MASTERBILLID AND S.OUT_QTY < S.QTY)" +
                               own + " ORDER BY M.MASTERBILLID",
                           p);
        case TransferKind::Picking:
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM CHKORDER_MASTER M WHERE EXISTS (SELECT 1 FROM ORDER_SUB S "
                           "WHERE S.MASTERBILLID = M.MASTERBILLID AND S.OUT_QTY < S.QTY)" +
                               own + " ORDER BY M.MASTERBILLID",
                           p);
        case TransferKind::Web:
            // The web and lend statements have no customer condition, which is why they get empty
            // parameters rather than p.
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM WEBORDER_MASTER M WHERE NOT EXISTS (SELECT 1 FROM SAL_MASTER B "
                           "WHERE B.SOURCEID = M.MASTERBILLID) ORDER BY M.MASTERBILLID",
                           {});
        case TransferKind::Lend:
            return numbers(editor,
                           "SELECT M.MASTERBILLID FROM LENDBK_MASTER M WHERE NOT EXISTS (SELECT 1 FROM SAL_MASTER B "
                           "WHERE B.SOURCEID = M.MASTERBILLID) ORDER BY M.MASTERBILLID",
                           {});
    }
    return {};
}

// Returns the key unchanged if it is free, otherwise counts it up until it is. Digits count as one
// decimal number and other characters are stepped over: "12-9" becomes "13-0". With "001" and
// "002" taken, "001" becomes "003".
std::string freeLineKey(const std::string& key, const std::vector<std::string>& taken) {
    std::string k = key;
    auto isTaken = [&](const std::string& s) { return std::find(taken.begin(), taken.end(), s) != taken.end(); };
    while (isTaken(k)) {
        const std::string was = k;
        bool carried = true;
        for (auto it = k.rbegin(); it != k.rend() && carried; ++it) {
            if (*it < '0' || *it > '9') continue;
            if (*it == '9') {
                *it = '0';
            } else {
                ++*it;
                carried = false;
            }
        }
        // The carry ran off the front, so k is now all zeros in its digits and is discarded: "99"
        // turns into "990", not "00". A key without digits such as "A" becomes "A0", so the loop
        // still moves on.
        if (carried) k = was + '0';  // all nines (or no digit): a longer text sorts after
    }
    return k;
}

// The handlers hold a reference to the editor, so it must outlive them. Each assignment replaces a
// handler already set on that field.
void installSources(Editor& editor) {
    const SaleMasterFields& head = billFields(editor).master;
    head.SOURCEID.onValidate = [&editor](Field& f) { sourceValidate(editor, f); };
    head.TRNIN_FLAG.onValidate = [&editor](Field&) { kindChanged(editor); };
}

}  // namespace morvel::header
