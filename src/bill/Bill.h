#pragma once
// The life of a bill as the toolbar drives it: each function is what one toolbar button does after
// the toolbar's own permission gate. A refusal shows its message and throws Abort.
namespace morvel { class Editor; }

namespace morvel::bill {

/// "新增F5": inserts a new bill into CDS_SaleMaster (defaults, "WAIT", the date's counter row).
void newBill(Editor& editor);
/// "修改F7": puts the current bill in edit state behind the edit guards.
void editBill(Editor& editor);
/// "儲存F8": posts the header (checks, number, line stamping) and writes the bill in one transaction,
/// then the after-save steps.
void saveBill(Editor& editor);
/// "還原F9": drops the pending header and every unsaved line change; releases an invoice range this
/// bill took but did not use.
void cancelBill(Editor& editor);
/// "刪除F6": deletes the current bill behind its guards, with the audit row and the copies.
void deleteBill(Editor& editor);

}  // namespace morvel::bill
