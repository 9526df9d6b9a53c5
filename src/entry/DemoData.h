#pragma once
// Demo data for a new working folder: enough products, customers, documents and history that an
// operator can try every path of the editor. The same data on every run (fixed seed, fixed dates).
#include "entry/WorkFolder.h"
#include "platform/db/Database.h"

namespace morvel {

/// Fills an empty database built from sql/schema.sql, in one transaction on `c`. The operator's
/// warehouse, store and department come from `o`. Saved bills and history lie in January and
/// February 2008; price promotions, quotations and invoice ranges also cover the years after.
void loadDemoData(db::Connection& c, const InitOptions& o);

}  // namespace morvel
