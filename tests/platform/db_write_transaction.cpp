// The write connection's short transaction refuses to start over one that is still open, and leaves
// that one and its work as they were.
#include <gtest/gtest.h>

#include "platform/db/WriteTransaction.h"
#include "support/TestDb.h"

using namespace morvel;

namespace {

TEST(WriteTransaction, RefusesToStartOverAnOpenTransaction) {
    test::TestDb t;
    db::Connection c("SQLConnection2", t.config());
    c.execute("create table WT_ROW (ID integer not null primary key)");
    c.startTransaction();
    c.execute("insert into WT_ROW values (1)");
    EXPECT_THROW(db::WriteTransaction tx(c), db::DatabaseError);
    ASSERT_TRUE(c.inTransaction()) << "the open transaction was not rolled back";
    c.commit();
    db::Connection other("Check", t.config());
    EXPECT_EQ(1, other.query("select count(*) from WT_ROW")->value(0).toInteger()) << "its work stands";

    {
        db::WriteTransaction tx(c);
        c.execute("insert into WT_ROW values (2)");
        EXPECT_THROW(db::WriteTransaction inner(c), db::DatabaseError);
        EXPECT_TRUE(c.inTransaction());
        tx.commit();
    }
    {
        db::WriteTransaction tx(c);
        c.execute("insert into WT_ROW values (3)");
    }  // not committed: rolled back
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(2, other.query("select count(*) from WT_ROW")->value(0).toInteger());
}

}  // namespace
