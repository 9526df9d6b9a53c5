#include "header/invoice.h"

#include <cstdio>

#include "entry/ControlNames.h"
#include "platform/db/WriteTransaction.h"
#include "bill/guards.h"
#include "platform/text.h"
#include "entry/BillList.h"
#include "entry/Editor.h"
#include "header/messages.h"

namespace morvel::header {

namespace {

constexpr const char* kCovering =
    "MCH_NO = 'ZZZZ' AND INI_DATE <= :INVOICE_DATE AND END_DATE >= :INVOICE_DATE ";

std::string eightDigits(int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08lld", static_cast<long long>(n));
    return buf;
}

bool isElectronic(const std::string& invoiceClass) { return !invoiceClass.empty() && invoiceClass[0] == '6'; }

void freeRange(db::Connection& c, const TakenInvoice& held) {
    c.execute(std::string("UPDATE EINVOICE_WORD SET STATE = 'B' WHERE ") + kCovering +
                  "AND STATE = 'E' AND CURR_NUMER = :TAKEN",
              {{"INVOICE_DATE", held.invoiceDate}, {"TAKEN", held.taken}});
}

}  // namespace

InvoiceState::~InvoiceState() {
    if (!held || !owner) return;
    try {
        db::WriteTransaction tx(owner->write());
        freeRange(tx.connection(), *held);
        tx.commit();
    } catch (...) {
        // The editor is going away; the range stays locked as when the program is killed.
    }
}

void takeInvoiceNumber(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (!m.isEditing()) return;
    const std::string date = m.field("INVOICE_DATE").text();
    if (utf8Length(date) != 10 || !isElectronic(m.field("INVOICE_CLASS").text())) return;
    if (!isValidDateText(date)) editor.refuse(msg::kInvoiceDateBad);
    auto& state = editor.part<InvoiceState>();
    if (state.held) editor.refuse(msg::kInvoiceLocked);

    // Locking only a free range and counting the rows locked makes taking a number one step: of two
    // editors at the same moment one locks, the other finds no free range (or a conflict) and stops.
    std::string eword, current;
    try {
        db::WriteTransaction tx(editor.write());
        auto& c = tx.connection();
        const db::Params p{{"INVOICE_DATE", date}};
        const int64_t locked = c.execute(
            std::string("UPDATE EINVOICE_WORD SET STATE = 'E' WHERE ") + kCovering +
                "AND (STATE IS NULL OR STATE <> 'E')",
            p);
        if (locked == 0) {
            auto q = c.query(std::string("SELECT COUNT(*) FROM EINVOICE_WORD WHERE ") + kCovering, p);
            const bool exists = !q->eof() && q->value(0).toInteger() > 0;
            q.reset();
            tx.rollback();
            editor.refuse(exists ? msg::kInvoiceLocked : msg::kNoInvoiceRange);
        }
        auto q = c.query(std::string("SELECT FIRST 1 EWORD, CURR_NUMER FROM EINVOICE_WORD WHERE ") + kCovering +
                             "ORDER BY INI_DATE, EWORD",
                         p);
        eword = q->text("EWORD");
        current = q->text("CURR_NUMER");
        q.reset();
        tx.commit();
    } catch (const db::DatabaseError& e) {
        if (!e.isUpdateConflict()) throw;
        editor.refuse(msg::kInvoiceLocked);
    }
    const int64_t n = Value(trimmed(current)).toIntegerOr(0);
    state.held = TakenInvoice{date, current, eightDigits(n + 1)};
    state.owner = &editor;
    editor.shared.keptInvoiceNumber = state.held->next;
    m.field("INVOICE_NUM").setText(eword.substr(0, 2) + eightDigits(n));
}

bool invoiceLockHeld(Editor& editor, db::Connection& c) {
    auto& state = editor.part<InvoiceState>();
    if (!state.held) {
        // An edited stored bill keeps the number it was saved with; its range was released by that
        // save and is no lock of this edit. A new bill needs the range locked: a number typed by hand
        // without one is refused.
        auto& m = editor.CDS_SaleMaster;
        if (m.state() != DataSetState::Insert) return true;
        auto q = c.query(std::string("SELECT FIRST 1 STATE FROM EINVOICE_WORD WHERE ") + kCovering +
                             "ORDER BY INI_DATE, EWORD",
                         {{"INVOICE_DATE", m.field("INVOICE_DATE").text()}});
        return !q->eof() && trimmed(q->text("STATE")) == "E";
    }
    auto q = c.query(std::string("SELECT FIRST 1 STATE, CURR_NUMER FROM EINVOICE_WORD WHERE ") + kCovering +
                         "ORDER BY INI_DATE, EWORD",
                     {{"INVOICE_DATE", state.held->invoiceDate}});
    return !q->eof() && q->text("STATE") == "E" && q->text("CURR_NUMER") == state.held->taken;
}

void releaseInvoiceRangeInSave(Editor& editor, db::Connection& c) {
    auto& state = editor.part<InvoiceState>();
    if (!state.held) return;
    c.execute(std::string("UPDATE EINVOICE_WORD SET STATE = 'B',CURR_NUMER = :CURR_NUMER WHERE ") + kCovering +
                  "AND STATE = 'E' AND CURR_NUMER = :TAKEN",
              {{"CURR_NUMER", state.held->next},
               {"INVOICE_DATE", state.held->invoiceDate},
               {"TAKEN", state.held->taken}});
}

void forgetInvoiceNumber(Editor& editor) {
    editor.part<InvoiceState>().held.reset();
    editor.shared.keptInvoiceNumber.clear();
}

void releaseInvoiceRange(Editor& editor) {
    auto& state = editor.part<InvoiceState>();
    if (!state.held) return;
    const TakenInvoice held = *state.held;
    forgetInvoiceNumber(editor);
    db::retryOnConflict([&] {
        db::WriteTransaction tx(editor.write());
        freeRange(tx.connection(), held);
        tx.commit();
        return 0;
    });
}

void correctInvoiceNumber(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (!m.active() || m.isEmpty() || m.state() != DataSetState::Browse) return;
    editor.requireRight("S_EDIT");
    bill::checkEditGuards(editor);
    auto answer = editor.prompter.input(msg::kInvoiceNumberCaption, msg::kInvoiceNumberPrompt,
                                        m.field("INVOICE_NUM").text());
    if (!answer) return;
    const std::string number = trimmed(*answer);
    if (number.empty()) return;
    if (utf8Length(number) > 10) editor.refuse(msg::kInvoiceNumberTooLong);
    const std::string billId = m.field("MASTERBILLID").text();
    editor.read().execute("UPDATE SAL_MASTER SET INVOICE_NUM = :INVOICE_NUM WHERE MASTERBILLID = :MASTERBILLID",
                          {{"INVOICE_NUM", number}, {"MASTERBILLID", billId}});
    // The list shows the stored row again.
    refreshBillList(editor, billId);
}

void installInvoice(Editor& editor) {
    editor.action(caption::TakeInvoiceNumber).run = [&editor] { takeInvoiceNumber(editor); };
    editor.action(caption::InvoiceNumber).run = [&editor] { correctInvoiceNumber(editor); };
}

}  // namespace morvel::header
