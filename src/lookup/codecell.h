#pragma once
// F4 in the line grid's code cell: the product picker over the merchandise whose code begins with
// what the cell holds; the codes collected become new lines, or the code under the cursor goes into
// the current line.
#include <string>

namespace morvel {
class Editor;
}

namespace morvel::lookup {

/// Runs the picker for the code cell holding `typed` and makes the lines. False when cancelled.
bool pickForCodeCell(Editor& editor, const std::string& typed);

}  // namespace morvel::lookup
