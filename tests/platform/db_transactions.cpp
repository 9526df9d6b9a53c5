/*
 * Checks when work becomes visible, what ends a transaction, and how two writers on one row get
 * along. The fixture commits a single row (ID 1, QTY 10) before each test, and the expected counts
 * and quantities build on it. Several connections play several workstations: one holds a row or
 * looks on while another writes. Later tests cover dropped connections, failing statements that
 * must not leave a transaction open, and db::retryOnConflict, which runs a step again after a
 * conflict within one lock timeout.
 */
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "db_backend.h"
#include "platform/db/WriteTransaction.h"

using namespace morvel;
using morvel::test::DbBackendTest;

namespace {

// Gives each test the starting row and short ways to read it back. Both readers work through the
// connection they are given, so inside an explicit transaction they also see its uncommitted rows.
class DbTransactions : public DbBackendTest {
protected:
    void SetUp() override {
        auto c = connect();
        // The primary key is what makes a second insert with the same ID fail, which several tests
        // rely on.
        c->execute("create table DBT_ROW (ID integer not null primary key, QTY integer)");
        c->execute("insert into DBT_ROW values (1, 10)");
    }
    int64_t count(db::Connection& c) { return c.query("select count(*) as N from DBT_ROW")->integer("N"); }
    // A missing row reads as 0, because a query at its end gives zero.
    int64_t qty(db::Connection& c, int id) {
        return c.query("select QTY from DBT_ROW where ID = :ID", {{"ID", id}})->integer("QTY");
    }
    /// `held` runs in a transaction of its own; a second workstation (`waiting`, lock timeout 30 s)
    /// runs `blocked` on the same row and waits; once it really waits, the first commits. The error
    /// the second got, if any.
    std::optional<db::DatabaseError> commitUnderAWaitingWriter(const char* held, const char* blocked,
                                                               std::unique_ptr<db::Connection>& waiting) {
        auto first = connect();
        first->startTransaction();
        first->execute(held);
        std::optional<db::DatabaseError> error;
        // Handed back through the reference, so the test can go on using this connection after the
        // helper returns. With 30 seconds of patience the wait should end through the commit, not
        // through the timeout.
        waiting = connect(30);
        // The blocked statement needs a thread of its own, since it does not return until the
        // first writer lets go.
        std::thread waiter([&] {
            waiting->startTransaction();
            try {
                waiting->execute(blocked);
            } catch (const db::DatabaseError& e) {
                error = e;
            }
            // Ends the transaction whether or not the statement failed, so the caller gets a
            // connection that can start fresh work.
            waiting->rollback();
        });
        // Commit only once the second writer is really waiting on the row.
        auto monitor = connect();
        for (int i = 0; i < 3000; ++i) {
            // Looks for the blocked statement among those the server lists as running. The query's
            // own text does not begin with `blocked`, so it never counts itself.
            auto q = monitor->query(
                "select count(*) as N from MON$STATEMENTS where MON$STATE = 1 and MON$SQL_TEXT starting with :T",
                {{"T", std::string(blocked)}});
            // The loop tries at most 3000 times with 10 ms between tries. Should the statement
            // never show up, the helper still commits and joins, and the caller's checks decide.
            if (q->integer("N") > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        first->commit();
        // The join must come before the return: `error` is written by the thread without a lock,
        // and it is complete only once the thread has ended.
        waiter.join();
        return error;
    }
};
MORVEL_ON_EVERY_BACKEND(DbTransactions);

TEST_P(DbTransactions, StatementOutsideTransactionCommitsAtOnce) {
    auto reader = connect();
    auto writer = connect();
    EXPECT_FALSE(writer->inTransaction());
    writer->execute("insert into DBT_ROW values (2, 20)");
    // Read through the other connection, so the 2 (starting row plus new row) proves a commit and
    // not just the writer's own view.
    EXPECT_EQ(2, count(*reader));
    writer->execute("update DBT_ROW set QTY = :Q where ID = 2", {{"Q", 21}});
    EXPECT_EQ(21, qty(*reader, 2));
}

TEST_P(DbTransactions, FailingStatementLeavesEarlierOnesCommitted) {
    auto c = connect();
    c->execute("insert into DBT_ROW values (2, 20)");
    try {
        // Key 2 is taken, so this fails. The other connection must still find the first insert,
        // with QTY 20 and not 99.
        c->execute("insert into DBT_ROW values (2, 99)");
        FAIL() << "duplicate key accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.isDuplicateKey()) << e.what() << " " << e.gdsCode;
        EXPECT_FALSE(e.isUpdateConflict());
    }
    auto other = connect();
    EXPECT_EQ(2, count(*other));
    EXPECT_EQ(20, qty(*other, 2));
    EXPECT_EQ(1, c->execute("delete from DBT_ROW where ID = 2")) << "the failed one left no transaction behind";
}

TEST_P(DbTransactions, ExplicitTransactionIsSeenByOthersOnlyAfterCommit) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        auto writer = connect();
        auto reader = connect();
        writer->startTransaction();
        EXPECT_TRUE(writer->inTransaction());
        writer->execute("insert into DBT_ROW values (2, 20)");
        writer->execute("update DBT_ROW set QTY = 11 where ID = 1");
        EXPECT_EQ(2, count(*writer)) << "its own rows are visible inside";
        EXPECT_EQ(1, count(*reader));
        EXPECT_EQ(10, qty(*reader, 1));
        if (commit) {
            writer->commit();
            EXPECT_EQ(2, count(*reader));
            EXPECT_EQ(11, qty(*reader, 1));
            // Puts the table back to the single row with QTY 10. Without this the second pass
            // would hit the taken key 2 and start from the wrong quantity.
            writer->execute("delete from DBT_ROW where ID = 2");
            writer->execute("update DBT_ROW set QTY = 10 where ID = 1");
        } else {
            writer->rollback();
            EXPECT_EQ(1, count(*reader));
            EXPECT_EQ(10, qty(*reader, 1));
        }
        EXPECT_FALSE(writer->inTransaction());
    }
}

TEST_P(DbTransactions, ReturningAndSingletonSelectInsideTransaction) {
    auto c = connect();
    c->startTransaction();
    // Values come back in the order of the returning list, not of the table: 10 + 5 gives 15
    // first, then the ID.
    auto ret = c->executeReturning("update DBT_ROW set QTY = QTY + :ADD where ID = 1 returning QTY, ID", {{"ADD", 5}});
    EXPECT_EQ((std::vector<Value>{int64_t(15), int64_t(1)}), ret);
    auto sel = c->executeReturning("select QTY from DBT_ROW where ID = :ID", {{"ID", 1}});
    EXPECT_EQ((std::vector<Value>{int64_t(15)}), sel);
    // No matching row gives an empty list, which differs from a row holding a null.
    EXPECT_TRUE(c->executeReturning("select QTY from DBT_ROW where ID = 9").empty());
    c->rollback();
    // Back at 10 after the rollback, so the returning update ran in the explicit transaction and
    // was not committed on its own.
    EXPECT_EQ(10, qty(*c, 1));
}

TEST_P(DbTransactions, CommitEndsAQueryStillOpenInTheTransaction) {
    auto c = connect();
    c->execute("insert into DBT_ROW values (2, 20)");
    c->startTransaction();
    auto q = c->query("select ID from DBT_ROW order by ID");
    EXPECT_FALSE(q->eof());
    c->commit();
    // The cursor still had rows 1 and 2 to give, but it lived in the transaction that has just
    // ended, so it now reports its end.
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(2, count(*c));
}

TEST_P(DbTransactions, WriterBlockedPastTheLockTimeoutGetsAnUpdateConflict) {
    auto first = connect();
    // A lock timeout of one second keeps the test short, as the first writer holds the row until
    // after the failure.
    auto second = connect(1);
    first->startTransaction();
    first->execute("update DBT_ROW set QTY = 11 where ID = 1");
    second->startTransaction();
    try {
        second->execute("update DBT_ROW set QTY = 12 where ID = 1");
        FAIL() << "no conflict";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.isUpdateConflict()) << e.what() << " " << e.gdsCode;
        EXPECT_EQ(1, e.lockTimeoutSeconds) << "the error says how long a retry may wait";
    }
    second->rollback();
    first->commit();
    // The second connection is usable after its rollback and reads the first writer's 11, so its
    // own 12 was never stored.
    EXPECT_EQ(11, qty(*second, 1));
}

