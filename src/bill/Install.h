#pragma once
#include <memory>

namespace morvel { class Editor; }
namespace morvel::bill {
class BillSteps;
/// Registers this folder's handlers on the editor's record sets, controls and actions, with the
/// steps of a bill's life that the folders above carry out (throws std::invalid_argument on null).
void install(Editor& editor, std::unique_ptr<BillSteps> steps);
}
