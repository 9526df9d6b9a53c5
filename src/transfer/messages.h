#pragma once
// Texts the operator sees around the accounting voucher link, the imports and the copies, approval,
// printing and the linked programs.
#include "entry/ControlNames.h"

namespace morvel::transfer::msg {

inline constexpr const char* kRepostVoucher = "傳票已拋轉是否確定重拋. now?";

// Front-counter (POS) import.
inline constexpr const char* kPosCaption = "FormPOSSAL";
inline constexpr const char* kPosPurge = "確定刪除機關出貨資料.  Exit now?";
inline constexpr const char* kPosAlreadyImported = "單據已有前台轉入資料,不可重複轉入..!";
inline constexpr const char* kPosTakenOrGone = "前台資料已轉入其他單據或已刪除..!";
/// Followed by one blank and the line's V_BAR_CODE.
inline constexpr const char* kPosZeroQty = "前台明細數量為零..!";

// Text order import.
inline constexpr const char* kSingleBillOnly = "僅限單張單據囀入..!";
/// Follows the code directly, one line of the error file per code.
inline constexpr const char* kCodeMissing = "條碼不存在..!";
/// A line of the error file: "第<n>行" and this, for a field that cuts a double-byte character.
inline constexpr const char* kCutCharacter = "欄位切斷中文字..!";

// Batch copy. Followed by one blank and the customer's CUST_ID.
inline constexpr const char* kBatchStopped = "批次複製中止..!";
/// Approval asked for while the bill is being inserted or edited (the bill searches say the same).
inline constexpr const char* kNotBrowsing = "資料非檢視模式..";

// Menu items and the batch re-save's window.
inline constexpr const char* kBatchApprove = caption::BatchApprove;
inline constexpr const char* kDeliveryExport = caption::DeliveryExport;
inline constexpr const char* kFollowUp = caption::FollowUp;
inline constexpr const char* kLabelAssist = caption::LabelAssist;
inline constexpr const char* kBatchResave = actionCaption(ActionId::BatchResave);
inline constexpr const char* kResaveCancel = "取消";
inline constexpr const char* kResaveProgress = "Lbl_Progress";
/// The batch re-save's closing summary: saved count, refused count, then the refused bills.
inline constexpr const char* kResaveDone = "批次重新存檔完成.. 已存檔 %1 筆, 未存檔 %2 筆";
inline constexpr const char* kResaveCancelled = "批次重新存檔已取消.. 已存檔 %1 筆, 未存檔 %2 筆";
inline constexpr const char* kResaveRefused = "未存檔單據: ";

// The printed bill.
inline constexpr const char* kPrintTitle = "銷貨單";
inline constexpr const char* kPrintBillId = "單據編號";
/// Quorvan.ini section of the seller printed at the top of every page.
inline constexpr const char* kCompanySection = "company";
inline constexpr const char* kSellerAddress = "地址: ";
inline constexpr const char* kSellerPhone = "電話: ";
inline constexpr const char* kSellerBusinessNum = "統一編號: ";
/// Followed by the file's path (and ": " and the reason).
inline constexpr const char* kCannotWrite = "無法寫入檔案 ";
/// Followed by the bill number.
inline constexpr const char* kNoPrinter = "沒有可用的 PDF 印表程式, 無法列印 ";

}  // namespace morvel::transfer::msg
