#pragma once
// Approval (覆核): the approve button toggles the bill's approval mark in one keyed statement, and
// the batch approval starts the approval program for the warehouse.
namespace morvel { class Editor; }

namespace morvel::transfer {

/// The approve button's work after its permission gate: toggles AGREE (and with SALCHKUD 0 moves
/// ACC_DATE to today on approving) of the bill on screen, then reloads the bill list. Refuses with
/// "資料非檢視模式.." while the bill is being inserted or edited.
void toggleApproval(Editor& editor);

/// "批次覆核": the S_AGREE gate, then the approval program with "1" STOCK_ID unless it is running.
void startBatchApproval(Editor& editor);

void installApproval(Editor& editor);

}  // namespace morvel::transfer
