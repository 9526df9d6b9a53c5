#pragma once
// A private Firebird server for tests: 127.0.0.1 on a free port, its own root and security database.
#include <sys/types.h>

#include <string>

#include "platform/db/Database.h"

namespace morvel::test {

/// Starts /usr/sbin/firebird on a private root (firebird.conf bound to 127.0.0.1 on a free port, its
/// own security database with the SYSDBA user and a random password, created embedded with isql-fb)
/// and waits until it listens. The destructor stops it by its pid and removes the folder.
class FbServer {
public:
    FbServer();
    ~FbServer();
    FbServer(const FbServer&) = delete;
    FbServer& operator=(const FbServer&) = delete;

    /// One server for the whole test process, started on first use.
    static FbServer& shared();

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::string& dir() const { return dir_; }
    /// The server form of a database path: "127.0.0.1/<port>:<path>".
    std::string address(const std::string& dbPath) const;
    /// Connection settings for a database file through this server.
    db::ConnectionConfig config(const std::string& dbPath) const;
    /// The user workstations connect as (the editor's own rights, not the administrator's) and its
    /// password, random per server; grantWorkstation makes it and grants it its rights on a database.
    const std::string& workstationUser() const { return workstationUser_; }
    const std::string& workstationPassword() const { return workstationPassword_; }
    void grantWorkstation(const std::string& dbPath) const;
    /// Connection settings for a database file as a workstation connects to it.
    db::ConnectionConfig workstationConfig(const std::string& dbPath) const;

    /// Kills the server outright (SIGKILL, as a crash or a power cut would) and waits until it is gone.
    void kill();
    /// Starts it again on the same root, port and security database, and waits until it listens.
    void restart();

private:
    void launch();
    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string user_ = "SYSDBA";
    std::string password_;
    std::string workstationUser_ = "MORVEL_WS";
    std::string workstationPassword_;
};

}  // namespace morvel::test
