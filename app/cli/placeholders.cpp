// Subcommands whose implementation lives elsewhere; each is removed from here when it arrives.
#include <cstdio>

#include "cli/commands.h"

int cmdBenchData(int, char**) {
    std::fprintf(stderr, "morvel bench-data: not available yet\n");
    return 2;
}
