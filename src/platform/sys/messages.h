#pragma once
// Texts the operator sees when a program, a library or a viewer of the desktop cannot be started.
// Each is followed by the path and, after ": ", the system's reason.

namespace morvel::sysmsg {

inline constexpr const char* kCannotStart = "無法啟動程式 ";
inline constexpr const char* kNotHostProgram = "拒絕啟動非主程式資料夾內的程式 ";
inline constexpr const char* kNotProgramFile = "不是可執行的程式檔";
inline constexpr const char* kStarterFailed = "啟動程序失敗";
inline constexpr const char* kCannotOpen = "無法開啟 ";
inline constexpr const char* kCannotLock = "無法鎖定 ";
/// After the file's path: the desktop has no program to show it.
inline constexpr const char* kNoViewer = ": 此桌面沒有可開啟檔案的檢視程式 (xdg-open)";

}  // namespace morvel::sysmsg
