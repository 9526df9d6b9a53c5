#pragma once
namespace morvel { class Editor; }
namespace morvel::lookup {
/// Registers this folder's handlers on the editor's record sets, controls and actions.
void install(Editor& editor);
}
