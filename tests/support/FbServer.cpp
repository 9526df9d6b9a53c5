/*
 * Runs a private Firebird server on the loopback interface for tests that need a real
 * client/server connection. Construction prepares a directory with its own configuration and
 * security database, then launch() starts the server and polls its port until a connection
 * succeeds. The directory, port and generated passwords stay the same for the object's life, so
 * connection settings handed out earlier still fit after kill() and restart(). The server is not a
 * child process, so its state is followed through its pid instead of waitpid.
 */
#include "support/FbServer.h"

#include "entry/WorkFolder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/TestDb.h"

extern char** environ;

namespace morvel::test {

namespace fs = std::filesystem;

namespace {

// Binding to port 0 lets the kernel choose an unused port, which getsockname reads back. The
// socket is closed before returning because the server must bind that number itself.
int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(s);
        throw std::runtime_error("Cannot find a free port: " + std::string(std::strerror(errno)));
    }
    ::close(s);
    return ntohs(a.sin_port);
}

bool listening(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Alive and not yet a zombie; the server is no child of ours, so its exit is seen here, not by waitpid.
bool running(pid_t pid) {
    // Signal 0 delivers nothing and only tests whether the pid exists; a zombie still passes,
    // hence the look at its state below.
    if (::kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The program name in parentheses may itself hold spaces or brackets, so the last ')' is the
    // anchor. In "123 (firebird) S 1" it is at index 13 and the state letter at 15. A missing or
    // short line counts as running.
    auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

std::string randomPassword() {
    // No quote character occurs here, so a password can stand inside an SQL literal as it is. The
    // modulus below leaves out the array's terminating null.
    static const char chars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::string p;
    for (int i = 0; i < 16; ++i) p += chars[rd() % (sizeof chars - 1)];
    return p;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts a program by absolute path with the environment plus FIREBIRD/FIREBIRD_LOCK of `root`,
// its output going to `log`.
// With `detached`, the program is started from a short-lived intermediate process, so it is not a
// child of the test process: tests that check they leave no children behind are not disturbed.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& root, const fs::path& log,
            const fs::path& input = {}, bool detached = false) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v(*e);
        // Inherited values would compete with the ones appended below, and ISC_USER or
        // ISC_PASSWORD would supply default credentials to the started program.
        if (v.rfind("FIREBIRD=", 0) == 0 || v.rfind("FIREBIRD_LOCK=", 0) == 0 || v.rfind("ISC_", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("FIREBIRD=" + root.string());
    env.push_back("FIREBIRD_LOCK=" + (root / "lock").string());
    // These arrays point into the strings of env and argCopy, so both must be complete first: a
    // later push_back could move the strings and leave dangling pointers.
    std::vector<char*> envp, args;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in order, so stderr is duplicated only after stdout points at the log.
    // Append mode keeps the earlier output when a restarted server uses the same log.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    int rc = 0;
    if (!detached) {
        rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    } else {
        // The pipe brings back the spawn result and the server's pid, which only the intermediate
        // process knows.
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        // The forked copy leaves through _exit, so the test process's static destructors and
        // buffered output do not run a second time.
        pid_t middle = ::fork();
        if (middle == 0) {
            ::close(fds[0]);
            pid_t p = -1;
            int r = posix_spawn(&p, args[0], &fa, nullptr, args.data(), envp.data());
            int msg[2] = {r, p};
            (void)!::write(fds[1], msg, sizeof msg);
            ::_exit(0);
        }
        ::close(fds[1]);
        int msg[2] = {errno, -1};
        // A failed fork or incomplete read must not pass for success: a nonzero error number is
        // kept, and 0 becomes EIO.
        if (middle < 0 || ::read(fds[0], msg, sizeof msg) != sizeof msg) msg[0] = msg[0] ? msg[0] : EIO;
        ::close(fds[0]);
        // Reaps the intermediate process, the only child this branch created.
        if (middle > 0) ::waitpid(middle, nullptr, 0);
        rc = msg[0];
        pid = msg[1];
    }
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("Cannot start " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

}  // namespace

FbServer::FbServer()
    : dir_(makeTestDir("fbserver")), port_(freePort()), password_(randomPassword()),
      workstationPassword_(randomPassword()) {
    db::writeFirebirdRoot(dir_);
    const fs::path root = fs::path(dir_) / "firebird";
    const fs::path security = fs::path(dir_) / "security.fdb";
    const fs::path log = fs::path(dir_) / "server.log";
    {
        std::ofstream conf(root / "firebird.conf", std::ios::trunc);
        conf << "ServerMode = Super\n"
             << "RemoteBindAddress = 127.0.0.1\n"
             << "RemoteServicePort = " << port_ << "\n"
             << "SecurityDatabase = " << security.string() << "\n"
             << "AuthServer = Srp\n"
             << "UserManager = Srp\n";
        // Opening with trunc is enough to leave an empty file.
        std::ofstream(root / "databases.conf", std::ios::trunc);
    }
    {
        std::ofstream sql(fs::path(dir_) / "security.sql");
        // The path names no host, so isql uses the embedded engine and needs no password. The
        // configuration above names this same file as the security database, so the new user is
        // stored in it.
        sql << "create database '" << security.string() << "' user 'SYSDBA';\n"
            << "create user SYSDBA password '" << password_ << "';\n"
            << "commit;\n";
    }
    // Not detached, because waitpid below needs the exit status; the server may start only once
    // this database exists.
    pid_t isql = spawn({"/usr/bin/isql-fb", "-q", "-i", (fs::path(dir_) / "security.sql").string()}, root,
                       fs::path(dir_) / "isql.log");
    int status = 0;
    waitpid(isql, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("Cannot create the test server's security database: " +
                                 readAll(fs::path(dir_) / "isql.log"));

    launch();
}

void FbServer::launch() {
    const fs::path root = fs::path(dir_) / "firebird";
    const fs::path log = fs::path(dir_) / "server.log";
    pid_ = spawn({"/usr/sbin/firebird"}, root, log, {}, true);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listening(port_)) {
        // Checked on each round so that a failed start is reported at once with its log, not after
        // the 20 seconds.
        if (!running(pid_)) {
            // Keeps kill() and the destructor from signalling a pid the system may have given to
            // another process.
            pid_ = -1;
            throw std::runtime_error("The test server stopped at start: " + readAll(log));
        }
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("The test server does not listen");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FbServer::~FbServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Allows about 5 seconds (500 waits of 10 ms) for an orderly shutdown before SIGKILL.
        for (int i = 0; i < 500 && running(pid_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (running(pid_)) ::kill(pid_, SIGKILL);
    }
    if (keepTestDirs()) return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Ends the server without any shutdown work, as a crash would, and waits up to about 10 seconds
// for it to go. Without a running server it does nothing.
void FbServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    for (int i = 0; i < 1000 && running(pid_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pid_ = -1;
}

void FbServer::restart() {
    kill();
    // The port is free again once the killed server's socket is gone.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // While the old socket still accepts connections, launch() would mistake it for the new
    // server.
    while (listening(port_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    launch();
}

// Started on first use and stopped at process exit; a kill() through this reference affects every
// user of it.
FbServer& FbServer::shared() {
    static FbServer server;
    return server;
}

std::string FbServer::address(const std::string& dbPath) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + dbPath;
}

db::ConnectionConfig FbServer::config(const std::string& dbPath) const {
    db::ConnectionConfig c;
    c.database = address(dbPath);
    c.user = user_;
    c.password = password_;
    c.lockTimeoutSeconds = 3;
    return c;
}

// Connects with the settings of config() and creates the user before granting to it. Grants belong
// to one database, so each database opened with workstationConfig() needs its own.
void FbServer::grantWorkstation(const std::string& dbPath) const {
    db::Connection c("grant", config(dbPath));
    c.open();
    c.execute(workstationUserStatement(workstationUser_, workstationPassword_));
    for (const std::string& g : workstationGrants(workstationUser_)) c.execute(g);
    c.close();
}

db::ConnectionConfig FbServer::workstationConfig(const std::string& dbPath) const {
    db::ConnectionConfig c = config(dbPath);
    c.user = workstationUser_;
    c.password = workstationPassword_;
    return c;
}

}  // namespace morvel::test
