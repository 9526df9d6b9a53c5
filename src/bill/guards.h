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

/// Whether a bill of that number is stored.
bool billStored(db::Connection& c, const std::string& billId);
/// Whether a receipt line has settled the bill (REC_SUB row of the bill, 銷貨, PATCH_AMT not 0).
bool settledByReceipt(db::Connection& c, const std::string& billId);

/// The stored bill (header and lines, each field of the record sets read as the field reads it) as
/// one text; nullopt when the header is gone.
std::optional<std::string> storedFingerprint(Editor& editor, db::Connection& c, const std::string& billId);
/// The bill on screen (current header and every line) in the form of storedFingerprint.
std::string shownFingerprint(Editor& editor);
/// The stored bill as the screen was loaded from: the shown rows, or what this editor's last save
/// wrote while the screen still holds that save.
std::string loadedFingerprint(Editor& editor);
/// Before an edit begins: when another workstation changed the bill since it was loaded, the bill is
/// read again and the operator told, so the edit starts from the current version; a bill deleted
/// meanwhile is refused.
void catchUpWithStoredBill(Editor& editor);

void installGuards(Editor& editor);

}  // namespace morvel::bill
