#pragma once
// Texts of the window itself (beyond those of the business folders).

namespace morvel::uimsg {

/// The status line after a save that began the next bill ("存檔後新增"): followed by the number.
inline constexpr const char* kSavedBill = "已儲存 ";
/// The editor could not be built for a reason that names nothing.
inline constexpr const char* kUnknownError = "銷售單據維護無法開啟: 未知的錯誤";

}  // namespace morvel::uimsg
