#pragma once
#include "lines/messages.h"

// Texts the operator sees in the life of a bill: numbering, guards, post, save, deletion, closings.
namespace morvel::bill::msg {

// Lines while the header is browsed.
inline constexpr const char* kPressEditOrNew = "請先按修改或新增..!";

// Edit guards.
inline constexpr const char* kApproved = "單據已覆核,不可任意修改..!";
inline constexpr const char* kOffset = "單據已沖帳不可修改..!";
// The bill on screen was changed by another workstation since it was loaded: it is read again.
inline constexpr const char* kReloadedElsewhere = "單據已被其他工作站修改,已重新載入..!";
// ... and the list read again no longer holds it (another department, or gone meanwhile).
inline constexpr const char* kLeftTheList = "單據已被其他工作站修改,已不在單據清單中,請重新查詢..!";

// Closed periods.
inline constexpr const char* kClosedEdit = "單據日期已關帳,不可修改,請洽系統設計師.";
inline constexpr const char* kSalesClosedEdit = "單據日期已銷售關帳,不可修改,!.";
inline constexpr const char* kSalesClosedCreate = "單據日期已銷售關帳,不可建檔,!.";
inline constexpr const char* kCostClosedEntry = "單據日期已成本關帳,不可新增修改,!.";
inline constexpr const char* kClosedDelete = "單據日期已關帳,不可刪除,請洽系統設計師.";
inline constexpr const char* kCostClosedDelete = "單據日期已成本關帳,不可刪除,!.";

// Post.
inline constexpr const char* kInvoiceDateBad = "發票日期格式錯誤.!";
inline constexpr const char* kNoSalesName = "業務資料錯誤..!";
inline constexpr const char* kNoStock = "倉號未設置..!";
inline constexpr const char* kNoLines = "明細資料為空白..!";
inline constexpr const char* kNoTaxKind = "稅別未設置..!";
inline constexpr const char* kBadProductCode = lines::msg::kWrongProductCode;  // the line's own refusal
inline constexpr const char* kInvoiceLockLost = "鎖定已被解除,請確認網路無他人登錄....!";
inline constexpr const char* kBadNumberFormat = "單據編號格式設定錯誤,請檢查單據編號格式(SAL_ID)..!";
inline constexpr const char* kNumberTooLong = "單據編號超過20碼,請檢查單據字頭(SAL_WORD)..!";
inline constexpr const char* kNumbersExhausted = "單據編號取號失敗,請稍後再試..!";

// Save.
inline constexpr const char* kWriteFailed = "資料寫入失敗..!";
// Why a write failed, on the line under it.
inline constexpr const char* kWhyBusy = "其他工作站正在儲存此單據,請稍後再試.";
inline constexpr const char* kWhyLockTimeout = "等候其他工作站釋放此單據,已超過鎖定等候時間.";
inline constexpr const char* kWhyDiskFull = "資料庫伺服器的磁碟已滿或無法寫入.";
inline constexpr const char* kWhyConnectionLost = "與資料庫伺服器的連線已中斷.";
inline constexpr const char* kChangedElsewhere = "單據已被其他工作站修改,請按還原後重新修改..!";
inline constexpr const char* kDeletedElsewhere = "單據已被其他工作站刪除,無法儲存..!";

// Deletion.
inline constexpr const char* kUploaded = "單據已上傳,不可刪除";
inline constexpr const char* kConfirmDelete = "確定刪除該筆資料.  Exit now?";
inline constexpr const char* kSettled = "帳款已沖帳,不可刪除";
inline constexpr const char* kFromPos = "該單不可任意刪除..!";
inline constexpr const char* kAlreadyDeleted = "單據已被其他工作站刪除..!";
inline constexpr const char* kDeleteFailed = "資料刪除失敗..!";

}  // namespace morvel::bill::msg
