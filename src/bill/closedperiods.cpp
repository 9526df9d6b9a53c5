/*
 * Works out how far the books are closed and stops or flags bill work dated inside a closed
 * period. Closing dates come from the highest matching table name in the catalogue or the highest
 * SAL_DATE in a daily table. The checks query them afresh on each call and use one of two
 * comparisons, which differ on the closing day itself. Where no closing date is found, nothing
 * counts as closed.
 */
#include "bill/closedperiods.h"

#include "bill/messages.h"
#include "platform/text.h"
#include "entry/Editor.h"

namespace morvel::bill {

namespace {

// The catalogue names are fixed-width CHAR; the eight date digits follow the prefix.
std::optional<std::string> dateFromTableName(db::Connection& c, const char* sql) {
    auto q = c.query(sql);
    if (q->eof() || q->value(0).isNull()) return std::nullopt;
    const std::string t = trimmed(q->value(0).toText());
    // A shorter remainder is returned uncut, as the substr calls below could throw on it; a full
    // 20240131 becomes 2024/01/31.
    if (t.size() < 8) return t.empty() ? std::nullopt : std::optional<std::string>(t);
    return t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2);
}

std::optional<std::string> fullDateText(db::Connection& c, const char* sql) {
    auto q = c.query(sql);
    if (q->eof()) return std::nullopt;
    const std::string t = trimmed(q->value(0).toText());
    // Any other length counts as no closing, so it never reaches calendarDate, which throws on
    // text it cannot parse.
    if (utf8Length(t) != 10) return std::nullopt;
    return t;
}

DateTime calendarDate(const std::string& text) {
    DateTime d;
    if (!parseDateText(text, d)) throw ConversionError("'" + text + "' 不是有效的日期");
    return d;
}

bool notAfter(const DateTime& a, const DateTime& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day <= b.day;
}

}  // namespace

std::optional<std::string> backupClosingDate(db::Connection& c) {
    return dateFromTableName(c,
                             "select SUBSTRING(MAX(RDB$RELATION_NAME) FROM 6 FOR 8) from RDB$RELATIONS \n"
                             "WHERE RDB$RELATION_NAME LIKE 'BKDEP%' ");
}

std::optional<std::string> tempClosingDate(db::Connection& c) {
    return dateFromTableName(c,
                             "select SUBSTRING(MAX(RDB$RELATION_NAME) FROM 9 FOR 8) from RDB$RELATIONS \n"
                             "WHERE RDB$RELATION_NAME LIKE 'TEMPDEP_%' ");
}

std::optional<std::string> salesClosingDate(db::Connection& c) {
    return fullDateText(c, "select MAX(SAL_DATE) from X_DAYPOS_MASTER ");
}

std::optional<std::string> costClosingDate(db::Connection& c) {
    return fullDateText(c, "select MAX(SAL_DATE) from X_DAYACC_MASTER ");
}

// Strictly before: with closing 2024/01/31, a bill of 2024/01/31 is still open and 2024/01/30 is
// closed. Text order matches date order only while both are zero-padded, year first.
bool closedByText(const std::string& billDate, const std::optional<std::string>& closing) {
    return closing && billDate < *closing;
}

// Includes the closing day: 2024/01/31 against itself is closed.
bool closedByCalendar(const std::string& billDate, const std::optional<std::string>& closing) {
    if (!closing) return false;
    const DateTime closed = calendarDate(*closing);
    return notAfter(calendarDate(billDate), closed);
}

void checkEditClosings(Editor& editor, const std::string& billDate) {
    if (closedByText(billDate, backupClosingDate(editor.read()))) editor.refuseSkinned(msg::kClosedEdit);
    if (closedByCalendar(billDate, salesClosingDate(editor.read())))
        editor.refuseSkinned(msg::kSalesClosedEdit);
}

void checkCreateClosing(Editor& editor, const std::string& billDate) {
    if (closedByCalendar(billDate, salesClosingDate(editor.read())))
        editor.refuse(msg::kSalesClosedCreate);
}

// Warns and returns true instead of refusing, leaving the caller to decide what follows.
bool costClosedForEntry(Editor& editor, const std::string& billDate) {
    if (!closedByCalendar(billDate, costClosingDate(editor.read()))) return false;
    editor.prompter.warning(msg::kCostClosedEntry);
    return true;
}

void checkEntryTempClosing(Editor& editor, const std::string& billDate) {
    if (closedByText(billDate, tempClosingDate(editor.read()))) editor.refuse(msg::kClosedEdit);
}

// Deletion tests the cost closing where editing tests the sales closing.
void checkDeleteClosings(Editor& editor, const std::string& billDate) {
    if (closedByText(billDate, backupClosingDate(editor.read())))
        editor.refuseSkinned(msg::kClosedDelete);
    if (closedByCalendar(billDate, costClosingDate(editor.read())))
        editor.refuseSkinned(msg::kCostClosedDelete);
}

}  // namespace morvel::bill
