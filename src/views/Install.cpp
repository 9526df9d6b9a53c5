#include "views/Install.h"

#include "entry/Editor.h"

namespace morvel::views {
void install(Editor&) {}
}  // namespace morvel::views
