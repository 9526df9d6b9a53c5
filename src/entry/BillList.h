#pragma once
// Reloading the bill list without ever losing it: whatever a reload meets (the server gone, a
// statement refused), the list and the current bill's lines stay as they were, open on the same bill.
#include <functional>
#include <string>

namespace morvel {

class Editor;

/// Runs `reopen` (which closes and opens CDS_SaleMaster, and so its lines, in any way it likes).
/// When it fails, both record sets are put back exactly as they were before it and its error
/// passes on: no failed statement leaves the list closed, and the next action connects anew.
void reloadBillList(Editor& editor, const std::function<void()>& reopen);

/// Reads the bill list again with its own query and comes back to `billId` (the first bill when it
/// is empty). Returns whether the list still holds that bill; when not, the list is on its first bill.
bool refreshBillList(Editor& editor, const std::string& billId);

}  // namespace morvel
