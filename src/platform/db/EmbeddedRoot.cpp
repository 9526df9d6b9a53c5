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

const char* const kMemory = "/dev/shm";

bool isRealFolder(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The lock folder of a working folder in memory: one per folder (by device and inode, so every
/// path to the folder and every process on it meet there), made by the first process that opens it
/// with the folder's own rights for its owner and group. Every process on a folder must meet in the
/// same lock folder, or two lock tables would guard one database: where the machine has a memory
/// file system this is the folder, and one that cannot be used is an error naming it, never a
/// quiet move elsewhere. None for a machine without /dev/shm, or a working folder not there yet.
std::optional<std::string> memoryLockFolder(const fs::path& hostDir) {
    struct stat host {}, st {};
    if (::stat(hostDir.c_str(), &host) != 0 || !S_ISDIR(host.st_mode)) return std::nullopt;
    if (!isRealFolder(kMemory, st) || ::access(kMemory, W_OK | X_OK) != 0) return std::nullopt;
    // Shared like /tmp: anyone may add a folder, only its owner may take it away.
    if (::mkdir(kMemoryLockBase, 01777) == 0) ::chmod(kMemoryLockBase, 01777);
    if (!isRealFolder(kMemoryLockBase, st) || (st.st_mode & 01777) != 01777)
        throw DatabaseError(std::string("Lock folder ") + kMemoryLockBase +
                            " is not a folder every user may add to (mode 1777); remove it or set FIREBIRD_LOCK");
    const std::string folder = std::string(kMemoryLockBase) + "/" + std::to_string(host.st_dev) + "-" +
                               std::to_string(host.st_ino);
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), (host.st_mode & 0770) | 0700);
        if (::chown(folder.c_str(), static_cast<uid_t>(-1), host.st_gid) != 0) {
            // Another group than our own is not ours to give; the owner still works in it.
        }
    }
    if (!isRealFolder(folder, st) || ::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        throw DatabaseError("Lock folder " + folder + " of " + hostDir.string() +
                            " cannot be used by this user; it belongs to the folder's other users "
                            "(give them one group and the folder its rights, or set FIREBIRD_LOCK)");
    return folder;
}
}  // namespace

void writeFirebirdRoot(const std::string& hostDir) {
    const fs::path root = fs::path(hostDir) / "firebird";
    std::error_code ec;
    // Creates the root too, which the files below need; existing folders are no error.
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
        // exists() follows links, so a dangling one reads as absent; without is_symlink, creating
        // it again would fail.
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
