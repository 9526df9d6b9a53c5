#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/Database.h"

#include "platform/text.h"
#include "platform/Value.h"
#include "platform/db/SqlText.h"

namespace morvel::db {

namespace {

// Firebird keeps a lock timeout in a 16-bit count of seconds.
constexpr int64_t kMaxLockTimeoutSeconds = 32767;

std::string envOr(const char* name, const std::string& fallback) {
    // A variable that is set but empty counts as unset, so it cannot blank out the file's value.
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

}  // namespace

bool ConnectionConfig::isRemote() const {
    // "host:/path", "host/port:/path", "inet://host/path"; a plain path is the embedded engine's.
    if (database.empty() || database.front() == '/') return false;
    return database.find(':') != std::string::npos;
}

ConnectionConfig readNamedConnection(const std::string& hostDir) {
    const std::string file = hostDir + "/Tarvik";
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw DatabaseError("Connection file " + file + " is a folder, not a file");
    std::ifstream in(file);
    if (!in) throw DatabaseError("Connection file " + file + " cannot be read");

    ConnectionConfig c;
    std::string filePassword;
    std::string section;
    bool sawSection = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trimmed(line.substr(1, line.size() - 2));
            sawSection = true;
            continue;
        }
        if (sawSection && !equalsIgnoreCase(section, "Tarvik")) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, eq));
        std::string value = trimmed(line.substr(eq + 1));
        if (equalsIgnoreCase(key, "Database")) c.database = value;
        else if (equalsIgnoreCase(key, "User_Name")) c.user = value;
        else if (equalsIgnoreCase(key, "Password")) filePassword = value;
        else if (equalsIgnoreCase(key, "RoleName")) c.role = value;
        else if (equalsIgnoreCase(key, "LockTimeout")) {
            // Seconds a statement waits on a row another workstation holds; 0 waits without limit.
            // Anything but a whole number of seconds would be a wait nobody asked for.
            int64_t seconds = 0;
            if (!parseInteger(value, seconds) || seconds < 0 || seconds > kMaxLockTimeoutSeconds)
                throw DatabaseError("Connection file " + file + ": LockTimeout '" + value +
                                    "' is not a whole number of seconds from 0 to " +
                                    std::to_string(kMaxLockTimeoutSeconds));
            c.lockTimeoutSeconds = static_cast<int>(seconds);
        }
    }
    if (c.database.empty()) throw DatabaseError("Connection file " + file + " names no Database");
    // An embedded database named without a folder lies in the working folder, wherever that folder
    // is now: a copied folder opens its own copy, not the database it was copied from.
    if (!c.isRemote() && c.database.front() != '/')
        c.database = (std::filesystem::absolute(hostDir) / c.database).lexically_normal().string();

    c.user = envOr("ISC_USER", c.user);
    if (!c.isRemote()) return c;  // the embedded engine needs no password

    if (const char* p = std::getenv("ISC_PASSWORD"); p && *p) {
        c.password = p;
        return c;
    }
    if (filePassword.empty())
        throw DatabaseError("No password for the server connection: set ISC_PASSWORD, or give Password in " + file +
                            " and make that file readable by its owner only");
    struct stat sb {};
    if (::stat(file.c_str(), &sb) != 0 || (sb.st_mode & 077) != 0)
        throw DatabaseError("Connection file " + file +
                            " holds a password but others may read it: make it readable by its owner only "
                            "(chmod 600), or set ISC_PASSWORD");
    c.password = filePassword;
    return c;
}

}  // namespace morvel::db
