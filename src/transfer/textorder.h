#pragma once
// The text order import ("TxtTran"): the whole file is read and checked first, then its detail
// records become bill lines all or nothing; codes not found are listed in the error file, which
// lies in the operator's own folder and is opened in a viewer when it lists something.
#include <string>

namespace morvel { class Editor; }

namespace morvel::transfer {

/// The operator's own folder for files the editor writes for him: $XDG_DATA_HOME/morvel, else
/// ~/.local/share/morvel; made (owner only) when missing.
std::string userDataFolder();
/// A path from a file dialog: a relative one is taken from the working folder.
std::string hostPath(Editor& editor, const std::string& path);
/// The error file of the text order import in that folder.
std::string orderErrorFile();

/// Imports the text order file at `path` into the bill being edited.
void importTextOrder(Editor& editor, const std::string& path);
/// The button: the file dialog, then the import.
void textOrderTransfer(Editor& editor);

void installTextOrder(Editor& editor);

}  // namespace morvel::transfer
