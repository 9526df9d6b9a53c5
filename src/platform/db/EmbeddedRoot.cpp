/*
 * Builds a private engine root on disk and points the process environment at it. The two functions
 * share only the folder layout under hostDir: setting the variables checks nothing on disk, so the
 * root has to be written separately. Writing again replaces firebird.conf but keeps existing
 * links.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/Database.h"

namespace morvel::db {

namespace fs = std::filesystem;

namespace {
const char* const kSystemRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
}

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
    // Absolute, so a later change of working directory doesn't move the root: "work" under /srv
    // gives /srv/work/firebird.
    const fs::path root = fs::absolute(fs::path(hostDir) / "firebird");
    setenv("FIREBIRD", root.c_str(), 0);
    setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 0);
}

}  // namespace morvel::db
