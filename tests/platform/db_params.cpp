/*
 * Checks how named SQL parameters reach the database, first as plain text rewriting and then
 * against the backends. db::toPositional swaps a name such as :A for a question mark and lists the
 * names in the order of their marks. The DbParams tests then bind values by name through execute
 * and read the rows back through query, so a conversion is judged by what was stored. Each of them
 * creates DBT_P itself and therefore needs a database where that table does not exist yet.
 */
#include "db_backend.h"
#include "platform/db/SqlText.h"
#include "support/RowNames.h"

using namespace morvel;
using morvel::test::DbBackendTest;

namespace {

// One rewriting case: `sql` goes in, `positional` is the text expected back, and `names` holds one
// entry for each question mark put in, in the same order.
struct PlaceholderCase {
    const char* name;
    const char* sql;
    const char* positional;
    std::vector<std::string> names;
};

// GoogleTest finds this by argument-dependent lookup and prints the SQL of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const PlaceholderCase& c, std::ostream* os) { *os << c.sql; }

class DbPlaceholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(DbPlaceholders, NamesOutsideStringsCommentsAndBodiesBecomePositional) {
    auto p = db::toPositional(GetParam().sql);
    EXPECT_EQ(GetParam().positional, p.sql);
    EXPECT_EQ(GetParam().names, p.names);
}

// A repeated name is listed once per mark, so "X = :V where Y = :V" gives {"V", "V"}. In 'it''s
// :X' the doubled quote does not end the text, so :X stays and just :Y is replaced. In an execute
// block the input list is rewritten, while the :A after "begin" is a variable of the block and
// stays.
INSTANTIATE_TEST_SUITE_P(
    SqlText, DbPlaceholders,
    ::testing::Values(
        PlaceholderCase{"TwoNames", "select * from T where A = :A and B = :B_2", "select * from T where A = ? and B = ?", {"A", "B_2"}},
        PlaceholderCase{"ANameTwice", "update T set X = :V where Y = :V", "update T set X = ? where Y = ?", {"V", "V"}},
        PlaceholderCase{"ColonInText", "select 'a:B' from T where C = :C", "select 'a:B' from T where C = ?", {"C"}},
        PlaceholderCase{"ColonInTextWithAQuote", "select 'it''s :X' || :Y from T", "select 'it''s :X' || ? from T", {"Y"}},
        PlaceholderCase{"ColonInAQuotedNameAndALineComment", "select \"A:B\" from T -- :C\nwhere D = :D",
                        "select \"A:B\" from T -- :C\nwhere D = ?", {"D"}},
        PlaceholderCase{"ColonInABlockComment", "select /* :C */ 1 from T where E=:E", "select /* :C */ 1 from T where E=?", {"E"}},
        PlaceholderCase{"TimeInText", "select '10:30' from T", "select '10:30' from T", {}},
        PlaceholderCase{"UnclosedText", "select 'open", "select 'open", {}},
        PlaceholderCase{"ProcedureBody", "create procedure P returns (Y integer) as begin select 1 from T into :Y; end",
                        "create procedure P returns (Y integer) as begin select 1 from T into :Y; end", {}},
        PlaceholderCase{"BlockInputsOnly",
                        "execute block (A integer = :A) returns (B integer) as begin B = :A; suspend; end",
                        "execute block (A integer = ?) returns (B integer) as begin B = :A; suspend; end", {"A"}}),
    test::ByName());

using DbParams = DbBackendTest;
MORVEL_ON_EVERY_BACKEND(DbParams);

TEST_P(DbParams, ValuesBindByNameIntoEveryColumnKind) {
    auto c = connect();
    c->execute("create table DBT_P (ID integer, TXT varchar(20), QTY integer, AMT numeric(15,2), R double precision)");
    struct Case {
        const char* what;
        db::Params params;
        std::vector<Value> row;  // TXT, QTY, AMT, R as read back
    };
    // Binding goes by the column's type, not the value's: 3.5 into TXT reads back as "3.5", and
    // "12" into QTY as the integer 12. Null and unbound both store empty text in TXT but null in
    // the number columns, and empty text bound to a number is null as well.
    const std::vector<Case> cases = {
        {"native kinds", {{"TXT", "abc"}, {"QTY", 3}, {"AMT", 12.5}, {"R", 0.25}}, {"abc", int64_t(3), 12.5, 0.25}},
        {"numbers into text, text into numbers",
         {{"TXT", 3.5}, {"QTY", "12"}, {"AMT", "7.25"}, {"R", int64_t(2)}},
         {"3.5", int64_t(12), 7.25, 2.0}},
        {"integer into text", {{"TXT", 7}, {"QTY", 0}, {"AMT", 0}, {"R", 0}}, {"7", int64_t(0), 0.0, 0.0}},
        {"unbound: empty text, no number", {}, {"", Value(), Value(), Value()}},
        {"empty text and null", {{"TXT", Value()}, {"QTY", ""}, {"AMT", Value()}, {"R", ""}}, {"", Value(), Value(), Value()}},
        {"names without regard to case", {{"txt", "x"}, {"Qty", 1}, {"amt", 1}, {"r", 1}}, {"x", int64_t(1), 1.0, 1.0}},
    };
    int id = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++id;
        db::Params p = k.params;
        // ID goes last in the list although the statement names it first, so each insert also
        // relies on matching by name and not by position.
        p.emplace_back("ID", id);
        EXPECT_EQ(1, c->execute("insert into DBT_P (ID, TXT, QTY, AMT, R) values (:ID, :TXT, :QTY, :AMT, :R)", p));
        auto q = c->query("select TXT, QTY, AMT, R from DBT_P where ID = :ID", {{"ID", id}});
        // Goes on to the next case, so one lost row does not hide the results of the others.
        if (q->eof()) {
            ADD_FAILURE() << "the row was not stored";
            continue;
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(k.row[i], q->value(i)) << " column " << i;
    }
}

TEST_P(DbParams, RepeatedNameBindsOneValueEverywhere) {
    auto c = connect();
    c->execute("create table DBT_P (A varchar(10), B varchar(10))");
    // One entry in the list fills both question marks; the query below confirms it by asking for
    // the same value in A and in B.
    c->execute("insert into DBT_P values (:V, :V)", {{"V", "same"}});
    auto q = c->query("select count(*) as N from DBT_P where A = :V and B = :V", {{"V", "same"}});
    EXPECT_EQ(1, q->integer("N"));
}

TEST_P(DbParams, ParametersInStatementOrderOrNotAndTheFirstOfTwoAlike) {
    auto c = connect();
    c->execute("create table DBT_P (ID integer, A varchar(10), B varchar(10))");
    struct Case {
        const char* what;
        db::Params params;
        const char* a;
        const char* b;
    };
    // Names match without regard to case, so "b" and "B" both fit :B and the earlier entry wins:
    // case 3 stores "first". In the last case "second" stands third in the list, just where :B
    // stands in the statement, and must still lose. A is unbound in these two cases and reads back
    // as empty text.
    const std::vector<Case> cases = {
        {"in the statement's order", {{"ID", 1}, {"A", "a"}, {"B", "b"}}, "a", "b"},
        {"in another order", {{"B", "b"}, {"ID", 2}, {"A", "a"}}, "a", "b"},
        {"a name given twice: the first", {{"ID", 3}, {"b", "first"}, {"B", "second"}}, "", "first"},
        {"the second at the statement's place", {{"B", "first"}, {"ID", 4}, {"B", "second"}}, "", "first"},
    };
    int id = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++id;
        c->execute("insert into DBT_P (ID, A, B) values (:ID, :A, :B)", k.params);
        auto q = c->query("select A, B from DBT_P where ID = :ID", {{"ID", id}});
        // Reading past the end gives empty text, so without this check a missing row would pass
        // for the cases that expect an empty A.
        if (q->eof()) {
            ADD_FAILURE() << "the row was not stored";
            continue;
        }
        EXPECT_EQ(k.a, q->text("A"));
        EXPECT_EQ(k.b, q->text("B"));
    }
}

