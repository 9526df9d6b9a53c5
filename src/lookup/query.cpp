/*
 * Assembles SELECT statements as text together with their bound parameters. Table, column and
 * field names cannot be bound, so they pass a name check before being joined into the SQL, while
 * the operator's text travels as a parameter. Both builders end by adding the caller's tail and
 * its parameters behind their own.
 */
#include "lookup/query.h"

#include <stdexcept>

namespace morvel::lookup {
namespace {

constexpr const char* kTextParam = "SEARCH_TEXT";
constexpr const char* kPrefixParam = "SEARCH_HEAD";

void requireName(const std::string& name, const char* what) {
    if (!isPlainName(name)) throw std::invalid_argument(std::string(what) + " is not a plain name: '" + name + "'");
}

// Rebuilds the list from checked parts: " A ,B" gives "A, B". An empty list, a doubled or trailing
// comma, or "A,*" throws, since each part must be a plain name.
std::string checkedFields(const std::string& fields) {
    std::string out;
    size_t start = 0;
    const std::string trimmedAll = [&] {
        size_t a = fields.find_first_not_of(' '), b = fields.find_last_not_of(' ');
        return a == std::string::npos ? std::string() : fields.substr(a, b - a + 1);
    }();
    if (trimmedAll == "*") return "*";
    for (;;) {
        size_t comma = trimmedAll.find(',', start);
        std::string part = trimmedAll.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
        part = a == std::string::npos ? std::string() : part.substr(a, b - a + 1);
        requireName(part, "search field");
        if (!out.empty()) out += ", ";
        out += part;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

void appendTail(SqlQuery& q, const SqlQuery& tail) {
    // With no tail text its parameters are dropped too.
    if (tail.sql.empty()) return;
    if (tail.sql.front() != ' ') q.sql += ' ';
    q.sql += tail.sql;
    q.params.insert(q.params.end(), tail.params.begin(), tail.params.end());
}

}  // namespace

bool isPlainName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    // Byte ranges leave out dots, quotes, blanks and the bytes of non-ASCII letters, so "T.CODE"
    // fails.
    for (unsigned char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
            return false;
    return true;
}

// The tail follows a finished condition, so it continues with AND or ORDER BY, not WHERE. It must
// not name a parameter SEARCH_TEXT or SEARCH_HEAD: lookup by name takes the first match, which is
// the one added here.
SqlQuery buildSearch(const std::string& fields, const std::string& table, const std::string& column, bool textColumn,
                     MatchMode mode, const std::string& text, const SqlQuery& tail, Comparison comparison) {
    requireName(table, "table");
    requireName(column, "search column");
    SqlQuery q;
    q.sql = "SELECT " + checkedFields(fields) + " FROM " + table + " WHERE ";
    if (textColumn || comparison == Comparison::LikeAlways) {
        std::string pattern = mode == MatchMode::Exact    ? text
                              : mode == MatchMode::Prefix ? text + "%"
                                                          : "%" + text + "%";
        q.sql += column + " LIKE :" + kTextParam;
        q.params.emplace_back(kTextParam, pattern);
        // Prefix "AB_1" makes the pattern "AB_1%" and the head "AB"; Contains starts with "%", so
        // its head is empty and no second condition is added.
        const std::string head = pattern.substr(0, pattern.find_first_of("%_"));
        if (!head.empty()) {
            q.sql += " AND " + column + " STARTING WITH :" + kPrefixParam;
            q.params.emplace_back(kPrefixParam, head);
        }
    } else {
        // Without LIKE, Prefix and Contains turn into lower and upper bounds. Empty text binds as
        // NULL against a numeric column, so no row matches.
        const char* op = mode == MatchMode::Exact ? " = :" : mode == MatchMode::Prefix ? " >= :" : " <= :";
        q.sql += column + op + kTextParam;
        q.params.emplace_back(kTextParam, text);
    }
    appendTail(q, tail);
    return q;
}

SqlQuery buildList(const std::string& fields, const std::string& table, const SqlQuery& tail) {
    requireName(table, "table");
    SqlQuery q;
    q.sql = "SELECT " + checkedFields(fields) + " FROM " + table;
    appendTail(q, tail);
    return q;
}

}  // namespace morvel::lookup
