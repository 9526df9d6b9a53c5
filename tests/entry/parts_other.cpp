// A second source file with a part type of the same name as one in parts_test.cpp, each in its
// own anonymous namespace.
#include "parts_other.h"

namespace morvel::test {
namespace {

struct Slot {
    std::string value = "other file";
};

}  // namespace

void installOtherSlot(Editor& editor) { editor.addPart<Slot>(); }
std::string& otherSlot(Editor& editor) { return editor.part<Slot>().value; }
const std::type_info& otherSlotType() { return typeid(Slot); }

}  // namespace morvel::test
