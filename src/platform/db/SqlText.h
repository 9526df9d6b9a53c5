#pragma once
// Reading SQL text as the server will: where strings, quoted names and comments begin and end.
#include <string>
#include <string_view>
#include <vector>

namespace morvel::db {

/// SQL with its `:NAME` placeholders turned into `?`, and the names in placeholder order
/// (a name used twice appears twice). Placeholders inside strings, quoted names and comments stay.
struct PositionalSql {
    std::string sql;
    std::vector<std::string> names;  // as written in the SQL
};
PositionalSql toPositional(std::string_view sql);

/// The statements of a script: ";"-terminated (or the terminator chosen by SET TERM), with
/// "--" comments removed, blank statements dropped and SET TERM lines consumed.
std::vector<std::string> splitScript(std::string_view script);

/// Whether the statement calls a sequence (GEN_ID(...), NEXT VALUE FOR ...) outside its strings,
/// quoted names and comments. A sequence steps outside every transaction: even a read-only select
/// that calls one changes the database for good.
bool callsSequence(std::string_view sql);

}  // namespace morvel::db
