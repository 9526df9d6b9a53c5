// morvel bench-data DIR [--scale F] [--products N] [--sale-barcodes N] [--customers N] [--history N]
//                       [--bills N] [--lines N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "demo/BenchData.h"

namespace {

// Turns the command line of bench-data into a folder and a set of row counts, then has the
// generator fill that folder. Parsing only collects: explicit counts are held back until the loop
// ends, because scaling must come first and options may stand in either order. Each generator step
// reports through a callback that prints one progress line. Bad usage ends with status 2, an
// exception from the generator with 1, and success or help with 0.
void printBenchDataHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: morvel bench-data DIR [--scale F] [--products N] [--sale-barcodes N] [--customers N]\n"
                 "                             [--history N] [--bills N] [--lines N]\n\n"
                 "Creates the working folder DIR (missing or empty) with the demo data and data at the size of\n"
                 "a large shop, for the benchmarks. Defaults: 200000 products (inner and outer packs with\n"
                 "barcodes, stock in three warehouses), 400000 sale barcodes, 20000 customers, 2000000 price\n"
                 "history rows, 1000000 saved bills with 3000000 lines, quotations and promotions for a tenth\n"
                 "of the products each.\n\n"
                 "  --scale F   multiply every default count by F (e.g. 0.01 for a quick folder)\n"
                 "  --products N, --sale-barcodes N, --customers N, --history N, --bills N, --lines N\n"
                 "              set one count (after --scale)\n");
}

// Accepts a whole decimal text of zero or more: "0" and "250" pass, while "", "12x" and "-1" fail.
// On failure out keeps its old value.
bool parseCount(const char* text, int64_t& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) return false;
    out = v;
    return true;
}

}  // namespace

int cmdBenchData(int argc, char** argv) {
    std::string dir;
    morvel::BenchDataSizes sizes;
    struct Count { std::string_view option; int64_t* target; };
    // Each option points at its field in sizes, so sizes must outlive both this table and the
    // values held in given.
    const Count counts[] = {{"--products", &sizes.products}, {"--sale-barcodes", &sizes.saleBarcodes},
                            {"--customers", &sizes.customers}, {"--history", &sizes.history},
                            {"--bills", &sizes.bills},         {"--lines", &sizes.lines}};
    double scale = 1;
    struct Given { int64_t* target; int64_t value; };
    Given given[6];
    int givenCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printBenchDataHelp(stdout);
            return 0;
        }
        if (arg == "--scale") {
            char* end = nullptr;
            // The bounds test comes first so that a trailing --scale never reads past the
            // arguments. The comma expression then stores the number and checks that it used the
            // whole text: "0.01" passes, "2x" stops at the x and fails.
            if (i + 1 >= argc || (scale = std::strtod(argv[i + 1], &end), end == argv[i + 1] || *end) || scale <= 0) {
                std::fprintf(stderr, "morvel bench-data: --scale needs a positive number\n");
                return 2;
            }
            ++i;
            continue;
        }
        const Count* count = nullptr;
        for (const Count& c : counts)
            if (arg == c.option) count = &c;
        if (count) {
            int64_t v = 0;
            if (i + 1 >= argc || !parseCount(argv[i + 1], v)) {
                std::fprintf(stderr, "morvel bench-data: %s needs a whole number\n", argv[i]);
                return 2;
            }
            if (givenCount < 6) given[givenCount++] = {count->target, v};
            // Steps over the value, which would otherwise be taken as the folder on the next turn.
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "morvel bench-data: unknown option '%s'\n", argv[i]);
            printBenchDataHelp(stderr);
            return 2;
        } else if (dir.empty()) {
            dir = arg;
        } else {
            std::fprintf(stderr, "morvel bench-data: only one folder may be given\n");
            return 2;
        }
    }
    // An empty folder argument leaves dir empty too, so it ends here like a missing one.
    if (dir.empty()) {
        printBenchDataHelp(stderr);
        return 2;
    }
    if (scale != 1) sizes.scale(scale);
    // Runs after scaling so that explicit counts stay exact: with "--bills 500 --scale 0.01" the
    // 200000 default products become 2000, but bills stay 500.
    for (int i = 0; i < givenCount; ++i) *given[i].target = given[i].value;

    const auto start = std::chrono::steady_clock::now();
    try {
        morvel::generateBenchData(dir, sizes, [](const morvel::BenchDataStep& s) {
            std::printf("%-34s %10lld rows %8.1f s\n", s.name.c_str(), static_cast<long long>(s.rows), s.seconds);
            // Flushed per step so that progress shows at once even when stdout is a pipe or a
            // file.
            std::fflush(stdout);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "morvel bench-data: %s\n", e.what());
        return 1;
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("morvel bench-data: working folder %s is ready in %.1f s\n", dir.c_str(), total);
    return 0;
}
