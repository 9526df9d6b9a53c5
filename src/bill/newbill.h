#pragma once
#include <string>
#include <vector>

namespace morvel { class Editor; }

namespace morvel::bill {

/// Open orders a new bill can be transferred from, optionally of one department.
std::vector<std::string> openOrderNumbers(Editor& editor);

/// Header events around a new bill and cancelling: defaults, zeroed totals, the terminal button, and
/// lines back as loaded after a cancel.
void installNewBill(Editor& editor);

}  // namespace morvel::bill
