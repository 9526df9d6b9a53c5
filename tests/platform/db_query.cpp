/*
 * Checks what a query gives back: column names and types, converted values, the state at the end
 * of the rows, and errors. Most tests create a table through one connection, fill it with execute,
 * which commits at once outside a transaction, and read it through db::Query. Others look at
 * lifetime and sharing: two cursors on one SQL text, a query that outlives its connection, and the
 * single read transaction that lookups share. Where a second workstation is needed, the test opens
 * another connection. Arrays cannot be written through SQL, so storeArray puts them in through the
 * Firebird API directly.
 */
#include <ibase.h>

#include <cstring>
#include <functional>

#include "db_backend.h"
#include "platform/db/Fb.h"
#include "platform/recordset/RecordSet.h"

using namespace morvel;
using morvel::test::DbBackendTest;

namespace {

// Stores `values` in the array column `column` of every row of `table`. No SQL statement writes an
// array, so this goes through the engine's array calls on an attachment of its own.
void storeArray(const db::ConnectionConfig& config, const char* table, const char* column,
                std::vector<ISC_LONG> values) {
    using namespace db::fb;
    Status st;
    const std::string dpb = buildDpb(config, false);
    Ref<IProvider> provider(master()->getDispatcher());
    // The array is written on a separate attachment, so the tested connection sees it after the
    // commit further down.
    Ref<IAttachment> att(provider->attachDatabase(st.get(), config.database.c_str(), static_cast<unsigned>(dpb.size()),
                                                  reinterpret_cast<const unsigned char*>(dpb.data())));
    Ref<ITransaction> tra(att->startTransaction(st.get(), 0, nullptr));
    ISC_STATUS_ARRAY sv{};
    // The array calls belong to the older C API and take handles, not interface pointers. Both
    // handles are obtained from the attachment and the transaction above, so the array and the
    // update share one transaction.
    isc_db_handle dbHandle = 0;
    isc_tr_handle trHandle = 0;
    ISC_ARRAY_DESC desc{};
    ISC_QUAD id{};
    // The length is in bytes, not elements: three values of four bytes give 12. It is passed by
    // pointer because the call writes to it too.
    ISC_LONG length = static_cast<ISC_LONG>(values.size() * sizeof(ISC_LONG));
    // A failing ASSERT returns from this helper alone, which is why it must return void; the
    // calling test carries on after it.
    ASSERT_EQ(0, fb_get_database_handle(sv, &dbHandle, att.get()));
    ASSERT_EQ(0, fb_get_transaction_handle(sv, &trHandle, tra.get()));
    // Fills `desc` with the element type and bounds declared for the column, which the next call
    // needs to lay out the slice.
    ASSERT_EQ(0, isc_array_lookup_bounds(sv, &dbHandle, &trHandle, table, column, &desc));
    // A zero `id` asks for a new array, and the call writes the new id back into it. Until a row
    // refers to that id the array is temporary and tied to this transaction, so the update must
    // run before the commit.
    ASSERT_EQ(0, isc_array_put_slice(sv, &dbHandle, &trHandle, &id, &desc, values.data(), &length));
    const std::string sql = std::string("update ") + table + " set " + column + " = ?";
    Ref<IStatement> stmt(att->prepare(st.get(), tra.get(), 0, sql.c_str(), 3, 0));
    Ref<IMessageMetadata> in(stmt->getInputMetadata(st.get()));
    // The zero fill matters: the parameter's null indicator lies in this buffer too, and zero
    // there means "not null".
    std::vector<unsigned char> buffer(in->getMessageLength(st.get()), 0);
    // What is sent for the column is the array's id, not its elements. The offset comes from the
    // metadata because the engine decides the layout of the message.
    std::memcpy(buffer.data() + in->getOffset(st.get(), 0), &id, sizeof id);
    stmt->execute(st.get(), tra.get(), in.get(), buffer.data(), nullptr, nullptr);
    // Statement, transaction and attachment are closed from the inside out. In the Firebird API
    // each of these calls releases its object when it succeeds, so the Ref then gives up its
    // pointer and does not release it a second time.
    stmt->free(st.get());
    stmt.detach();
    tra->commit(st.get());
    tra.detach();
    att->detach(st.get());
    att.detach();
}

using DbQuery = DbBackendTest;
MORVEL_ON_EVERY_BACKEND(DbQuery);

TEST_P(DbQuery, EmptyResultReadsEmptyTextAndZero) {
    auto c = connect();
    c->execute("create table DBT_ITEM (ID integer, NAME varchar(10))");
    auto q = c->query("select ID, NAME from DBT_ITEM");
    // A query is at its end straight away when nothing matches; no call to next is needed to find
    // out.
    EXPECT_TRUE(q->eof());
    EXPECT_EQ("", q->text("NAME"));
    EXPECT_EQ(0, q->integer("ID"));
    EXPECT_EQ(0.0, q->number("id"));
    EXPECT_EQ("", q->text(0));
    // The columns are known even without a row, which is why a wrong name is still an error below
    // while a right one reads as empty.
    ASSERT_EQ(2u, q->columns().size());
    EXPECT_THROW(q->value("NOPE"), db::DatabaseError);
}

TEST_P(DbQuery, ColumnsComeBackAsTextNumberOrInteger) {
    auto c = connect();
    c->execute(
        "create table DBT_TYPES (C char(6), V varchar(10), S smallint, I integer, B bigint, N numeric(15,4), "
        "D double precision, F float, DT date, M blob sub_type text, NU varchar(5))");
    // Values that would show a loss: 9000000000 does not fit in 32 bits, 12.3456 uses all four
    // decimals of N, and 'cd ' ends in a blank that VARCHAR has to keep.
    c->execute(
        "insert into DBT_TYPES values ('ab', 'cd ', 12, -34, 9000000000, 12.3456, 0.1, 0.5, '2008-02-27', "
        "'memo text', null)");
    auto q = c->query("select * from DBT_TYPES");
    ASSERT_FALSE(q->eof());
    const std::vector<std::pair<const char*, Value>> expected = {
        {"C", "ab"},           // CHAR padding is trimmed
        {"V", "cd "},          // VARCHAR keeps what was stored
        {"S", int64_t(12)},
        {"I", int64_t(-34)},
        {"B", int64_t(9000000000)},
        {"N", 12.3456},
        {"D", 0.1},
        {"F", 0.5},
        {"DT", "2008/02/27"},
        {"M", "memo text"},
        {"NU", Value()},
    };
    for (auto& [name, value] : expected) EXPECT_EQ(value, q->value(name)) << name;
    // Indexes count from zero, so 5 is N, the sixth column of the table.
    EXPECT_EQ(q->value("n"), q->value(5)) << "names are matched without regard to case";

    const auto& cols = q->columns();
    EXPECT_EQ("C", cols[0].name);
    EXPECT_EQ(FieldType::Text, cols[0].type);
    EXPECT_EQ(6, cols[0].size) << "text sizes count characters";
    EXPECT_EQ(FieldType::Integer, cols[2].type);
    EXPECT_EQ(FieldType::Number, cols[5].type);
    EXPECT_EQ(FieldType::Number, cols[6].type);
    q->next();
    EXPECT_TRUE(q->eof());
}

// An array column is of a type the connection does not read: a stored array fails the read with a
// message naming the column and the type, where it would otherwise pass as an empty value.
TEST_P(DbQuery, AValueOfATypeItCannotReadFailsNamingTheColumnAndTheType) {
    auto c = connect();
    c->execute("create table DBT_ARR (ID integer, A integer[3])");
    c->execute("insert into DBT_ARR (ID) values (1)");
    // The column's type alone is no error; reading fails once there is a stored array to convert.
    EXPECT_EQ(Value(), c->query("select A from DBT_ARR")->value("A")) << "a null array reads as null";
    storeArray(config(), "DBT_ARR", "A", {1, 2, 3});
    // Runs one way of reading and expects a DatabaseError whose text holds the column name in
    // quotes and the number of the SQL type. An exception of another kind is not caught here and
    // fails the test by itself.
    auto expectUnreadable = [](const std::function<void()>& read, const char* how) {
        try {
            read();
            ADD_FAILURE() << how << ": no error";
        } catch (const db::DatabaseError& e) {
            const std::string what = e.what();
            EXPECT_NE(std::string::npos, what.find("'A'")) << how << ": " << what;
            EXPECT_NE(std::string::npos, what.find(std::to_string(SQL_ARRAY))) << how << ": " << what;
        }
    };
    expectUnreadable([&] { c->query("select ID, A from DBT_ARR"); }, "query");
    // The same text once more, so that a statement left over from the failed read cannot give a
    // different answer the second time.
    expectUnreadable([&] { c->query("select ID, A from DBT_ARR"); }, "the same query again");
    expectUnreadable([&] { c->selectOnly("select A from DBT_ARR"); }, "typed select");
    expectUnreadable([&] { c->executeReturning("select A from DBT_ARR"); }, "singleton select");
    c->startTransaction();
    expectUnreadable([&] { c->query("select A from DBT_ARR"); }, "inside a transaction");
    // A failed read must not end the explicit transaction: the insert and the commit still work,
    // and together with the first row they give the count of 2.
    c->execute("insert into DBT_ARR (ID) values (2)");
    c->commit();
    EXPECT_EQ(2, c->query("select count(*) from DBT_ARR")->value(0).toInteger()) << "the connection stays usable";
    c->close();
}

TEST_P(DbQuery, ColumnNamesAreTheAliases) {
    auto c = connect();
    // The server folds an unquoted alias to upper case and keeps a quoted one as written. Lookup
    // by name ignores case, so "TWO" finds the column "Two".
    auto q = c->query("select 1 as ONE, 'x' as \"Two\" from RDB$DATABASE");
    EXPECT_EQ("ONE", q->columns()[0].name);
    EXPECT_EQ("Two", q->columns()[1].name);
    EXPECT_EQ("x", q->text("TWO"));
}

TEST_P(DbQuery, ChineseTextRoundTripsAndLengthsCountCharacters) {
    auto c = connect();
    c->execute("create table DBT_NAME (ID integer, NAME varchar(4), CODE char(6))");
    // The four characters fill varchar(4) exactly although they take 12 bytes in UTF-8; the
    // five-character name further down must fail. The two characters in CODE are padded to six by
    // the server, and the padding is trimmed on reading.
    c->execute("insert into DBT_NAME values (1, :NAME, :CODE)", {{"NAME", "中文測試"}, {"CODE", "銷售"}});
    auto q = c->query("select ID, NAME, CODE from DBT_NAME where NAME = :NAME", {{"NAME", "中文測試"}});
    ASSERT_FALSE(q->eof());
    EXPECT_EQ("中文測試", q->text("NAME"));
    EXPECT_EQ("銷售", q->text("CODE"));
    EXPECT_THROW(c->execute("insert into DBT_NAME values (2, :NAME, '')", {{"NAME", "中文測試字"}}),
                 db::DatabaseError);
}

TEST_P(DbQuery, SameTextCanRunWhileItsFirstCursorIsOpen) {
    auto c = connect();
    c->execute("create table DBT_ITEM (ID integer)");
    for (int i = 1; i <= 3; ++i) c->execute("insert into DBT_ITEM values (:ID)", {{"ID", i}});
    const char* sql = "select ID from DBT_ITEM where ID >= :FROM order by ID";
    // Stays open over the whole loop while the same text runs again with other values. If both
    // shared one cursor, the inner query would move or close this one.
    auto outer = c->query(sql, {{"FROM", 1}});
    std::vector<int64_t> seen;
    for (; !outer->eof(); outer->next()) {
        // Starts at the outer row's ID, so its first row repeats that ID and the list becomes 1,
        // 2, 3.
        auto inner = c->query(sql, {{"FROM", outer->integer("ID")}});
        seen.push_back(inner->integer("ID"));
    }
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3}), seen);
}