TEST_P(DbTransactions, WriterWaitingOnACommittedChangeGetsAnUpdateConflict) {
    std::unique_ptr<db::Connection> second;
    auto error = commitUnderAWaitingWriter("update DBT_ROW set QTY = 11 where ID = 1",
                                           "update DBT_ROW set QTY = 12 where ID = 1", second);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->isUpdateConflict()) << error->what() << " " << error->gdsCode;
    // Both kinds of failure are update conflicts. This one came from a commit, not from running
    // out of time, and the difference tells a caller whether another try is worthwhile.
    EXPECT_FALSE(error->isLockTimeout()) << "the holder let go: trying again can succeed";
    EXPECT_EQ(30, error->lockTimeoutSeconds);
}

TEST_P(DbTransactions, WriterWaitingOnARowAnotherDeletesGetsAnUpdateConflict) {
    // Two workstations deleting one bill at the same moment: the second waits on the row, the first
    // commits its deletion; the second's lock is a conflict it may retry (and then find no row).
    std::unique_ptr<db::Connection> second;
    auto error = commitUnderAWaitingWriter("delete from DBT_ROW where ID = 1",
                                           "update DBT_ROW set QTY = QTY where ID = 1", second);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->isUpdateConflict()) << error->what() << " " << error->gdsCode;
    // The helper has already rolled back the failed transaction, so this runs as a statement of
    // its own. No row with ID 1 is left, and the answer is 0 rows and not an error.
    EXPECT_EQ(0, second->execute("update DBT_ROW set QTY = QTY where ID = 1")) << "tried again, it finds no row";
}

