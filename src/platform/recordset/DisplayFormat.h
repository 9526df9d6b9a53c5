#pragma once
// Display formats of number fields: "#,#0.00", "#,0.00", "0.000" — thousands separators when the
// format has a comma, as many decimals as it has digits after the point.
#include <string>

#include "platform/Value.h"
#include "platform/recordset/RowSource.h"

namespace morvel {

std::string formatForDisplay(const Value& v, FieldType type, const std::string& format);
/// The format for a decimals setting 0..3 ("#,#0", "#,#0.0", ...); empty for other values.
std::string decimalsFormat(int decimals);

}  // namespace morvel
