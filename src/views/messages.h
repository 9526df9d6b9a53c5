#pragma once
// Texts of the bill searches.
namespace morvel::views::msg {

inline constexpr const char* kNotBrowsing = "資料非檢視模式..";
inline constexpr const char* kNumberSearchCaption = "單號搜尋";
inline constexpr const char* kNumberSearchPrompt = "輸入單號後按Enter確定.";
inline constexpr const char* kNoSuchBill = "單據資料不存在..!";

}  // namespace morvel::views::msg
