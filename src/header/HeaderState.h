#pragma once
// The header folder's editor state, and the steps of the header that folders above this one carry
// out. An unset step does nothing.
#include <functional>
#include <string>

namespace morvel { class Editor; }

namespace morvel::header {

struct HeaderSteps {
    /// Leaving the customer box while a new bill is entered: the source-number list is refilled for
    /// the chosen customer and transfer kind, and dropped down when it is not empty.
    std::function<void()> refillSourceList;
};

struct HeaderState {
    HeaderSteps steps;
    /// The note box's own clipboard ("複製" / "貼上"): lives as long as the window, starts empty.
    std::string noteClipboard;
};

HeaderState& headerState(Editor& editor);
inline HeaderSteps& steps(Editor& editor) { return headerState(editor).steps; }

}  // namespace morvel::header