TEST_P(DbParams, LiteralsWithColonsAndQuotesAreSentUntouched) {
    auto c = connect();
    c->execute("create table DBT_P (A varchar(20), B varchar(20))");
    // The colon in the literal and the one in the trailing comment are not parameters; the single
    // bound name is the :B between them.
    c->execute("insert into DBT_P values ('a:B ''q''', :B) -- :C not a parameter", {{"B", "it's"}});
    auto q = c->query("select A, B from DBT_P");
    EXPECT_EQ("a:B 'q'", q->text("A"));
    EXPECT_EQ("it's", q->text("B"));
}

TEST_P(DbParams, ValuesNeverBecomeSql) {
    auto c = connect();
    c->execute("create table DBT_P (A varchar(40))");
    // Pasted between quotes, this text would close the literal and start a second statement that
    // empties the table.
    const std::string hostile = "x'); delete from DBT_P; --";
    c->execute("insert into DBT_P values ('keep')");
    c->execute("insert into DBT_P values (:A)", {{"A", hostile}});
    // Two matches mean that the 'keep' row survived and that the other text was stored unchanged,
    // since it is found again by comparing with itself.
    auto q = c->query("select count(*) as N from DBT_P where A in ('keep', :A)", {{"A", hostile}});
    EXPECT_EQ(2, q->integer("N"));
}

TEST_P(DbParams, TextIntoNumberThatIsNoNumberFails) {
    auto c = connect();
    c->execute("create table DBT_P (QTY integer)");
    // "12" converts for an integer column in the test above; text with no number in it must raise
    // an error and not turn into zero or null.
    EXPECT_THROW(c->execute("insert into DBT_P values (:QTY)", {{"QTY", "abc"}}), db::DatabaseError);
}

TEST_P(DbParams, LongTextIntoMemoColumn) {
    auto c = connect();
    c->execute("create table DBT_P (M blob sub_type text)");
    std::string memo;
    // 8000 rounds of two characters make 16000 characters, or 48000 bytes in UTF-8 at three bytes
    // each.
    for (int i = 0; i < 8000; ++i) memo += "備註";  // past the longest text a parameter carries
    c->execute("insert into DBT_P values (:M)", {{"M", memo}});
    EXPECT_EQ(memo, c->query("select M from DBT_P")->text("M"));
}

}  // namespace
