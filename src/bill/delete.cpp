/*
 * Deletes a stored bill when the header record set is about to drop its row. beforeDelete first
 * checks the stored bill and asks the operator, then locks the bill, repeats the upload check, and
 * writes the audit row, the copies and the deletions in one transaction. A refusal at either stage
 * leaves before the commit. Once the row has left the list, the AfterDelete handler merges the
 * change log.
 */
#include "bill/delete.h"

#include "platform/db/WriteTransaction.h"
#include "bill/closedperiods.h"
#include "bill/guards.h"
#include "bill/messages.h"
#include "bill/save.h"
#include "bill/BillState.h"
#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "entry/domain.h"

namespace morvel::bill {

namespace {

// Builds the copy statement with one column list for both sides, so values match by name whatever
// the order of the tables' columns. For columns A and B it gives INSERT INTO target (A,B) SELECT
// A,B FROM source, limited to one bill. The names are joined into the SQL as they are, so pass
// only constants; the bill number stays a bound parameter.
template <size_t N>
std::string copySql(const char* target, const char* source, const std::array<const char*, N>& cols) {
    std::string names;
    for (size_t i = 0; i < N; ++i) {
        if (i) names += ",";
        names += cols[i];
    }
    return std::string("INSERT INTO ") + target + " (" + names + ") SELECT " + names + " FROM " + source +
           " WHERE MASTERBILLID = :MASTERBILLID";
}

struct StoredBill {
    bool exists = false;
    std::string upload;
    std::string billDate;
};

// A missing header comes back as exists = false with empty texts, not as an error. The caller
// picks the connection: the read one before the question, the transaction's own once the bill is
// locked.
StoredBill readStored(db::Connection& c, const std::string& billId) {
    StoredBill b;
    auto q = c.query("SELECT UPLOAD, BILL_DATE FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID",
                     {{"MASTERBILLID", billId}});
    if (q->eof()) return b;
    b.exists = true;
    b.upload = q->text("UPLOAD");
    b.billDate = q->text("BILL_DATE");
    return b;
}

bool fromPointOfSale(db::Connection& c, const std::string& billId) {
    auto q = c.query("SELECT COUNT(*) FROM POSTOSALE WHERE MASTERBILLID = :MASTERBILLID", {{"MASTERBILLID", billId}});
    return !q->eof() && q->value(0).toInteger() > 0;
}

}  // namespace

void beforeDelete(Editor& editor) {
    const std::string billId = billFields(editor).master.MASTERBILLID.text();

    // The guards read the stored bill, not the screen: another workstation may have uploaded it.
    StoredBill stored = readStored(editor.read(), billId);
    if (!stored.exists) editor.refuseSkinned(msg::kAlreadyDeleted);
    if (isYes(stored.upload)) editor.refuse(msg::kUploaded);
    // Checked against the stored date, so a date changed only on screen has no say in whether the
    // bill's period is closed.
    checkDeleteClosings(editor, stored.billDate);
    if (!editor.prompter.question(msg::kConfirmDelete)) throw Abort{};

    const db::Params id{{"MASTERBILLID", billId}};
    // Taken once, outside the retried block, so a repeated attempt records the same deletion time.
    const DateTime now = editor.clock.now();
    try {
        // The block may run more than once, so each attempt opens its own transaction and repeats
        // the lock and the checks; nothing in it may rely on an earlier attempt.
        db::retryOnConflict(editor.write(), [&] {
            db::WriteTransaction tx(editor.write());
            auto& c = tx.connection();
            // Lock the bill, then look again at what may have changed since the question.
            if (c.execute(kLockBill, id) == 0)
                editor.refuseSkinned(msg::kAlreadyDeleted);
            // Read through the transaction's connection, replacing the copy read before the
            // operator answered.
            stored = readStored(c, billId);
            if (isYes(stored.upload)) editor.refuse(msg::kUploaded);
            if (settledByReceipt(c, billId)) editor.refuseSkinned(msg::kSettled);
            if (fromPointOfSale(c, billId)) editor.refuseSkinned(msg::kFromPos);

            c.execute("INSERT INTO DATA_DEL_HIST (FORM_NAME,MASTERBILLID,DEL_DATE,DEL_TIMESTAMP,DEL_USER) "
                      "VALUES (:FORM_NAME,:MASTERBILLID,:DEL_DATE,:DEL_TIMESTAMP,:DEL_USER)",
                      {{"FORM_NAME", kFormName},
                       {"MASTERBILLID", billId},
                       {"DEL_DATE", formatDateTime(now, "yyyy/mm/dd")},
                       {"DEL_TIMESTAMP", formatDateTime(now, "yyyymmdd-hhnnss")},
                       {"DEL_USER", editor.settings.userid}});
            // Both copies select from the live tables, so they must come before the deletes;
            // afterwards they would copy no rows.
            c.execute(copySql("SAL_MASTER_TEMP", "SAL_MASTER", kHeaderCopyColumns), id);
            c.execute(copySql("SAL_SUB_TEMP", "SAL_SUB", kLineCopyColumns), id);
            // The lines go with their header: left behind they would count in every later sum.
            c.execute("DELETE FROM SAL_SUB WHERE MASTERBILLID = :MASTERBILLID", id);
            c.execute("DELETE FROM SAL_MASTER WHERE MASTERBILLID = :MASTERBILLID", id);
            // The voucher goes through the same connection before the commit, so it is removed
            // together with the bill or not at all.
            steps(editor).deleteVoucherIn(c, billId);
            tx.commit();
            return 0;
        });
    } catch (const db::DatabaseError& e) {
        // The transaction rolled back: the bill stays stored and on screen.
        editor.refuseSkinned(failureText(editor, msg::kDeleteFailed, e, kLockBill, id));
    }
}

void installDelete(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    m.on(RecordSet::Event::BeforeDelete, [&editor](RecordSet&) { beforeDelete(editor); });
    // The bill is gone from the database already; the list only forgets it.
    m.on(RecordSet::Event::AfterDelete, [](RecordSet& set) { set.mergeChangeLog(); });
}

}  // namespace morvel::bill