TEST_P(DbTransactions, ConnectionOpensOnFirstUseAndClosesWithItsTransactionRolledBack) {
    db::Connection c("SQLConnection2", config());
    // Creating the object does not connect; starting a transaction is the first use that does.
    EXPECT_FALSE(c.connected());
    c.startTransaction();
    EXPECT_TRUE(c.connected());
    c.execute("insert into DBT_ROW values (2, 20)");
    c.close();
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(c.inTransaction());
    // The count connects again by itself and finds just the starting row, so closing discarded the
    // insert.
    EXPECT_EQ(1, count(c));
}

TEST_P(DbTransactions, DroppedConnectionReportsOnceThenConnectsAnew) {
    auto c = connect();
    auto killer = connect();
    int64_t dropped = 0;
    // Notes the current attachment's id and has the other connection delete that attachment on the
    // server. `c` gets no notice and finds out at its next call.
    auto drop = [&] {
        dropped = c->query("select CURRENT_CONNECTION as ID from RDB$DATABASE")->integer("ID");
        killer->execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID", {{"ID", dropped}});
    };
    auto attachment = [&] { return c->query("select CURRENT_CONNECTION as ID from RDB$DATABASE")->integer("ID"); };
    // Where nothing had reached the server, the work runs on a new attachment without a word: a
    // lookup, a statement outside a transaction, the start of a transaction.
    drop();
    EXPECT_EQ(1, count(*c));
    // The count above went through, and a different attachment id shows that it did so by
    // connecting again.
    EXPECT_NE(dropped, attachment());
    drop();
    EXPECT_EQ(1, c->execute("update DBT_ROW set QTY = 10 where ID = 1"));
    drop();
    c->startTransaction();
    c->rollback();

    // Here work has already been done in the transaction. Connecting silently would lose row 2 and
    // store row 3 alone, so the next statement has to report the loss.
    c->startTransaction();
    c->execute("insert into DBT_ROW values (2, 20)");
    drop();
    EXPECT_THROW(c->execute("insert into DBT_ROW values (3, 30)"), db::DatabaseError);
    EXPECT_FALSE(c->inTransaction()) << "the transaction went with the connection";
    EXPECT_EQ(1, count(*c)) << "nothing of it was committed";
}

