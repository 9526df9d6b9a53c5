#include "lines/Install.h"

#include "entry/Editor.h"

namespace morvel::lines {
void install(Editor&) {}
}  // namespace morvel::lines
