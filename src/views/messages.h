#pragma once
#include "transfer/messages.h"

// Texts the operator sees from the line grid and the bill searches.

namespace morvel::views::msg {

/// "刪除明細" in the grid's context menu.
inline constexpr const char* DeleteLineQuestion = "確定刪除該筆資料.  Exit now?";
/// Ctrl+Delete: the grid's own confirmation.
inline constexpr const char* DeleteRecordQuestion = "Delete record?";

inline constexpr const char* kNotBrowsing = transfer::msg::kNotBrowsing;  // the same refusal as approval's
inline constexpr const char* kNumberSearchCaption = "單號搜尋";
inline constexpr const char* kNumberSearchPrompt = "輸入單號後按Enter確定.";
inline constexpr const char* kNoSuchBill = "單據資料不存在..!";

}  // namespace morvel::views::msg
