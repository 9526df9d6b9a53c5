// morvel: the command-line companion of the editor.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/commands.h"

namespace {

// A single table drives both the help listing and the dispatch, so a subcommand becomes visible
// and callable by adding one row. main compares its first argument with the names in the table and
// returns the chosen function's result as the exit status.
struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* usage;
    const char* summary;
};

const Command kCommands[] = {
    {"init", cmdInit, "init DIR [--demo] [--server HOST/PORT:PATH]",
     "create a working folder: database, settings, permissions (--demo adds demo data)"},
    {"script", cmdScript, "script DIR FILE", "run the editor on DIR from a script of operator actions"},
    {"grant", cmdGrant, "grant DIR [--user NAME]",
     "create the workstations' own user on a server folder's database, with only the rights it needs"},
    {"bench-data", cmdBenchData, "bench-data ...", "fill a database with data at benchmark scale"},
};

void printHelp(std::FILE* out) {
    std::fprintf(out, "usage: morvel COMMAND [ARGS]\n\ncommands:\n");
    // The usage column is 46 wide and the longest usage, that of init, takes 43; a longer one
    // would push its summary out of line.
    for (const Command& c : kCommands) std::fprintf(out, "  %-46s %s\n", c.usage, c.summary);
    std::fprintf(out, "\n'morvel COMMAND --help' tells more about a command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printHelp(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(stdout);
        return 0;
    }
    // Dropping the program's name makes the subcommand argv[0]: `morvel init work --demo` has argc
    // 4, and cmdInit receives 3.
    for (const Command& c : kCommands)
        if (name == c.name) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "morvel: unknown command '%s'\n\n", argv[1]);
    printHelp(stderr);
    return 2;
}
