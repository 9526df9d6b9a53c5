#pragma once
namespace morvel { class Editor; }
namespace morvel {
/// The record toolbar: its actions with captions, shortcuts, rights and enabling rules, the state
/// line and the header locking that follow the header record set's state.
void installToolbar(Editor& editor);
}
