#pragma once
namespace morvel { class Editor; }
namespace morvel::views {
/// Registers this folder's handlers on the editor's record sets, controls and actions.
void install(Editor& editor);
}  // namespace morvel::views
