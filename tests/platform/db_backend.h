/*
 * Gives a test body its database through whichever backend the test parameter names. Each test
 * owns a TestDb; config() turns that one file into connection settings, connect() opens a
 * connection with them, and rows() reads through a further connection. A suite is written with
 * TEST_P on DbBackendTest and handed to MORVEL_ON_EVERY_BACKEND, which supplies the parameter
 * values.
 */
#pragma once
// The database layer's tests run twice: on the embedded engine and through a private server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "support/FbServer.h"
#include "support/TestDb.h"

namespace morvel::test {

enum class Backend { Embedded, Server };

class DbBackendTest : public ::testing::TestWithParam<Backend> {
protected:
    TestDb t;

    db::ConnectionConfig config(int lockTimeoutSeconds = 3) const {
        db::ConnectionConfig c = GetParam() == Backend::Server ? FbServer::shared().config(t.dbPath()) : t.config();
        c.lockTimeoutSeconds = lockTimeoutSeconds;
        return c;
    }
    // Every call returns a separate, already open connection, so a test can set two sessions
    // against each other and shorten the wait for a lock.
    std::unique_ptr<db::Connection> connect(int lockTimeoutSeconds = 3) const {
        auto c = std::make_unique<db::Connection>("SQLConnection1", config(lockTimeoutSeconds));
        c->open();
        return c;
    }
    /// All rows of a query on a new connection, each row's values in column order.
    std::vector<std::vector<Value>> rows(std::string_view sql, const db::Params& p = {}) const {
        // A separate connection sees only committed work, so a test that reads through here also
        // checks that its changes were committed.
        auto c = connect();
        std::vector<std::vector<Value>> out;
        for (auto q = c->query(sql, p); !q->eof(); q->next()) {
            out.emplace_back();
            for (int i = 0; i < static_cast<int>(q->columns().size()); ++i) out.back().push_back(q->value(i));
        }
        return out;
    }
};

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Embedded ? "Embedded" : "Server";
}

}  // namespace morvel::test

// The empty prefix keeps test names short, as in
// DbParams.RepeatedNameBindsOneValueEverywhere/Server.
#define MORVEL_ON_EVERY_BACKEND(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(, Suite,                                                                     \
                             ::testing::Values(morvel::test::Backend::Embedded, morvel::test::Backend::Server), \
                             morvel::test::backendName)