TEST_P(DbQuery, QueriesShareOneReadTransactionThatSeesEveryCommit) {
    auto c = connect();
    c->execute("create table DBT_ITEM (ID integer)");
    c->execute("insert into DBT_ITEM values (1)");
    // Counts the transactions of this attachment. The counting query runs in one itself, so 1 is
    // the lowest possible answer and means that the shared read transaction is the only one.
    auto transactions = [&] {
        return c->query("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = CURRENT_CONNECTION")
            ->value(0)
            .toInteger();
    };
    auto count = [&] { return c->query("select count(*) from DBT_ITEM")->value(0).toInteger(); };
    EXPECT_EQ(1, transactions()) << "lookups share one transaction";
    auto open = c->query("select ID from DBT_ITEM");
    EXPECT_EQ(1, transactions()) << "an open cursor starts none of its own";
    // Another workstation's commit is seen by the next lookup, and a statement of this
    // connection commits on its own as before.
    auto other = connect();
    other->execute("insert into DBT_ITEM values (2)");
    // The shared transaction began before this row was committed, so seeing it shows that a lookup
    // is not held to the state at the transaction's start.
    EXPECT_EQ(2, count());
    c->execute("insert into DBT_ITEM values (3)");
    EXPECT_EQ(3, other->query("select count(*) from DBT_ITEM")->value(0).toInteger());
    // An explicit transaction's uncommitted rows stay its own until it commits.
    other->startTransaction();
    other->execute("insert into DBT_ITEM values (4)");
    // Row 4 is inserted but not committed, so the count stays at 3, without an error or a wait for
    // the writer.
    EXPECT_EQ(3, count());
    other->commit();
    EXPECT_EQ(4, count());
}

