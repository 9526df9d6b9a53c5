#include "entry/Toolbar.h"

#include "entry/Editor.h"

namespace morvel {
void installToolbar(Editor&) {}
}  // namespace morvel
