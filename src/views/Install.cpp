#include "views/Install.h"

#include "entry/Editor.h"
#include "views/GridKeys.h"

namespace morvel::views {
void install(Editor& editor) { installGrid(editor); }
}  // namespace morvel::views
