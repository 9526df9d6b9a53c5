#include "platform/db/SqlText.h"

#include "platform/text.h"

#include <cctype>

namespace morvel::db {

namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Length of the quoted string, quoted name or comment starting at `i`, or 0 when none starts there.
// A doubled quote inside a string is part of it; an unterminated one runs to the end.
size_t skipLength(std::string_view s, size_t i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return s.size() - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        size_t e = s.find('\n', i);
        return (e == std::string_view::npos ? s.size() : e) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t e = s.find("*/", i + 2);
        return (e == std::string_view::npos ? s.size() : e + 2) - i;
    }
    return 0;
}

}  // namespace

namespace {

// The upper-cased words of the statement outside strings and comments, up to `max` of them, with
// the position where each starts.
std::vector<std::pair<std::string, size_t>> words(std::string_view sql, size_t max) {
    std::vector<std::pair<std::string, size_t>> out;
    size_t i = 0;
    while (i < sql.size() && out.size() < max) {
        if (size_t n = skipLength(sql, i)) {
            i += n;
            continue;
        }
        if (isNameStart(sql[i]) && (i == 0 || !isNameChar(sql[i - 1])) && (i == 0 || sql[i - 1] != ':')) {
            size_t j = i;
            std::string w;
            while (j < sql.size() && isNameChar(sql[j]))
                w.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[j++]))));
            out.emplace_back(std::move(w), i);
            i = j;
            continue;
        }
        ++i;
    }
    return out;
}

}  // namespace

bool callsSequence(std::string_view sql) {
    const auto w = words(sql, sql.size());
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].first == "GEN_ID") return true;
        if (w[i].first == "NEXT" && i + 2 < w.size() && w[i + 1].first == "VALUE" && w[i + 2].first == "FOR") return true;
    }
    return false;
}

namespace {

// Where placeholders may stand. Definitions take no parameters, and in the body of a procedure,
// trigger or block ":NAME" is a local variable; an EXECUTE BLOCK takes parameters only in its
// header, before AS.
size_t placeholderLimit(std::string_view sql) {
    auto head = words(sql, 2);
    if (head.empty()) return sql.size();
    const std::string& first = head[0].first;
    for (const char* ddl : {"CREATE", "ALTER", "RECREATE", "DROP", "DECLARE", "COMMENT", "GRANT", "REVOKE"})
        if (first == ddl) return 0;
    if (first == "EXECUTE" && head.size() > 1 && head[1].first == "BLOCK") {
        for (auto& [w, at] : words(sql, std::string_view::npos))
            if (w == "AS") return at;
    }
    return sql.size();
}

}  // namespace

PositionalSql toPositional(std::string_view sql) {
    PositionalSql out;
    out.sql.reserve(sql.size());
    const size_t limit = placeholderLimit(sql);
    size_t i = 0;
    while (i < limit) {
        if (size_t n = skipLength(sql, i)) {
            out.sql.append(sql.substr(i, n));
            i += n;
            continue;
        }
        if (sql[i] == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            size_t j = i + 1;
            while (j < sql.size() && isNameChar(sql[j])) ++j;
            out.names.emplace_back(sql.substr(i + 1, j - i - 1));
            out.sql.push_back('?');
            i = j;
            continue;
        }
        out.sql.push_back(sql[i++]);
    }
    out.sql.append(sql.substr(std::min(i, sql.size())));
    return out;
}

std::vector<std::string> splitScript(std::string_view script) {
    std::vector<std::string> out;
    std::string term = ";";
    std::string current;
    auto flush = [&] {
        auto t = trimmedView(current);
        if (!t.empty()) out.emplace_back(t);
        current.clear();
    };
    size_t i = 0;
    while (i < script.size()) {
        // "--" comments go; strings, quoted names and block comments are kept whole.
        if (script.compare(i, 2, "--") == 0) {
            i += skipLength(script, i);
            continue;
        }
        if (size_t n = skipLength(script, i)) {
            current.append(script.substr(i, n));
            i += n;
            continue;
        }
        if (script.compare(i, term.size(), term) == 0) {
            i += term.size();
            auto t = trimmedView(current);
            // SET TERM <new><old>: changes the terminator for the statements that follow.
            if (t.size() > 8 && equalsIgnoreCase(t.substr(0, 8), "SET TERM") &&
                std::isspace(static_cast<unsigned char>(t[8]))) {
                term = std::string(trimmedView(t.substr(9)));
                current.clear();
                continue;
            }
            flush();
            continue;
        }
        current.push_back(script[i++]);
    }
    flush();
    return out;
}

}  // namespace morvel::db
