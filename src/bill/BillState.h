#pragma once
// The bill folder's editor state and the names of the controls it reads and writes.
#include <string>

namespace morvel::bill {

/// Names of controls in Editor::controls that are not bound to a field.
namespace control {
inline constexpr const char* kBillDateBox = "Ed_BillDate";      // the typed bill-date box
inline constexpr const char* kNextDateBox = "Ed_NextDate";      // 再洽日期 on the follow-up page
inline constexpr const char* kSourceList = "CB_SOURCEID";       // the source-number box's list
inline constexpr const char* kProjectName = "Ed_ProjName";      // project name beside PROJ_ID
inline constexpr const char* kTerminalButton = "盤點機讀取";      // action caption
}  // namespace control

struct BillState {
    /// The stored bill as it stood when its edit began (header and lines, as text), so the save can
    /// tell that no other workstation changed, approved or deleted it meanwhile.
    std::string editBillId;
    std::string editFingerprint;
};

}  // namespace morvel::bill
