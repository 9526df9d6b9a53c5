#pragma once
// The line rules and the bill post reach the bill's fields through the bill's own handles
// (entry/BillFields.h): these names are the line folder's words for them.
#include <string>

#include "entry/BillFields.h"

/// In a handle struct's constructor: binds the handle `name` to the field of the same name in `set`,
/// so a handle and its column cannot differ.
#define MORVEL_BIND_FIELD(set, name) name((set).field(#name))

namespace morvel::lines {

/// The line fields (`CDS_SaleSub`).
using LineFields = SaleSubFields;
/// The header fields (`CDS_SaleMaster`).
using HeadFields = SaleMasterFields;

/// A bill field's text as the screen shows it: empty where its record set has no row.
inline std::string shownText(const Field& f) {
    const RecordSet& set = f.dataSet();
    if (!set.active() || (set.isEmpty() && !set.isEditing())) return {};
    return f.text();
}

/// This editor's handles.
inline const LineFields& lineFields(Editor& editor) { return billFields(editor).sub; }
inline const HeadFields& headFields(Editor& editor) { return billFields(editor).master; }

}  // namespace morvel::lines
