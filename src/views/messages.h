#pragma once
#include "transfer/messages.h"

// Texts the operator sees from the line grid and the bill searches.

namespace morvel::views::msg {

/// "刪除明細" in the grid's context menu.
inline constexpr const char* DeleteLineQuestion = "確定刪除該筆資料.  Exit now?";
/// Ctrl+Delete: the grid's own confirmation.
inline constexpr const char* DeleteRecordQuestion = "Delete record?";

// The grid's menus, by caption.
inline constexpr const char* NewLine = "新增明細";
inline constexpr const char* DeleteLine = "刪除明細";
inline constexpr const char* CancelLine = "取消編輯";
inline constexpr const char* SingleSearch = "單品查詢";
inline constexpr const char* PackageSearch = "包裝查詢";
inline constexpr const char* ProductHistory = "歷史商品";

// Trade history and the price write-back.
inline constexpr const char* kTradeHistory = "歷史售價";           // "其他功能" menu item
inline constexpr const char* kTradeHistoryCaption = "歷史交易查詢";
inline constexpr const char* kHistorySearch = "查詢";
inline constexpr const char* kHistoryLeave = "離開";
inline constexpr const char* kPriceWriteBack = "價格回存";         // Ctrl+W, and the window's caption
inline constexpr const char* kPriceConfirm = "異動確認";
inline constexpr const char* kPriceDiscard = "放棄";
inline constexpr const char* kPriceQuestion = "確認更新單品價格..";
inline constexpr const char* kPriceInvalid = "價格資料錯誤,請重新輸入..!";

inline constexpr const char* kNotBrowsing = transfer::msg::kNotBrowsing;  // the same refusal as approval's
inline constexpr const char* kNumberSearchCaption = "單號搜尋";
inline constexpr const char* kNumberSearchPrompt = "輸入單號後按Enter確定.";
inline constexpr const char* kNoSuchBill = "單據資料不存在..!";

}  // namespace morvel::views::msg
