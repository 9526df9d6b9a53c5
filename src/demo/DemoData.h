#pragma once
// Demo data for a new working folder: enough products, customers, documents and history that an
// operator can try every path of the editor. The same data on every run (fixed seed, fixed dates).
#include <string>

#include "entry/WorkFolder.h"

namespace morvel {

/// Fills the empty database of the folder `dir`, just laid out with its settings files. The
/// operator's warehouse, store and department come from `o`. The bills are saved by an editor on the
/// folder, so their amounts are the editor's. Saved bills and history lie in January and February
/// 2008; price promotions, quotations and invoice ranges also cover the years after.
void loadDemoData(const std::string& dir, const InitOptions& o);

}  // namespace morvel
