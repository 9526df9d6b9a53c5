#pragma once
namespace morvel { class Editor; }

namespace morvel::bill {

/// The header's before-post: checks, the number of a new bill, the line stamping, the derived fields
/// and the shares, the invoice lock, and last the save transaction. Any refusal (and a failed save)
/// leaves the bill in insert or edit state with everything entered.
void beforePost(Editor& editor);

/// The bill's tax, discounts and total spread over the lines, each line's share recomputed.
void allocateShares(Editor& editor);

void installPost(Editor& editor);

}  // namespace morvel::bill
