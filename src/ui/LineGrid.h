#pragma once
// The line grid: its model over a record set and the view that shows it. Its parts, by role, are in
// ui/grid/: the model, the cell editors and their drawing, the view, and the one table of its keys.
#include "ui/grid/CellDelegate.h"
#include "ui/grid/LineGridModel.h"
#include "ui/grid/LineGridView.h"
