#pragma once
// The part of parts_other.cpp, reached from outside its file.
#include <string>
#include <typeinfo>

#include "entry/Editor.h"

namespace morvel::test {

void installOtherSlot(Editor& editor);
std::string& otherSlot(Editor& editor);
const std::type_info& otherSlotType();

}  // namespace morvel::test
