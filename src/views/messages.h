#pragma once
#include "transfer/messages.h"

// Texts the operator sees from the line grid and the bill searches.

namespace morvel::views::msg {

/// "刪除明細" in the grid's context menu.
inline constexpr const char* DeleteLineQuestion = "確定刪除該筆資料.  Exit now?";
/// Ctrl+Delete: the grid's own confirmation.
inline constexpr const char* DeleteRecordQuestion = "Delete record?";

// Trade history and the price write-back.
inline constexpr const char* kTradeHistoryCaption = "歷史交易查詢";
inline constexpr const char* kHistorySearch = "查詢";
inline constexpr const char* kHistoryLeave = "離開";
inline constexpr const char* kPriceWriteBack = actionCaption(ActionId::PriceWriteBack);  // Ctrl+W, and the window's caption
inline constexpr const char* kPriceConfirm = "異動確認";
inline constexpr const char* kPriceDiscard = "放棄";
inline constexpr const char* kPriceQuestion = "確認更新單品價格..";
inline constexpr const char* kPriceInvalid = "價格資料錯誤,請重新輸入..!";

inline constexpr const char* kNotBrowsing = transfer::msg::kNotBrowsing;  // the same refusal as approval's
inline constexpr const char* kNumberSearchCaption = "單號搜尋";
inline constexpr const char* kNumberSearchPrompt = "輸入單號後按Enter確定.";
inline constexpr const char* kNoSuchBill = "單據資料不存在..!";

// The information memo and the customer-name box's hint.
inline constexpr const char* kReturnsHeading = "退貨記錄:________________";
inline constexpr const char* kNotesHeading = "備忘錄記錄:________________";
inline constexpr const char* kProductLine = "單: ";
inline constexpr const char* kLastPurchase = "末次進: ";
inline constexpr const char* kProjectLine = "專案:";
inline constexpr const char* kPickAny = "任選--";
inline constexpr const char* kEffective = " 生效:";
inline constexpr const char* kAverage = "平均--";
inline constexpr const char* kPromotion = "促銷--";
inline constexpr const char* kRemainder = " 餘:";
inline constexpr const char* kConsignedAmount = "寄庫金額:";
inline constexpr const char* kPaid = "付款 : $";
inline constexpr const char* kSold = "銷貨 : $";
inline constexpr const char* kSoldBack = "銷退 : $";
inline constexpr const char* kBalance = "餘額 : $";
inline constexpr const char* kHintPhone = "客戶電話: ";
inline constexpr const char* kHintFax = "客戶傳真: ";
inline constexpr const char* kHintAddress = "客戶地址: ";

}  // namespace morvel::views::msg