// Every way a statement outside an explicit transaction can fail ends the transaction it started:
// the attachment holds the same transactions after as before (the shared read transaction only).
TEST_P(DbTransactions, FailingStatementLeavesNoTransactionOpen) {
    auto c = connect();
    auto transactions = [&] {
        return c->query("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = CURRENT_CONNECTION")
            ->value(0)
            .toInteger();
    };
    // The baseline includes the transaction in which the counting query itself runs, so the later
    // checks compare with it and not with a fixed number.
    const int64_t before = transactions();
    // 40000 bytes are more than a parameter can carry, so the two cases that use it fail while
    // binding, before the statement runs.
    const std::string tooLong(40000, 'x');
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The cases fail at different stages: binding, preparing, executing, and converting a value on
    // the server. Each stage must end the transaction that the statement started.
    const Case cases[] = {
        {"binding a text too long for a parameter",
         [&] { c->execute("update DBT_ROW set QTY = 1 where ID = :ID", {{"ID", tooLong}}); }},
        {"binding a returning statement",
         [&] { c->executeReturning("update DBT_ROW set QTY = 1 where ID = :ID returning QTY", {{"ID", tooLong}}); }},
        {"preparing a statement on no table", [&] { c->execute("update DBT_NONE set QTY = 1"); }},
        {"executing into a taken key", [&] { c->execute("insert into DBT_ROW values (1, 1)"); }},
        {"converting a text to a number", [&] { c->execute("update DBT_ROW set QTY = 'many' where ID = 1"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Three rounds make a leak plain, as one transaction left open per failure would raise the
        // count by three.
        for (int i = 0; i < 3; ++i) EXPECT_THROW(k.run(), db::DatabaseError) << k.name;
        EXPECT_EQ(before, transactions()) << k.name;
    }
    c->execute("update DBT_ROW set QTY = 12 where ID = 1");
    EXPECT_EQ(before, transactions()) << "a statement that succeeds ends its transaction too";
    EXPECT_EQ(12, qty(*connect(), 1));
}

TEST_P(DbTransactions, TransactionMisuseIsAnError) {
    auto c = connect();
    EXPECT_THROW(c->commit(), db::DatabaseError);
    EXPECT_THROW(c->rollback(), db::DatabaseError);
    c->startTransaction();
    EXPECT_THROW(c->startTransaction(), db::DatabaseError);
    // This succeeds only if a transaction is open, so it also shows that the refused second start
    // left the first one alone.
    c->rollback();
}

TEST_P(DbTransactions, RetriesOnAHeldRowWaitOneLockTimeoutInAll) {
    auto holder = connect();
    auto c = connect(2);
    holder->execute("create table DBT_HELD (ID integer not null primary key, N integer)");
    holder->execute("insert into DBT_HELD values (1, 0)");
    // Keeps row 1 locked through both failing parts of the test, until the rollback near the end.
    holder->startTransaction();
    holder->execute("update DBT_HELD set N = 1 where ID = 1");

    // Without waiting: the held row fails the statement at once.
    auto started = std::chrono::steady_clock::now();
    {
        // The block ends this transaction before the next part starts one on the same connection,
        // where a second start would be an error.
        db::WriteTransaction tx(*c, true);
        EXPECT_THROW(c->execute("update DBT_HELD set N = 2 where ID = 1"), db::DatabaseError);
    }
    // Well under the connection's timeout of 2 s, so the statement cannot have waited for the lock
    // and then given up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));

    // Tried again and again, the step gives up within the connection's lock timeout (2 s).
    int attempts = 0;
    started = std::chrono::steady_clock::now();
    // The step is run again after a conflict, so it opens its own WriteTransaction each time. When
    // an attempt fails, tx goes out of scope without a commit and leaves the connection free for
    // the next one. Once the time is used up, the last error reaches the caller.
    EXPECT_THROW(db::retryOnConflict(*c,
                                     [&] {
                                         ++attempts;
                                         db::WriteTransaction tx(*c);
                                         c->execute("update DBT_HELD set N = 2 where ID = 1");
                                         tx.commit();
                                         return 0;
                                     }),
                 db::DatabaseError);
    const auto waited = std::chrono::steady_clock::now() - started;
    // The engine counts the timeout in whole seconds, so one wait may run close to 3 s on a busy
    // machine; a second wait of its own would take 4 s or more.
    EXPECT_LT(waited, std::chrono::milliseconds(3900)) << attempts << " attempts";
    // The final failure has also closed its transaction, so the caller has nothing to roll back.
    EXPECT_FALSE(c->inTransaction());

    // Once the holder lets go, the same step goes through (each call has a budget of its own).
    holder->rollback();
    // The result of the step is passed through: the 1 is the number of rows updated, returned
    // after the commit has succeeded.
    EXPECT_EQ(db::retryOnConflict(*c,
                                  [&] {
                                      db::WriteTransaction tx(*c);
                                      const auto n = c->execute("update DBT_HELD set N = 2 where ID = 1");
                                      tx.commit();
                                      return n;
                                  }),
              1);
}

}  // namespace
