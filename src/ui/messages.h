#pragma once
// Texts of the window itself (beyond those of the business folders).

namespace morvel::uimsg {

/// The status line after a save that began the next bill ("存檔後新增"): followed by the number.
inline constexpr const char* kSavedBill = "已儲存 ";

}  // namespace morvel::uimsg
