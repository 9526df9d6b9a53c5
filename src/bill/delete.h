#pragma once
#include <string>

namespace morvel { class Editor; }

namespace morvel::bill {

/// The header's before-delete: the guards, the question, then in one transaction the audit row, the
/// copies, the bill's lines and header and its voucher, all or nothing.
void beforeDelete(Editor& editor);
void installDelete(Editor& editor);

inline constexpr const char* kFormName = "FormMorvel";

}  // namespace morvel::bill
