#pragma once
// Rows arranged in any table by column name, for every fixture: row(sql, "PRODUCT", {{"PROD_ID", "P1"}}).
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/db/Database.h"

namespace morvel::test {

using Cols = std::initializer_list<std::pair<const char*, Value>>;

/// Inserts one row; values are bound, never pasted into the text.
inline void row(db::Connection& sql, const std::string& table, const db::Params& cols) {
    std::string names, marks;
    for (const auto& [name, value] : cols) {
        if (!names.empty()) names += ", ", marks += ", ";
        names += name;
        marks += ":" + name;
    }
    sql.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", cols);
}

inline void row(db::Connection& sql, const std::string& table, Cols cols) {
    db::Params params;
    for (const auto& [name, value] : cols) params.emplace_back(name, value);
    row(sql, table, params);
}

}  // namespace morvel::test
