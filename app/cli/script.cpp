// `morvel script DIR FILE`: the editor driven headless from a script of operator actions.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "assembly/Script.h"

int cmdScript(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << morvel::script::helpText();
            return 0;
        }
    }
    if (args.size() != 2) {
        std::cerr << morvel::script::helpText();
        return 2;
    }
    return morvel::script::runScript(args[0], args[1], std::cout, std::cerr);
}
