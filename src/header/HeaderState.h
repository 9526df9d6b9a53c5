#pragma once
// The header folder's editor state, and the steps one part of the header hands to another. The
// header's install implements every step; a state without them cannot be made.
#include <memory>
#include <string>

namespace morvel { class Editor; }

namespace morvel::header {

/// The steps the customer box hands to the source-number list.
class HeaderSteps {
public:
    virtual ~HeaderSteps() = default;
    /// Leaving the customer box while a new bill is entered: the source-number list is refilled for
    /// the chosen customer and transfer kind, and dropped down when it is not empty.
    virtual void refillSourceList() = 0;
};

struct HeaderState {
    /// Throws std::invalid_argument when `steps` is null.
    explicit HeaderState(std::unique_ptr<HeaderSteps> steps);
    /// Replaces the steps (a test counts the calls); null throws std::invalid_argument.
    void replaceSteps(std::unique_ptr<HeaderSteps> next);
    HeaderSteps& steps() { return *steps_; }

    /// The note box's own clipboard ("複製" / "貼上"): lives as long as the window, starts empty.
    std::string noteClipboard;

private:
    std::unique_ptr<HeaderSteps> steps_;  // never null
};

HeaderState& headerState(Editor& editor);
inline HeaderSteps& steps(Editor& editor) { return headerState(editor).steps(); }

}  // namespace morvel::header
