#pragma once
// Front-counter (POS) transactions waiting in POS_MASTERS / POS_SUBS become bill lines: the chooser
// window "FormPOSSAL" (transactions not yet on a bill, their lines beneath, the purge), the import of
// one transaction into the bill being edited, and the save's check that the transaction is still
// there for this bill alone.
#include <optional>
#include <string>
#include <utility>

#include "entry/Window.h"
#include "platform/recordset/RecordSet.h"

namespace morvel { class Editor; }
namespace morvel::db { class Connection; }

namespace morvel::transfer {

/// The date and number that name a front-counter transaction, in POS_MASTERS and its lines.
struct PosKeyFields {
    /// Binds to the fields of `set`, which its first opening has defined.
    explicit PosKeyFields(RecordSet& set);
    Field& SAL_DATE;
    Field& SAL_NO;
};

/// The chooser: transactions in rows(), the current one's lines in lines(); "確定", "取消" and the
/// purge button "Btn_Purge" (a picture without caption).
class PosChooser : public Window {
public:
    explicit PosChooser(Editor& editor);
    PosChooser(const PosChooser&) = delete;
    RecordSet* rows() override { return &masters_; }
    RecordSet* detailRows() override { return &subs_; }
    /// Reloads the transactions (and so the lines of the first).
    void reload();
    /// The purge: on Yes empties both staging tables in one write transaction.
    void purge();
    /// The current transaction's SAL_DATE and SAL_NO, both "" when there is none.
    std::pair<std::string, std::string> currentTransaction();

private:
    void loadLines();
    Editor& editor_;
    RecordSet masters_{"CDS_POSMaster"};
    RecordSet subs_{"CDS_POSSub"};
    /// Bound to masters_ once its first opening defined its fields.
    std::optional<PosKeyFields> key_;
};

/// Imports the transaction SAL_DATE/SAL_NO into the bill being edited, all or nothing.
void importPosTransaction(Editor& editor, const std::string& salDate, const std::string& salNo);
/// The menu entry "前台轉入": the chooser, then the import of the chosen transaction.
void posTransfer(Editor& editor);

/// Inside the save transaction: the bill's transaction must still be staged and on no other bill.
/// Returns the refusal's text or null. A bill whose stored version already carries the same
/// transaction passes (its staging rows went with that save).
const char* posRefusalInSave(Editor& editor, db::Connection& tx, const std::string& billId);

void installPos(Editor& editor);

}  // namespace morvel::transfer
