#pragma once
// Texts the operator sees from the entry folder, exactly as the suite writes them.

namespace morvel::msg {

// State line of the record toolbar.
inline constexpr const char* StateBrowse = "資料檢視狀態...";
inline constexpr const char* StateEdit = "資料編輯狀態...";
inline constexpr const char* StateInsert = "資料新增狀態...";

}  // namespace morvel::msg
