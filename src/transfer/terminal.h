#pragma once
// The handheld terminal import ("盤點機讀取"): the reader library leaves the counted
// items in temppdt.dat; each becomes a bill line or adds to the line of the same code and unit.
#include <string>

namespace morvel { class Editor; }

namespace morvel::transfer {

/// Imports an existing temppdt.dat at `path` into the bill being edited, all or nothing.
void importTerminalFile(Editor& editor, const std::string& path);
/// The button: PT600.ini, the reader library, then the import of what it wrote this time.
void readTerminal(Editor& editor);

void installTerminal(Editor& editor);

}  // namespace morvel::transfer
