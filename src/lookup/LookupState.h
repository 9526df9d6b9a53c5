#pragma once
// The lookup dialog's and the picker's editor-wide variables: they outlive one opening.
#include <string>
#include <vector>

#include "platform/db/Database.h"

namespace morvel {
class Editor;
}

namespace morvel::lookup {

/// A query with its bound values.
struct SqlQuery {
    std::string sql;
    db::Params params;
    bool empty() const { return sql.empty(); }
};

struct LookupState {
    /// The columns a search selects, separated by "," ("*" for every column).
    std::string SearchFields;
    /// The last query a lookup dialog built in the opening that was accepted last (empty when it
    /// built none); a cancel leaves it.
    SqlQuery LastSearchSQL;
    /// The codes the last picker collected, in order; duplicates kept.
    std::vector<std::string> PickedCodes;
    /// The code of the picker's current row when it was accepted.
    std::string PickedCode;
};

/// The editor's one LookupState.
LookupState& state(Editor& editor);

}  // namespace morvel::lookup
