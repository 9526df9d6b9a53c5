#pragma once
// The setting codes the line rules branch on (their names are in entry/domain.h), read from the
// editor's settings.
#include "entry/Settings.h"
#include "entry/domain.h"

namespace morvel::lines {

/// The editor's scheme.
inline ProductCodeScheme productCodeScheme(const Settings& settings) { return productCodeSchemeOf(settings.PROD_CODE); }

}  // namespace morvel::lines
