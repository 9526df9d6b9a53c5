#pragma once
// The setting codes the line rules branch on, read from their stored numbers into the names of
// entry/domain.h.
#include "entry/Settings.h"
#include "entry/domain.h"

namespace morvel::lines {

using morvel::CheckLevel;
using morvel::checkLevelOf;
using morvel::CostKind;
using morvel::costKindOf;
using morvel::ProductCodeScheme;
using morvel::productCodeSchemeOf;
using morvel::SelectionMode;
using morvel::selectionModeOf;
using morvel::warns;

/// The editor's scheme.
inline ProductCodeScheme productCodeScheme(const Settings& settings) { return productCodeSchemeOf(settings.PROD_CODE); }

}  // namespace morvel::lines
