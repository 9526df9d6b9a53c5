// morvel init DIR [--demo] [--server HOST/PORT:PATH]
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "demo/DemoData.h"
#include "entry/WorkFolder.h"

namespace {

// Gathers the arguments into an InitOptions and passes it with the folder to initWorkFolder, which
// does the actual creation. Bad usage returns 2 before that call, and an exception from it returns
// 1. For a server database, success is followed by the SQL for the workstations' user, which is
// only printed here, not run.
void printInitHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: morvel init DIR [--demo] [--server HOST/PORT:PATH] [--setting KEY=VALUE]...\n\n"
                 "Creates the working folder DIR (it must be missing or empty) as a host program's folder:\n"
                 "Quorvan.ini, Quorvan.dat, Power.dat, Bill.ini, the named connection Tarvik and the\n"
                 "database with its tables.\n\n"
                 "  --demo                 fill the database with demo products, customers and bills\n"
                 "  --server HOST/PORT:PATH  create the database on a Firebird server instead of the\n"
                 "                         embedded file DIR/morvel.fdb; the user and password come from\n"
                 "                         ISC_USER and ISC_PASSWORD and are not written to the folder\n"
                 "  --setting KEY=VALUE    a Quorvan.dat value in place of its default (PROD_CODE=1)\n");
}

}  // namespace

int cmdInit(int argc, char** argv) {
    std::string dir;
    morvel::InitOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printInitHelp(stdout);
            return 0;
        }
        if (arg == "--demo") {
            // The flag and the loader are set together; without --demo both keep the defaults of
            // InitOptions.
            options.demo = true;
            options.demoLoader = &morvel::loadDemoData;
        } else if (arg == "--server") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "morvel init: --server needs HOST/PORT:PATH\n");
                return 2;
            }
            options.server = argv[++i];
        } else if (arg == "--setting") {
            // One Quorvan.dat value, KEY=VALUE (scenarios that need another code scheme, for one).
            std::string kv = i + 1 < argc ? argv[++i] : "";
            // A --setting with nothing after it leaves kv empty, so find returns npos and the same
            // message covers it. Only the first '=' splits: PROD_CODE=1 stores "1" under
            // PROD_CODE, A=B=C stores "B=C" under A, and KEY= stores an empty value, while =1 is
            // refused for its empty key.
            auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "morvel init: --setting needs KEY=VALUE\n");
                return 2;
            }
            // Giving the same key again replaces the earlier value.
            options.settings[kv.substr(0, eq)] = kv.substr(eq + 1);
        } else if (!arg.empty() && arg[0] == '-') {
            // argv[i] is printed rather than arg because %s needs a terminated string, which a
            // string_view does not promise.
            std::fprintf(stderr, "morvel init: unknown option '%s'\n", argv[i]);
            printInitHelp(stderr);
            return 2;
        } else if (dir.empty()) {
            dir = arg;
        } else {
            std::fprintf(stderr, "morvel init: only one folder may be given\n");
            return 2;
        }
    }
    // An empty argument passes the option test without arg[0] being read and leaves dir empty, so
    // it ends here like a missing folder.
    if (dir.empty()) {
        printInitHelp(stderr);
        return 2;
    }
    try {
        morvel::initWorkFolder(dir, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvel init: %s\n", e.what());
        return 1;
    }
    std::printf("morvel init: working folder %s is ready%s\n", dir.c_str(), options.demo ? " with demo data" : "");
    if (!options.server.empty()) {
        // The workstations do not connect as the administrator: these statements (run by
        // `morvel grant`) give them a user of their own with only what the editor needs.
        std::printf("\n-- The workstations' user; `morvel grant %s` runs these as the server's administrator:\n",
                    dir.c_str());
        // The statements name the default user, so a `morvel grant` run with --user would use
        // another name than the one printed. Each gets its own semicolon, and the heading starts
        // with "--", which keeps the whole block readable as SQL.
        std::printf("%s;\n", morvel::workstationUserText(morvel::kWorkstationUser).c_str());
        for (const std::string& g : morvel::workstationGrants(morvel::kWorkstationUser)) std::printf("%s;\n", g.c_str());
    }
    return 0;
}
