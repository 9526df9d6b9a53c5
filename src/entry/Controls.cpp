/*
 * Stores typed text in a control and, when it has a list, moves the selection; an exact item match
 * wins over a typed position.
 */
#include "entry/Controls.h"

#include <algorithm>
#include <cstdint>

#include "platform/Value.h"

namespace morvel {

void ControlState::type(const std::string& typed) {
    text = typed;
    if (items.empty()) return;
    auto it = std::find(items.begin(), items.end(), typed);
    int64_t n;
    if (it != items.end()) index = static_cast<int>(it - items.begin());
    else if (parseInteger(typed, n) && n >= -1 && n < static_cast<int64_t>(items.size())) index = static_cast<int>(n);
}

}  // namespace morvel
