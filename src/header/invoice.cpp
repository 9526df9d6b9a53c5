#include "header/invoice.h"

#include <cstdio>
#include <vector>

#include "entry/ControlNames.h"
#include "platform/db/WriteTransaction.h"
#include "bill/guards.h"
#include "platform/text.h"
#include "entry/BillFields.h"
#include "entry/BillList.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "header/messages.h"

namespace morvel::header {

namespace {

// Both end dates belong to the range. A statement built with this text must bind INVOICE_DATE.
constexpr const char* kCovering =
    "MCH_NO = 'ZZZZ' AND INI_DATE <= :INVOICE_DATE AND END_DATE >= :INVOICE_DATE ";

// Pads with zeros to at least eight digits: 1234 gives "00001234".
std::string eightDigits(int64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08lld", static_cast<long long>(n));
    return buf;
}

bool isHeld(const std::string& rangeState) { return invoiceRangeStateOf(rangeState) == InvoiceRangeState::Held; }

}  // namespace

/// An attachment of its own with one transaction open from taking a number until the range is
/// released, holding the uncommitted EINVOICE_HOLD row of its own CURRENT_CONNECTION; the range
/// records that key as its HOLDER. Any user may insert into EINVOICE_HOLD, so any workstation can
/// tell a live holder (its insert of the key conflicts) from a gone one (the insert goes through):
/// the server rolls the transaction back with the attachment, whether the editor was killed or its
/// connection lost.
class RangeHolder {
public:
    explicit RangeHolder(Editor& editor) : c_("SQLConnection3", db::readNamedConnection(editor.hostDir())) {
        c_.startTransaction();
        key_ = c_.executeReturning("INSERT INTO EINVOICE_HOLD (HOLDER) VALUES (CURRENT_CONNECTION) RETURNING HOLDER")
                   .at(0)
                   .toInteger();
    }
    ~RangeHolder() {
        try {
            c_.rollback();
        } catch (...) {
        }
        c_.close();
    }
    RangeHolder(const RangeHolder&) = delete;
    RangeHolder& operator=(const RangeHolder&) = delete;
    int64_t key() const { return key_; }

private:
    db::Connection c_;
    int64_t key_ = 0;
};

namespace {

void freeRange(db::Connection& c, const TakenInvoice& held, int64_t holder) {
    c.execute(std::string("UPDATE EINVOICE_WORD SET STATE = 'B', HOLDER = NULL WHERE ") + kCovering +
                  "AND STATE = 'E' AND CURR_NUMER = :TAKEN AND HOLDER = :HOLDER",
              {{"INVOICE_DATE", held.invoiceDate}, {"TAKEN", held.taken}, {"HOLDER", holder}});
}

/// Frees the ranges covering the date that are locked by an editor whose holder attachment is gone.
/// Inserting the holder's key without waiting tells: a live holder's own uncommitted row makes it
/// conflict. A range locked without a holder (by a program that does not record one) stays locked.
void freeAbandonedRanges(Editor& editor, const db::Params& covering) {
    std::vector<int64_t> holders;
    for (auto q = editor.read().query(std::string("SELECT DISTINCT HOLDER FROM EINVOICE_WORD WHERE ") + kCovering +
                                          "AND STATE = 'E' AND HOLDER IS NOT NULL",
                                      covering);
         !q->eof(); q->next())
        holders.push_back(q->value(0).toInteger());
    for (int64_t holder : holders) {
        const db::Params p{{"HOLDER", holder}};
        try {
            db::WriteTransaction tx(editor.write(), true);
            auto& c = tx.connection();
            c.execute("INSERT INTO EINVOICE_HOLD (HOLDER) VALUES (:HOLDER)", p);
            c.execute("UPDATE EINVOICE_WORD SET STATE = 'B', HOLDER = NULL WHERE STATE = 'E' AND HOLDER = :HOLDER", p);
            c.execute("DELETE FROM EINVOICE_HOLD WHERE HOLDER = :HOLDER", p);
            tx.commit();
        } catch (const db::DatabaseError& e) {
            if (!e.isUpdateConflict() && !e.isDuplicateKey()) throw;  // the holder is alive
        }
    }
}

}  // namespace

InvoiceState::InvoiceState() = default;

InvoiceState::~InvoiceState() {
    if (!held || !owner || !holder) return;
    try {
        db::WriteTransaction tx(owner->write());
        freeRange(tx.connection(), *held, holder->key());
        tx.commit();
    } catch (...) {
        // The editor is going away; its holder attachment ends below, so the next workstation that
        // draws a number frees the range.
    }
}

void takeInvoiceNumber(Editor& editor) {
    if (!editor.CDS_SaleMaster.isEditing()) return;
    const SaleMasterFields& head = billFields(editor).master;
    const std::string date = head.INVOICE_DATE.text();
    if (utf8Length(date) != 10 || invoiceClassOf(head.INVOICE_CLASS.text()) != InvoiceClass::Electronic) return;
    if (!isValidDateText(date)) editor.refuse(msg::kInvoiceDateBad);
    auto& state = editor.part<InvoiceState>();
    if (state.held) editor.refuse(msg::kInvoiceLocked);

    freeAbandonedRanges(editor, {{"INVOICE_DATE", date}});
    auto holder = std::make_unique<RangeHolder>(editor);
    // Locking only a free range and counting the rows locked makes taking a number one step: of two
    // editors at the same moment one locks, the other finds no free range (or a conflict) and stops.
    std::string eword, current;
    try {
        db::WriteTransaction tx(editor.write());
        auto& c = tx.connection();
        const db::Params p{{"INVOICE_DATE", date}};
        const int64_t locked = c.execute(
            std::string("UPDATE EINVOICE_WORD SET STATE = 'E', HOLDER = :HOLDER WHERE ") + kCovering +
                "AND (STATE IS NULL OR STATE <> 'E')",
            {{"INVOICE_DATE", date}, {"HOLDER", holder->key()}});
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
    state.holder = std::move(holder);
    state.owner = &editor;
    editor.shared.keptInvoiceNumber = state.held->next;
    head.INVOICE_NUM.setText(eword.substr(0, 2) + eightDigits(n));
}

bool invoiceLockHeld(Editor& editor, db::Connection& c) {
    auto& state = editor.part<InvoiceState>();
    if (!state.held) {
        // An edited stored bill keeps the number it was saved with; its range was released by that
        // save and is no lock of this edit. A new bill needs the range locked: a number typed by hand
        // without one is refused.
        if (editor.CDS_SaleMaster.state() != DataSetState::Insert) return true;
        auto q = c.query(std::string("SELECT FIRST 1 STATE FROM EINVOICE_WORD WHERE ") + kCovering +
                             "ORDER BY INI_DATE, EWORD",
                         {{"INVOICE_DATE", billFields(editor).master.INVOICE_DATE.text()}});
        return !q->eof() && isHeld(trimmed(q->text("STATE")));
    }
    auto q = c.query(std::string("SELECT FIRST 1 STATE, CURR_NUMER, HOLDER FROM EINVOICE_WORD WHERE ") + kCovering +
                         "ORDER BY INI_DATE, EWORD",
                     {{"INVOICE_DATE", state.held->invoiceDate}});
    // Freed by another workstation while this editor's holder was gone, and perhaps taken again:
    // only this editor's own hold counts.
    return !q->eof() && isHeld(q->text("STATE")) && q->text("CURR_NUMER") == state.held->taken &&
           state.holder && q->value("HOLDER").toInteger() == state.holder->key();
}

void releaseInvoiceRangeInSave(Editor& editor, db::Connection& c) {
    auto& state = editor.part<InvoiceState>();
    if (!state.held) return;
    c.execute(std::string("UPDATE EINVOICE_WORD SET STATE = 'B',CURR_NUMER = :CURR_NUMER, HOLDER = NULL WHERE ") +
                  kCovering + "AND STATE = 'E' AND CURR_NUMER = :TAKEN AND HOLDER = :HOLDER",
              {{"CURR_NUMER", state.held->next},
               {"INVOICE_DATE", state.held->invoiceDate},
               {"TAKEN", state.held->taken},
               {"HOLDER", state.holder ? state.holder->key() : int64_t(0)}});
}

void forgetInvoiceNumber(Editor& editor) {
    auto& state = editor.part<InvoiceState>();
    state.held.reset();
    state.holder.reset();
    editor.shared.keptInvoiceNumber.clear();
}

void releaseInvoiceRange(Editor& editor) {
    auto& state = editor.part<InvoiceState>();
    if (!state.held) return;
    const TakenInvoice held = *state.held;
    const int64_t key = state.holder ? state.holder->key() : 0;
    // The holder ends after the range is free, and however the freeing ends: a range it could not
    // free is then one whose holder is gone, which the next workstation drawing a number frees.
    struct Forget {
        Editor& editor;
        ~Forget() { forgetInvoiceNumber(editor); }
    } forget{editor};
    db::retryOnConflict(editor.write(), [&] {
        db::WriteTransaction tx(editor.write());
        freeRange(tx.connection(), held, key);
        tx.commit();
        return 0;
    });
}

void correctInvoiceNumber(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    if (!m.active() || m.isEmpty() || m.state() != DataSetState::Browse) return;
    editor.requireRight("S_EDIT");
    bill::checkEditGuards(editor);
    const SaleMasterFields& head = billFields(editor).master;
    auto answer = editor.prompter.input(msg::kInvoiceNumberCaption, msg::kInvoiceNumberPrompt, head.INVOICE_NUM.text());
    if (!answer) return;
    const std::string number = trimmed(*answer);
    if (number.empty()) return;
    if (utf8Length(number) > 10) editor.refuse(msg::kInvoiceNumberTooLong);
    const std::string billId = head.MASTERBILLID.text();
    editor.read().execute("UPDATE SAL_MASTER SET INVOICE_NUM = :INVOICE_NUM WHERE MASTERBILLID = :MASTERBILLID",
                          {{"INVOICE_NUM", number}, {"MASTERBILLID", billId}});
    // The list shows the stored row again.
    refreshBillList(editor, billId);
}

void installInvoice(Editor& editor) {
    editor.action(ActionId::TakeInvoiceNumber).run = [&editor] { takeInvoiceNumber(editor); };
    editor.action(ActionId::InvoiceNumber).run = [&editor] { correctInvoiceNumber(editor); };
}

}  // namespace morvel::header
