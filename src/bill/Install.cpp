#include "bill/Install.h"

#include "entry/Editor.h"

namespace morvel::bill {
void install(Editor&) {}
}  // namespace morvel::bill
