#include "lookup/Install.h"

#include "entry/Editor.h"

namespace morvel::lookup {
void install(Editor&) {}
}  // namespace morvel::lookup
