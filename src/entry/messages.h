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

/// A bill left unsaved by an editor that ended without closing was found when the editor opened.
inline constexpr const char* RecoverJournal = "上次未儲存的單據,是否恢復?";
/// The bill whose edit was left unsaved has been saved by another workstation since: the edit is
/// not brought back over it.
inline constexpr const char* JournalBillChangedElsewhere = "單據已被其他工作站修改,上次未儲存的修改不予恢復..!";
/// The unsaved bill could not be kept aside (the disk is full, the folder is not writable).
inline constexpr const char* JournalWriteFailed = "未存檔單據的暫存檔寫入失敗..!";

// State line of the record toolbar.
inline constexpr const char* StateBrowse = "資料檢視狀態...";
inline constexpr const char* StateEdit = "資料編輯狀態...";
inline constexpr const char* StateInsert = "資料新增狀態...";

}  // namespace morvel::msg
