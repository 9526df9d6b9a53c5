// Opening the editor: creation and show to the first bill's lines, on a folder with 1,000 bills and
// on one with 1,000,000, against the bare engine attaching and reading the first packet of the bill
// list and the first bill's lines.
#include <chrono>

#include "BenchSupport.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

// Each round builds a complete Session, so nothing held by an earlier one can shorten the next.
// The line count is read before the clock stops, so that reaching the first bill's lines is part
// of the figure.
void openEditor(benchmark::State& state, const std::string& dir) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto s = std::make_unique<Session>(dir);
        const int lines = s->ed().CDS_SaleSub.recordCount();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lines);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Messages are collected after the clock has stopped. Any text at all fails the run, since
        // an opening that had to report something is not the opening being measured.
        const std::string shown = s->takeShown();
        if (!shown.empty()) state.SkipWithError(("the editor showed: " + shown).c_str());
        // Tearing the session down here keeps closing out of the time and has it gone before the
        // next round opens the same folder.
        s.reset();
    }
}

void openBare(benchmark::State& state, const std::string& dir) {
    const std::string database = databaseOf(dir);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto b = std::make_unique<Bare>(database);
        auto& list = b->prepare("select * from SAL_MASTER order by MASTERBILLID");
        // The list stops at 500 rows, the first packet, so the cost should not follow the size of
        // the table; the one bill's lines below are read without a limit.
        const int bills = list.fetchAll(500);
        auto& lines = b->prepare("select * from SAL_SUB where MASTERBILLID = ? order by KEYINTIME");
        lines.set(0, bench::billId(0));
        const int n = lines.fetchAll();
        b->commit();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bills + n);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        b.reset();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string small = smallFolder(), big = bigFolder();
    for (const auto& [name, dir] : {std::pair{"small", small}, std::pair{"big", big}}) {
        // The benchmarks run later, inside runWithGoals, when this loop's pairs are gone, so each
        // lambda keeps its own copy of the folder.
        const std::string d = dir;
        benchmark::RegisterBenchmark((std::string("BM_Open/editor/") + name).c_str(),
                                     [d](benchmark::State& s) { openEditor(s, d); })
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark((std::string("BM_Open/bare/") + name).c_str(),
                                     [d](benchmark::State& s) { openBare(s, d); })
            ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    return runWithGoals(argc, argv, {
        {"open 1,000,000 bills vs 1,000 bills", "BM_Open/editor/big", "BM_Open/editor/small", 1.2, "x", ""},
        {"open 1,000,000 bills under 300 ms", "BM_Open/editor/big", "", 300, "ms", ""},
        {"open 1,000 bills, editor vs bare engine", "BM_Open/editor/small", "BM_Open/bare/small", 0, "x", ""},
        {"open 1,000,000 bills, editor vs bare engine", "BM_Open/editor/big", "BM_Open/bare/big", 0, "x", ""},
    });
}
