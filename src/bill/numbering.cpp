/*
 * Issues bill numbers from counter rows in TEMP_SALID. counterKey picks the row, so the formats
 * and the periods they count on must change together. LAST_ID holds the next value to issue, not
 * the last one issued. prepareDate creates the row ahead of time, and allocateNumber advances it
 * in a short transaction that commits before the bill is saved, so a save that fails afterwards
 * leaves a gap in the numbers.
 */
#include "bill/numbering.h"

#include <cstdio>

#include "platform/db/WriteTransaction.h"
#include "bill/guards.h"
#include "bill/messages.h"
#include "bill/save.h"
#include "platform/text.h"
#include "entry/BillFields.h"
#include "entry/Editor.h"

namespace morvel::bill {

namespace {

// Only the slashes go, so 2024/03/15 becomes 20240315; the formats cut year and month from the
// front and rely on the year coming first.
std::string dateDigits(const std::string& date) {
    std::string d;
    for (char c : date)
        if (c != '/') d += c;
    return d;
}

// The width is a minimum: 7 at width 4 gives 0007, but 12345 keeps all five digits, so a busy
// counter lengthens the number.
std::string padded(int64_t n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*lld", width, static_cast<long long>(n));
    return buf;
}

}  // namespace

// With word A, date 2024/03/15, counter 7 and stock S1, formats 0 to 3 give A202403150007,
// A202403000007, A202400000007 and A202403150007-S1.
std::optional<std::string> formatBillNumber(int salId, const std::string& salWord,
                                            const std::string& billDate, int64_t n,
                                            const std::string& stockId) {
    const std::string d = dateDigits(billDate);
    switch (salId) {
    case 0: return salWord + d + padded(n, 4);
    case 1: return salWord + d.substr(0, 6) + padded(n, 6);
    case 2: return salWord + d.substr(0, 4) + padded(n, 8);
    case 3: return salWord + d + padded(n, 4) + "-" + stockId;
    default: return std::nullopt;
    }
}

std::string counterKey(int salId, const std::string& billDate) {
    if (billDate.size() < 10) return billDate;
    if (salId == 1) return billDate.substr(0, 8) + "01";
    if (salId == 2) return billDate.substr(0, 5) + "01/01";
    return billDate;
}

void prepareDate(Editor& editor, const std::string& billDate) {
    billFields(editor).master.MASTERBILLID.setText(kWaitNumber);
    const std::string key = counterKey(editor.settings.SAL_ID, billDate);
    auto& w = editor.write();
    // Work pending on the write connection is discarded here, so nothing uncommitted may be
    // waiting there when a bill date is assigned.
    if (w.inTransaction()) w.rollback();
    auto q = w.query("SELECT COUNT(*) FROM TEMP_SALID WHERE BILL_DATE = :BILL_DATE",
                     {{"BILL_DATE", key}});
    if (!q->eof() && q->value(0).toInteger() > 0) return;
    q.reset();
    try {
        w.execute("INSERT INTO TEMP_SALID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)",
                  {{"BILL_DATE", key}, {"LAST_ID", 1}});
    } catch (const db::DatabaseError& e) {
        if (!e.isDuplicateKey()) throw;  // another workstation made it first
    }
}

std::string allocateNumber(Editor& editor, const std::string& billDate, const std::string& stockId) {
    const int salId = editor.settings.SAL_ID;
    const std::string& word = editor.settings.SAL_WORD;
    // Trying the format with counter 1 refuses an unknown one before the counter is touched, and
    // lets the dereference further down count on a value.
    if (!formatBillNumber(salId, word, billDate, 1, stockId)) {
        editor.prompter.skinned(msg::kBadNumberFormat);
        throw Abort{};
    }
    const std::string key = counterKey(salId, billDate);

    // A number already stored (a counter row reset by hand, a bill typed in elsewhere) is passed over;
    // the loop ends because every pass advances the counter.
    for (int skipped = 0; skipped < 1000; ++skipped) {
        std::optional<std::string> number;
        try {
            number = db::retryOnConflict(editor.write(), [&]() -> std::optional<std::string> {
                db::WriteTransaction tx(editor.write());
                auto& c = tx.connection();
                int64_t n = 0;
                auto r = c.executeReturning(
                    "UPDATE TEMP_SALID SET LAST_ID = COALESCE(LAST_ID, 0) + 1 WHERE BILL_DATE = :BILL_DATE "
                    "RETURNING LAST_ID",
                    {{"BILL_DATE", key}});
                if (!r.empty() && !r[0].isNull()) {
                    // The statement returns the advanced value, so the one issued is one less: a
                    // row at 5 becomes 6 and issues 5.
                    n = r[0].toInteger() - 1;
                } else {
                    // No row yet (cleared by hand or never prepared): it starts here, with 1 issued.
                    try {
                        c.execute("INSERT INTO TEMP_SALID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)",
                                  {{"BILL_DATE", key}, {"LAST_ID", 2}});
                    } catch (const db::DatabaseError& e) {
                        if (!e.isDuplicateKey()) throw;
                        throw db::RetryStep{};  // made by another workstation meanwhile: advance it instead
                    }
                    n = 1;
                }
                std::string num = *formatBillNumber(salId, word, billDate, n, stockId);
                if (utf8Length(num) > kBillNumberMax) {
                    // The rollback gives the counter value back and comes before the message, so
                    // the row is not kept locked while the operator reads it.
                    tx.rollback();
                    editor.prompter.skinned(msg::kNumberTooLong);
                    throw Abort{};
                }
                const bool taken = billStored(c, num);
                // Committed even when the number is taken: a rollback would undo the advance, and
                // the next pass would meet the same number again.
                tx.commit();
                if (taken) return std::nullopt;
                return num;
            });
        } catch (const db::DatabaseError& e) {
            // The post is refused and the bill stays in insert state for another try.
            editor.refuseSkinned(failureText(editor, msg::kWriteFailed, e,
                                             "UPDATE TEMP_SALID SET LAST_ID = LAST_ID WHERE BILL_DATE = :BILL_DATE",
                                             {{"BILL_DATE", key}}));
        }
        if (number) return *number;
    }
    editor.prompter.skinned(msg::kNumbersExhausted);
    throw Abort{};
}

}  // namespace morvel::bill
