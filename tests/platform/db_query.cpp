#include <gtest/gtest.h>

#include "support/TestDb.h"

using namespace morvel;

TEST(DbSmoke, RoundTrip) {
    test::TestDb t;
    t.exec("create table T (ID integer not null primary key, NAME varchar(20), AMT numeric(15,2), C char(5))");
    EXPECT_EQ(1, t.exec("insert into T values (:ID, :NAME, :AMT, :C)", {{"ID", 1}, {"NAME", "中文"}, {"AMT", 3.25}, {"C", "ab"}}));
    auto rows = t.rows("select * from T");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(Value(int64_t(1)), rows[0][0]);
    EXPECT_EQ(Value("中文"), rows[0][1]);
    EXPECT_EQ(Value(3.25), rows[0][2]);
    EXPECT_EQ(Value("ab"), rows[0][3]);
}

#include "support/FbServer.h"
TEST(DbSmoke, Server) {
    test::TestDb t;
    auto& s = test::FbServer::shared();
    db::Connection c("x", s.config(t.dbPath()));
    c.execute("create table T (ID integer)");
    EXPECT_EQ(1, c.execute("insert into T values (:ID)", {{"ID", 5}}));
    EXPECT_EQ(5, c.query("select ID from T")->integer("id"));
}