TEST_P(DbQuery, GeneratorStepsInAQuery) {
    auto c = connect();
    c->execute("create sequence DBT_SEQ");
    // gen_id with a step of 1 and "next value for" move the same counter, so the two queries give
    // 1 and then 2.
    EXPECT_EQ(1, c->query("select gen_id(DBT_SEQ, 1) as N from RDB$DATABASE")->integer("N"));
    EXPECT_EQ(2, c->query("select next value for DBT_SEQ as N from RDB$DATABASE")->integer("N"));
}

TEST_P(DbQuery, TypedSelectCallingASequenceIsRefusedBeforeItSteps) {
    auto c = connect();
    c->execute("create sequence DBT_SEQ");
    // The ways of stepping a sequence that must be caught: either case, a blank before the
    // bracket, a comment or line break between the words, and a call in the where clause.
    const char* refused[] = {
        "SELECT GEN_ID(DBT_SEQ, 1) FROM RDB$DATABASE",
        "SELECT gen_id (DBT_SEQ, 1000) FROM RDB$DATABASE",
        "SELECT NEXT VALUE FOR DBT_SEQ FROM RDB$DATABASE",
        "SELECT next /* step */ value\n for DBT_SEQ FROM RDB$DATABASE",
        "SELECT 1 FROM RDB$DATABASE WHERE GEN_ID(DBT_SEQ, 1) > 0",
    };
    for (const char* sql : refused) EXPECT_THROW(c->selectOnly(sql), db::NotASelectError) << sql;
    // A name or text that only looks like one runs.
    auto q = c->selectOnly("SELECT 'GEN_ID(DBT_SEQ, 1)' AS \"NEXT VALUE FOR\" FROM RDB$DATABASE -- GEN_ID");
    EXPECT_EQ(q->text(0), "GEN_ID(DBT_SEQ, 1)");
    q.reset();
    // A step of 0 reads the counter without moving it. Rolling back does not undo a step, so 0
    // shows that the refused statements never ran, not that they were taken back.
    EXPECT_EQ(c->query("select GEN_ID(DBT_SEQ, 0) from RDB$DATABASE")->value(0).toInteger(), 0) << "the sequence stepped";
}

