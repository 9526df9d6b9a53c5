#pragma once
// Building the search query of the lookup dialog and the picker: the selected columns, the table,
// the search column's condition by match mode with the text bound, then the caller's tail.
#include <string>

#include "entry/domain.h"
#include "lookup/LookupState.h"

namespace morvel::lookup {

/// How a search compares: every column with LIKE (the picker), or LIKE for text columns and
/// =, >=, <= for the others (the lookup dialog).
enum class Comparison { LikeForText, LikeAlways };

/// A plain column or table name (letters, digits, "_" and "$", not starting with a digit).
bool isPlainName(const std::string& name);

/// SELECT `fields` FROM `table` WHERE <condition on `column`> `tail`. The text is bound as a
/// parameter; `column`, `fields` and `table` must be plain names (fields "*" or names separated by
/// ","), else std::invalid_argument naming the bad one.
///
/// LIKE keeps its wildcards: "%" and "_" typed in the text act as wildcards. When the pattern
/// begins with literal characters the condition also says STARTING WITH them, which selects the
/// same rows and lets the server use the column's index.
SqlQuery buildSearch(const std::string& fields, const std::string& table, const std::string& column, bool textColumn,
                     MatchMode mode, const std::string& text, const SqlQuery& tail, Comparison comparison);

/// SELECT `fields` FROM `table` `tail` (tail begins with WHERE, or is an ORDER BY, or empty).
SqlQuery buildList(const std::string& fields, const std::string& table, const SqlQuery& tail);

}  // namespace morvel::lookup
