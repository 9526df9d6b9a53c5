#pragma once
// What may be changed when: the edit guards of a saved bill and the rule that lines change only while
// their header is inserted or edited.
#include <optional>
#include <string>

namespace morvel { class Editor; }
namespace morvel::db { class Connection; }

namespace morvel::bill {

/// The edit guards in order (approval, backup-table closing, sales closing, offset by a receipt);
/// the batch re-save lifts the approval and offset guards. Message and Abort on the first that fails.
void checkEditGuards(Editor& editor);

/// Whether a receipt line has settled the bill (REC_SUB row of the bill, 銷貨, PATCH_AMT not 0).
bool settledByReceipt(db::Connection& c, const std::string& billId);

/// The stored bill (header and lines, every column) as one text; nullopt when the header is gone.
std::optional<std::string> storedFingerprint(db::Connection& c, const std::string& billId);

void installGuards(Editor& editor);

}  // namespace morvel::bill
