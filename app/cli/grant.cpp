// morvel grant DIR [--user NAME]: the workstations' own user on the folder's server.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "entry/WorkFolder.h"

namespace {

// Turns the arguments into a folder, a user name and a password, then hands all three to
// grantWorkstationUser, whose exceptions become a message and exit status 1. Usage mistakes and a
// missing password return 2 before that call is made. askPassword is the fallback, reached only
// when the environment variable is unset or empty.
void printGrantHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: morvel grant DIR [--user NAME]\n\n"
                 "Creates the Firebird user the workstations of the server folder DIR connect as (or sets\n"
                 "its password anew) and grants it what the editor needs and nothing more. Run it as the\n"
                 "server's administrator: ISC_USER=SYSDBA and ISC_PASSWORD. The workstations' password\n"
                 "is taken from MORVEL_WORKSTATION_PASSWORD, else asked for on the terminal; it is never\n"
                 "written anywhere nor shown.\n\n"
                 "  --user NAME   the user's name (default %s)\n",
                 morvel::kWorkstationUser);
}

/// The password typed on the terminal without echo, twice; empty when there is no terminal.
std::string askPassword() {
    // With piped or redirected input nothing is read, so an unattended run has to supply the
    // password through the environment.
    if (!::isatty(STDIN_FILENO)) return {};
    termios old {};
    ::tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo is off only around getline, and the saved settings go back before the lambda returns,
    // so the shell gets its terminal back as it was. The newline is printed by hand because the
    // user's Enter is not echoed either.
    auto read = [&](const char* prompt) {
        std::fprintf(stderr, "%s", prompt);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::string line;
        std::getline(std::cin, line);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
        return line;
    };
    const std::string first = read("password of the workstations' user: ");
    // A mismatch returns the same empty string as a missing terminal, so cmdGrant stops with
    // status 2 in both cases. Pressing Enter twice matches but is also empty, and is refused there
    // too.
    if (read("again: ") != first) {
        std::fprintf(stderr, "morvel grant: the two passwords differ\n");
        return {};
    }
    return first;
}

}  // namespace

int cmdGrant(int argc, char** argv) {
    std::string dir, user = morvel::kWorkstationUser;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printGrantHelp(stdout);
            return 0;
        }
        // The value is consumed by the ++i, so the loop does not see it again as a folder.
        if (arg == "--user" && i + 1 < argc) {
            user = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "morvel grant: unknown option '%s'\n", argv[i]);
            printGrantHelp(stderr);
            return 2;
        } else if (dir.empty()) {
            dir = arg;
        } else {
            std::fprintf(stderr, "morvel grant: only one folder may be given\n");
            return 2;
        }
    }
    if (dir.empty()) {
        printGrantHelp(stderr);
        return 2;
    }
    const char* given = std::getenv("MORVEL_WORKSTATION_PASSWORD");
    const std::string password = given && *given ? std::string(given) : askPassword();
    if (password.empty()) {
        std::fprintf(stderr, "morvel grant: no password: set MORVEL_WORKSTATION_PASSWORD or run it on a terminal\n");
        return 2;
    }
    try {
        morvel::grantWorkstationUser(dir, user, password);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvel grant: %s\n", e.what());
        return 1;
    }
    std::printf("morvel grant: workstations of %s connect as %s (ISC_USER=%s, ISC_PASSWORD as given)\n", dir.c_str(),
                user.c_str(), user.c_str());
    return 0;
}
