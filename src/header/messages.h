#pragma once
// Texts the operator sees around the header's dates and invoice numbers.
namespace morvel::header::msg {

inline constexpr const char* kInvoiceLocked = "資料讀取鎖定中..!";
inline constexpr const char* kInvoiceDateBad = "發票日期格式錯誤.!";
inline constexpr const char* kNoInvoiceRange = "查無此發票日期適用之發票字軌..!";
inline constexpr const char* kInvoiceNumberTooLong = "發票號碼不可超過10碼..!";
inline constexpr const char* kInvoiceNumberCaption = "發票號碼";
inline constexpr const char* kInvoiceNumberPrompt = "輸入";

}  // namespace morvel::header::msg

// Customer entry and the other header fields.
namespace morvel::header::msg {

inline constexpr const char* kWrongCustomer = "客戶代號輸入錯誤..!";
inline constexpr const char* kCustomerStopped = "客戶已列入停止往來..!";
inline constexpr const char* kPaymentOverdue = "付款期限超過..!!";
inline constexpr const char* kBusinessNumBad = "統一編號資料異常.....請修正";
inline constexpr const char* kProjectCustomer = "專案客戶與單據客戶不符";

}  // namespace morvel::header::msg
