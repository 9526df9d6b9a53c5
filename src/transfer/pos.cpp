/*
 * Lists the staged front-counter transactions that no bill carries yet and turns the chosen one
 * into bill lines. posTransfer runs the chooser and hands the current row's key to
 * importPosTransaction, which reads the staged rows into memory, checks them, and only then writes
 * the bill under allOrNothing. The date and number, set last, tie the bill to its transaction. At
 * save time posRefusalInSave uses that pair to refuse a transaction that has left staging or sits
 * on another bill. In the chooser, moving through the masters reloads the lines.
 */
#include "transfer/pos.h"

#include <tuple>
#include <vector>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/LineFields.h"
#include "lines/Lines.h"
#include "platform/db/WriteTransaction.h"
#include "platform/text.h"
#include "transfer/messages.h"
#include "transfer/snapshot.h"

namespace morvel::transfer {

namespace {

// Pairs are compared column by column: a NULL in either column or two pairs whose joined texts
// collide ("2008/01/1"+"23", "2008/01/12"+"3") must not hide a waiting transaction.
constexpr const char* kWaitingSql =
    "SELECT * FROM POS_MASTERS P WHERE NOT EXISTS (SELECT 1 FROM SAL_MASTER S "
    "WHERE S.SAL_DATE = P.SAL_DATE AND S.SAL_NO = P.SAL_NO) ORDER BY P.SAL_DATE, P.SAL_NO";

// PRE_PRICE is what remains of AMT after TTT_SHARE, per unit: AMT 100, TTT_SHARE 10 and ORG_QTY 3
// give 30. A zero ORG_QTY gives NULL.
constexpr const char* kLinesSql =
    "SELECT S.*, CASE WHEN S.ORG_QTY = 0 THEN NULL ELSE (S.AMT - S.TTT_SHARE) / S.ORG_QTY END AS PRE_PRICE "
    "FROM POS_SUBS S WHERE S.SAL_DATE = :SAL_DATE AND S.SAL_NO = :SAL_NO ORDER BY S.ORD_NO";

// The import reads the member and warehouse from the transaction header; PRE_PRICE is null where
// the till sold nothing (no division by zero).
constexpr const char* kImportSql =
    "SELECT S.*, M.MEMBER_ID, M.STOCK_ID, "
    "CASE WHEN S.SAL_QTY = 0 THEN NULL ELSE (S.AMT - S.TTT_SHARE) / S.SAL_QTY END AS PRE_PRICE "
    "FROM POS_SUBS S JOIN POS_MASTERS M ON M.SAL_DATE = S.SAL_DATE AND M.SAL_NO = S.SAL_NO "
    "WHERE S.SAL_DATE = :SAL_DATE AND S.SAL_NO = :SAL_NO ORDER BY S.ORD_NO";

// Every field is hidden first, so a column that SELECT * brings in but the list leaves out stays
// hidden. A listed name the set lacks is skipped.
void showOnly(RecordSet& set, std::initializer_list<std::pair<const char*, const char*>> columns) {
    for (const auto& f : set.fields()) f->visible = false;
    for (const auto& [name, title] : columns)
        if (Field* f = set.findField(name)) {
            f->visible = true;
            f->caption = title;
        }
}

struct PosLine {
    std::string barcode, vCode, memberId, stockId;
    Value orgQty, orgPrice, salQty, amt;
};

// NULL counts as 0, so a line without a quantity meets the same zero test as one that says 0.
double num(const Value& v) { return v.isNull() ? 0.0 : v.toNumberOr(0); }

}  // namespace

PosKeyFields::PosKeyFields(RecordSet& set) : MORVEL_BIND_FIELD(set, SAL_DATE), MORVEL_BIND_FIELD(set, SAL_NO) {}

PosChooser::PosChooser(Editor& editor) : Window(msg::kPosCaption), editor_(editor) {
    keyColumns = {"SAL_DATE", "SAL_NO"};
    buttons["確定"].run = [this] { accept(); };
    buttons["取消"].run = [this] { cancel(); };
    buttons["Btn_Purge"].run = [this] { purge(); };
    masters_.on(RecordSet::Event::AfterScroll, [this](RecordSet&) { loadLines(); });
    reload();
}

void PosChooser::reload() {
    editor_.openQuery(masters_, kWaitingSql);
    showOnly(masters_, {{"SAL_DATE", "建單日期"}, {"SAL_NO", "單號"}, {"MCH_NO", "機號"}, {"MEMBER_ID", "會員代號"},
                        {"SALES_ID", "收銀人員"}, {"SAL_AMT", "金額"}, {"SAL_TIME", "時間"}});
    loadLines();
}

std::pair<std::string, std::string> PosChooser::currentTransaction() {
    if (!masters_.active() || masters_.isEmpty()) return {};
    // Bound on first use, because the fields exist only after masters_ has been opened; later
    // calls reuse the binding.
    if (!key_) key_.emplace(masters_);
    return {key_->SAL_DATE.text(), key_->SAL_NO.text()};
}

void PosChooser::loadLines() {
    const auto [date, no] = currentTransaction();
    editor_.openQuery(subs_, kLinesSql, {{"SAL_DATE", date}, {"SAL_NO", no}});
    showOnly(subs_, {{"SAL_DATE", "日期"}, {"SAL_NO", "單號"}, {"V_BAR_CODE", "銷售條碼"}, {"PROD_NAME", "商品名稱"},
                     {"ORG_QTY", "數量"}, {"ORG_PRICE", "售價"}, {"AMT", "金額"}, {"TTT_SHARE", "折讓"}});
    if (Field* f = subs_.findField("PRE_PRICE")) f->caption = "實際售價";
}

// Neither delete has a condition, so this also removes staged transactions that the chooser hides
// because a bill already carries them.
void PosChooser::purge() {
    if (!editor_.prompter.question(msg::kPosPurge)) return;
    db::WriteTransaction tx(editor_.write());
    tx.connection().execute("DELETE FROM POS_SUBS");
    tx.connection().execute("DELETE FROM POS_MASTERS");
    tx.commit();
}

void importPosTransaction(Editor& editor, const std::string& salDate, const std::string& salNo) {
    RecordSet& m = editor.CDS_SaleMaster;
    RecordSet& s = editor.CDS_SaleSub;
    const BillFields& f = billFields(editor);
    // While the bill is in editing, either half of the key being filled is enough to refuse, so a
    // second import cannot replace the first one's key.
    if (m.isEditing() && !(f.master.SAL_DATE.text().empty() && f.master.SAL_NO.text().empty())) {
        editor.prompter.warning(msg::kPosAlreadyImported);
        throw Abort{};
    }

    std::vector<PosLine> rows;
    // V_CODE is trimmed so that a padded "*" still matches the comparisons below.
    for (auto q = editor.read().query(kImportSql, {{"SAL_DATE", salDate}, {"SAL_NO", salNo}}); !q->eof(); q->next())
        rows.push_back({q->value("V_BAR_CODE").toText(), trimmed(q->value("V_CODE").toText()),
                        q->value("MEMBER_ID").toText(), q->value("STOCK_ID").toText(), q->value("ORG_QTY"),
                        q->value("ORG_PRICE"), q->value("SAL_QTY"), q->value("AMT")});
    if (rows.empty()) return;
    // A line sold by amount with no quantity has no unit price; refuse it before the bill is touched.
    for (const PosLine& r : rows)
        if (r.vCode == "*" && num(r.salQty) == 0) {
            editor.prompter.warning(std::string(msg::kPosZeroQty) + " " + r.barcode);
            throw Abort{};
        }

    allOrNothing(editor, [&] {
        const PosLine& first = rows.front();
        // A customer already on the bill wins over the transaction's member, while the
        // transaction's warehouse, when it has one, replaces the bill's.
        if (f.master.CUST_ID.text().empty()) f.master.CUST_ID.set(first.memberId);
        if (!first.stockId.empty()) f.master.STOCK_ID.set(first.stockId);
        s.disableControls();
        // Destructors run in reverse order, so bulk ends before the controls are enabled again,
        // also when a line throws. Both happen before allOrNothing puts the bill back.
        struct Enable {
            RecordSet& s;
            ~Enable() { s.enableControls(); }
        } enable{s};
        lines::BulkPosting bulk(editor);
        for (const PosLine& r : rows) {
            s.append();
            f.sub.TEMPPRODID.set(r.barcode);
            if (r.vCode != "*") {
                f.sub.B_PRICE.set(r.orgPrice);
                f.sub.V_QTY.set(r.orgQty);
                f.sub.V_PRICE.set(r.orgPrice);
            } else {
                // A "*" line gets its unit price from the amount: 100 for 3 pieces gives 33.333.
                // The check before the import has already refused a zero quantity, so the division
                // is defined.
                const double price = lines::roundTo(num(r.amt) / num(r.salQty), 3);
                f.sub.B_PRICE.set(price);
                f.sub.V_QTY.set(r.salQty);
                f.sub.V_PRICE.set(price);
            }
            if (!r.stockId.empty()) f.sub.STOCK_ID.set(r.stockId);
            s.post();
        }
        // The bill claims the transaction only once every line is in.
        f.master.SAL_DATE.set(salDate);
        f.master.SAL_NO.set(salNo);
    });
}

void posTransfer(Editor& editor) {
    std::string date, no;
    {
        // The inner block destroys the chooser before the import starts, so the key is copied out
        // into date and no first.
        PosChooser chooser(editor);
        if (!chooser.execute(editor.prompter)) return;
        RecordSet& t = *chooser.rows();
        if (!t.active() || t.isEmpty()) return;
        std::tie(date, no) = chooser.currentTransaction();
    }
    importPosTransaction(editor, date, no);
}

const char* posRefusalInSave(Editor& editor, db::Connection& c, const std::string& billId) {
    const SaleMasterFields& h = billFields(editor).master;
    const std::string date = h.SAL_DATE.text(), no = h.SAL_NO.text();
    if (date.empty() && no.empty()) return nullptr;
    {
        auto q = c.query("SELECT SAL_DATE, SAL_NO FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                         {{"MASTERBILLID", billId}});
        // This test must come before the lock: a bill saved again with an unchanged key has no
        // staged row left to update and would be refused.
        if (!q->eof() && q->value(0).toText() == date && q->value(1).toText() == no) return nullptr;
    }
    const db::Params pair{{"SAL_DATE", date}, {"SAL_NO", no}};
    // Locking the staged transaction makes two workstations saving it take turns: the second waits
    // for the first and then finds it gone (or meets the first's delete as a conflict).
    try {
        // Setting SAL_NO to itself keeps the data as it is but locks the row, and the returned row
        // count tells whether the transaction is still staged.
        if (c.execute("UPDATE POS_MASTERS SET SAL_NO = SAL_NO WHERE SAL_DATE = :SAL_DATE AND SAL_NO = :SAL_NO",
                      pair) == 0)
            return msg::kPosTakenOrGone;
    } catch (const db::DatabaseError&) {
        return msg::kPosTakenOrGone;
    }
    db::Params other = pair;
    other.emplace_back("MASTERBILLID", billId);
    auto q = c.query("SELECT COUNT(*) FROM SAL_MASTER WHERE SAL_DATE = :SAL_DATE AND SAL_NO = :SAL_NO "
                     "AND MASTERBILLID <> :MASTERBILLID",
                     other);
    if (!q->eof() && q->value(0).toNumberOr(0) > 0) return msg::kPosTakenOrGone;
    return nullptr;
}

void installPos(Editor& editor) {
    Editor* e = &editor;
    editor.action(ActionId::PosImport).run = [e] { posTransfer(*e); };
}

}  // namespace morvel::transfer
