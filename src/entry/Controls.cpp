#include "entry/Controls.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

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

const Handler* handlerFor(const Handlers& handlers, const std::string& name) {
    auto h = handlers.find(name);
    return h != handlers.end() && h->second ? &h->second : nullptr;
}

ControlState& Controls::declare(const std::string& name) {
    auto [it, created] = controls_.try_emplace(name);
    if (!created) throw std::logic_error("control " + name + " declared twice");
    return it->second;
}

ControlState& Controls::at(const std::string& name) {
    return const_cast<ControlState&>(static_cast<const Controls&>(*this).at(name));
}

const ControlState& Controls::at(const std::string& name) const {
    auto it = controls_.find(name);
    if (it == controls_.end()) throw std::out_of_range("no control " + name);
    return it->second;
}

}  // namespace morvel
