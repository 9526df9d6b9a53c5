#pragma once
// The line rules and the bill post reach the bill's fields through the bill's own handles
// (entry/BillFields.h): these names are the line folder's words for them.
#include <string>

#include "entry/BillFields.h"

namespace morvel::lines {

/// The line fields (`CDS_SaleSub`).
using LineFields = SaleSubFields;
/// The header fields (`CDS_SaleMaster`).
using HeadFields = SaleMasterFields;


/// This editor's handles.
inline const LineFields& lineFields(Editor& editor) { return billFields(editor).sub; }
inline const HeadFields& headFields(Editor& editor) { return billFields(editor).master; }

}  // namespace morvel::lines
