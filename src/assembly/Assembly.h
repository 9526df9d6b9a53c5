#pragma once
// The one place that knows every folder: it builds an editor and installs each folder's handlers on
// it, with the steps a lower folder hands to a higher one.
#include <memory>
#include <string>

#include "entry/Editor.h"

namespace morvel {

/// Runs the editor's creation steps on the working folder `hostDir`, then installs every folder.
/// Throws as the Editor's constructor does.
std::unique_ptr<Editor> makeEditor(const std::string& hostDir, Prompter& prompter, Clock& clock,
                                   Launcher& launcher);

}  // namespace morvel