TEST_P(DbQuery, QueriesOutliveTheirConnectionAsEnded) {
    auto c = connect();
    c->execute("create table DBT_ITEM (ID integer)");
    c->execute("insert into DBT_ITEM values (1)");
    const char* sql = "select ID from DBT_ITEM";
    auto cached = c->query(sql);
    auto second = c->query(sql);  // a statement of its own: the cached one is busy
    // Destroys the connection while both cursors are open. The queries remain valid objects and
    // behave as if they had reached their end.
    c.reset();
    EXPECT_TRUE(cached->eof());
    EXPECT_TRUE(second->eof());
    EXPECT_EQ("", second->text("ID"));
}

TEST_P(DbQuery, RowSourceGivesTheRemainingRows) {
    auto c = connect();
    c->execute("create table DBT_ITEM (ID integer, NAME varchar(5))");
    c->execute("insert into DBT_ITEM values (1, 'a')");
    c->execute("insert into DBT_ITEM values (2, 'b')");
    auto q = c->query("select ID, NAME from DBT_ITEM order by ID");
    // The row source takes over the query. A new query already stands on its first row, so the
    // first fetch must give row 1 and not skip to row 2.
    auto rows = db::Query::asRowSource(std::move(q));
    ASSERT_EQ(2u, rows->columns().size());
    EXPECT_EQ("NAME", rows->columns()[1].name);
    std::vector<Value> row;
    ASSERT_TRUE(rows->fetch(row));
    EXPECT_EQ((std::vector<Value>{int64_t(1), "a"}), row);
    ASSERT_TRUE(rows->fetch(row));
    EXPECT_EQ((std::vector<Value>{int64_t(2), "b"}), row);
    EXPECT_FALSE(rows->fetch(row));
}

