#pragma once
// Texts the operator sees from the editor's creation, show and close steps and the permission gate.

namespace morvel::msg {

inline constexpr const char* FormName = "FormMorvel";
inline constexpr const char* FormCaption = "銷售單據維護";

/// The permission gate's refusal.
inline constexpr const char* NoRight = "權限不足...!";
/// Shown when the operator may not browse the bills: the window closes.
inline constexpr const char* NoBrowseRight = "權限不足";
/// Closing while a bill is being inserted or edited.
inline constexpr const char* CloseUnsaved = "單據位存檔是否離開. now?";

// State line of the record toolbar.
inline constexpr const char* StateBrowse = "資料檢視狀態...";
inline constexpr const char* StateEdit = "資料編輯狀態...";
inline constexpr const char* StateInsert = "資料新增狀態...";

}  // namespace morvel::msg
