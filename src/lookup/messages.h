#pragma once
// Texts the operator sees in the lookup dialog and the product picker.

namespace morvel::lookup::msg {

inline constexpr const char* LookupCaption = "資料查詢擷取";
inline constexpr const char* PickerCaption = "資料查詢擷取(覆選)";

inline constexpr const char* NoColumn = "請選擇查詢條件!";
inline constexpr const char* NothingFound = "找不到該條件資料!";
/// A typed query that is not a plain select: it is not run.
inline constexpr const char* OnlySelect = "只能執行查詢(SELECT)指令!";

inline constexpr const char* ColumnLabel = "搜尋欄位選擇";
inline constexpr const char* MemoPlaceholder = "Custom..";

// Buttons, by caption.
inline constexpr const char* Search = "開始尋找";
inline constexpr const char* Reset = "條件重設";
inline constexpr const char* ResetHint = "重設條件";
inline constexpr const char* First = "首筆";
inline constexpr const char* Prior = "前筆";
inline constexpr const char* Next = "次筆";
inline constexpr const char* Last = "末筆";
inline constexpr const char* FirstHint = "首筆記錄";
inline constexpr const char* PriorHint = "前筆記錄";
inline constexpr const char* NextHint = "次筆記錄";
inline constexpr const char* LastHint = "末筆記錄";
inline constexpr const char* LookupOk = "確定&Y";
inline constexpr const char* LookupCancel = "取消&C";
inline constexpr const char* PickerOk = "確定F3";
inline constexpr const char* PickerCancel = "取消Esc";
inline constexpr const char* PickerClear = "重新選取";  // the hint of the button that empties the list
inline constexpr const char* PickedCountLabel = "選擇產品有";
inline constexpr const char* PickedCountUnit = "筆";

}  // namespace morvel::lookup::msg
