/*
 * Supplies defineRecords with an empty body, so calling it changes nothing.
 */
#include "bill/Records.h"

#include "entry/Editor.h"

namespace morvel::bill {
void defineRecords(Editor&) {}
}  // namespace morvel::bill
