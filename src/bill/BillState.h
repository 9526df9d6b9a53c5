#pragma once
// The bill folder's editor state.
#include <string>

namespace morvel::bill {

/// The handheld-terminal import button, enabled while a bill is edited.
inline constexpr const char* kTerminalButton = "盤點機讀取";

struct BillState {
    /// The stored bill as it stood when its edit began (header and lines, as text), so the save can
    /// tell that no other workstation changed, approved or deleted it meanwhile.
    std::string editBillId;
    std::string editFingerprint;
};

}  // namespace morvel::bill
