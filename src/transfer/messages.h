#pragma once
// Texts the operator sees around the accounting voucher link, approval, printing and the linked
// programs.
namespace morvel::transfer::msg {

inline constexpr const char* kRepostVoucher = "傳票已拋轉是否確定重拋. now?";

/// Approval asked for while the bill is being inserted or edited (the bill searches say the same).
inline constexpr const char* kNotBrowsing = "資料非檢視模式..";

// Menu items and the batch re-save's window.
inline constexpr const char* kBatchApprove = "批次覆核";
inline constexpr const char* kDeliveryExport = "配送單匯出";
inline constexpr const char* kFollowUp = "再洽事項";
inline constexpr const char* kLabelAssist = "條碼輔助列印";
inline constexpr const char* kLabels = "條碼列印";
inline constexpr const char* kBatchResave = "批次重新存檔";
inline constexpr const char* kMaintenance = "基本資料維護";
inline constexpr const char* kResaveCancel = "取消";
inline constexpr const char* kResaveProgress = "Lbl_Progress";
/// The batch re-save's closing summary: saved count, refused count, then the refused bills.
inline constexpr const char* kResaveDone = "批次重新存檔完成.. 已存檔 %1 筆, 未存檔 %2 筆";
inline constexpr const char* kResaveCancelled = "批次重新存檔已取消.. 已存檔 %1 筆, 未存檔 %2 筆";
inline constexpr const char* kResaveRefused = "未存檔單據: ";

// The printed bill.
inline constexpr const char* kPrintTitle = "銷貨單";

}  // namespace morvel::transfer::msg