// A list read in packets while another workstation saves a record anew (deleted and inserted under
// the same key): the read-committed cursor meets the new version right after the old one.
TEST_P(DbQuery, ListReadInPacketsShowsARecordSavedMeanwhileOnce) {
    auto c = connect();
    c->execute("create table DBT_BILL (ID varchar(10) not null primary key, NOTE varchar(10))");
    for (const char* id : {"B1", "B2", "B3", "B4"})
        c->execute("insert into DBT_BILL values (:ID, 'old')", {{"ID", std::string(id)}});
    auto reader = connect();
    RecordSet list("CDS_Bills");
    list.addText("ID", 10);
    list.addText("NOTE", 10);
    // Names the field by which the list can tell that a row it fetches is a record it already
    // holds.
    list.setFetchKey("ID");
    // With packets of two, opening the list loads B1 and B2 and leaves the cursor open for the
    // rest.
    list.setPacketRecords(2);
    // Reads through `reader`, so the delete and insert below, made on `c`, come from another
    // connection.
    list.setProvider([&] { return db::Query::asRowSource(reader->query("select ID, NOTE from DBT_BILL order by ID")); });
    list.open();
    ASSERT_EQ(list.recordCount(), 2);
    c->startTransaction();
    c->execute("delete from DBT_BILL where ID = 'B3'");  // the row the cursor stands on
    c->execute("insert into DBT_BILL values ('B3', 'new')");
    c->commit();
    list.fetchAll();
    // Which version the list shows depends on how far ahead the cursor had read; never both.
    std::vector<std::string> ids;
    // Compares the keys alone: B3 must appear once and in its place, whichever NOTE came with it.
    for (int r = 0; r < list.recordCount(); ++r) ids.push_back(list.valueAt(r, 0).toText());
    EXPECT_EQ(ids, (std::vector<std::string>{"B1", "B2", "B3", "B4"}));
}

TEST_P(DbQuery, ErrorCarriesTheServersTextAndCodes) {
    auto c = connect();
    try {
        c->query("select * from DBT_NOPE");
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        // The server's own wording has to come through, together with the name of the missing
        // table, since that text tells the user what went wrong.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Table unknown")) << e.what();
        EXPECT_NE(std::string::npos, std::string(e.what()).find("DBT_NOPE")) << e.what();
        EXPECT_EQ(-204, e.sqlCode);
        EXPECT_EQ(335544569, e.gdsCode);
    }
    EXPECT_EQ(1, c->query("select 1 as ONE from RDB$DATABASE")->integer("ONE")) << "the connection stays usable";
}

}  // namespace
