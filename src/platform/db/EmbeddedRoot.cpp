#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/db/Database.h"

namespace morvel::db {

namespace fs = std::filesystem;

namespace {
const char* const kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
// The engine maps its lock, event and monitor tables from files in the lock folder and grows them
// as it goes. Written through a mapping, a page the disk has no room for kills the process with
// SIGBUS, so those files live in memory, where every process of the machine finds them.
const char* const kMemoryLockBase = "/dev/shm/morvel-lock";

bool isOwnRealFolder(const std::string& path, bool mayBeShared) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid == ::geteuid()) return true;
    // A folder someone else made is taken only when nobody but its owner can swap what lies in it.
    return mayBeShared && st.st_uid == 0 && (st.st_mode & S_ISVTX);
}

/// The lock folder of a working folder in memory: one per folder (by device and inode, so every
/// path to the folder and every process on it meet there), made by the first process that opens it
/// with the folder's own rights for its owner and group. None when memory has no room for a folder
/// of ours or someone else holds the name.
std::optional<std::string> memoryLockFolder(const fs::path& hostDir) {
    struct stat host {};
    if (::stat(hostDir.c_str(), &host) != 0 || !S_ISDIR(host.st_mode)) return std::nullopt;
    if (::mkdir(kMemoryLockBase, 01777) == 0) ::chmod(kMemoryLockBase, 01777);
    if (!isOwnRealFolder(kMemoryLockBase, true)) return std::nullopt;
    const std::string folder = std::string(kMemoryLockBase) + "/" + std::to_string(host.st_dev) + "-" +
                               std::to_string(host.st_ino);
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), (host.st_mode & 0770) | 0700);
        if (::chown(folder.c_str(), static_cast<uid_t>(-1), host.st_gid) != 0) {
            // Another group than our own is not ours to give; the owner still works in it.
        }
    }
    if (!isOwnRealFolder(folder, false)) {
        struct stat st {};
        // A folder of another workstation user of the same working folder, made for its group.
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0 ||
            st.st_gid != host.st_gid)
            return std::nullopt;
    }
    return folder;
}
}  // namespace

void writeFirebirdRoot(const std::string& hostDir) {
    const fs::path root = fs::path(hostDir) / "firebird";
    std::error_code ec;
    fs::create_directories(root / "lock", ec);
    if (ec) throw DatabaseError("Cannot create " + (root / "lock").string() + ": " + ec.message());
    {
        // SuperClassic lets several processes open one database file with the embedded engine.
        std::ofstream conf(root / "firebird.conf", std::ios::trunc);
        conf << "ServerMode = SuperClassic\n";
        if (!conf) throw DatabaseError("Cannot write " + (root / "firebird.conf").string());
    }
    const fs::path sys(kSystemRoot);
    for (const char* name : {"plugins", "plugins.conf", "intl", "firebird.msg"}) {
        fs::path link = root / name;
        if (fs::is_symlink(link) || fs::exists(link)) continue;
        fs::create_symlink(sys / name, link, ec);
        if (ec) throw DatabaseError("Cannot link " + link.string() + ": " + ec.message());
    }
    // The character-set map lives in the system's intl folder; the engine also looks for it at the root.
    fs::path intlConf = root / "fbintl.conf";
    if (!fs::is_symlink(intlConf) && !fs::exists(intlConf)) {
        fs::create_symlink(sys / "intl" / "fbintl.conf", intlConf, ec);
        if (ec) throw DatabaseError("Cannot link " + intlConf.string() + ": " + ec.message());
    }
}

void prepareEmbedded(const std::string& hostDir) {
    const fs::path root = fs::absolute(fs::path(hostDir) / "firebird");
    setenv("FIREBIRD", root.c_str(), 0);
    if (std::getenv("FIREBIRD_LOCK")) return;
    const std::optional<std::string> memory = memoryLockFolder(fs::absolute(hostDir));
    setenv("FIREBIRD_LOCK", memory ? memory->c_str() : (root / "lock").c_str(), 0);
}

}  // namespace morvel::db
