#include "transfer/Install.h"

#include "entry/Editor.h"

namespace morvel::transfer {
void install(Editor&) {}
}  // namespace morvel::transfer
