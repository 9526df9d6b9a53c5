#pragma once
#include "bill/messages.h"

// Texts the operator sees around the header's dates and invoice numbers.
namespace morvel::header::msg {

inline constexpr const char* kInvoiceLocked = "資料讀取鎖定中..!";
inline constexpr const char* kInvoiceDateBad = bill::msg::kInvoiceDateBad;  // the post's own refusal
inline constexpr const char* kNoInvoiceRange = "查無此發票日期適用之發票字軌..!";
inline constexpr const char* kInvoiceNumberTooLong = "發票號碼不可超過10碼..!";
inline constexpr const char* kInvoiceNumberCaption = "發票號碼";
inline constexpr const char* kInvoiceNumberPrompt = "輸入";

}  // namespace morvel::header::msg
