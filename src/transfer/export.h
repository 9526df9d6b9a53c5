#pragma once
// "匯出單據": the lines of the bill on screen to a record-set file; "盤點訂購匯入": the pick of an
// inventory-count order, whose number is shown.
#include <string>

namespace morvel { class Editor; }

namespace morvel::transfer {

/// The file name the export writes: ".cds" appended unless the name holds "cds" (case counts).
std::string exportFileName(const std::string& chosen);
/// Writes the line record set, as it stands, to `path`.
void exportLines(Editor& editor, const std::string& path);
/// The menu entry: the save dialog, then the export.
void exportBill(Editor& editor);
/// The menu entry: the count-order lookup, then its number in a message box.
void pickCountOrder(Editor& editor);

void installExport(Editor& editor);

}  // namespace morvel::transfer
