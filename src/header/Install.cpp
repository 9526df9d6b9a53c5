#include "header/Install.h"

#include "entry/Editor.h"

namespace morvel::header {
void install(Editor&) {}
}  // namespace morvel::header
