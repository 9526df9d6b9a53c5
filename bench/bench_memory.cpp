// Peak resident memory of an editor open on the 1,000,000-bill folder (creation, show, the first
// bill's lines, then a walk through the first packets of the bill list), beside the process's peak
// with the bare engine reading the same first packet. Runs once; the figures are counters in MB.
#include "BenchSupport.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

void memoryBare(benchmark::State& state) {
    const std::string database = databaseOf(bigFolder());
    for (auto _ : state) {
        Bare b(database);
        auto& list = b.prepare("select * from SAL_MASTER order by MASTERBILLID");
        benchmark::DoNotOptimize(list.fetchAll(2000));
        b.commit();
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}

void memoryEditor(benchmark::State& state) {
    const std::string dir = bigFolder();
    for (auto _ : state) {
        Session s(dir);
        // Browsing a few bills forward and back, as an operator does after opening.
        RecordSet& m = s.ed().CDS_SaleMaster;
        for (int i = 0; i < 2000 && !m.eof(); ++i) m.next();
        m.first();
        benchmark::DoNotOptimize(s.ed().CDS_SaleSub.recordCount());
        state.counters["peak_rss_MB"] = peakRssMb();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The bare engine first: the process's peak only grows, so the editor's figure includes it.
    benchmark::RegisterBenchmark("BM_Memory/bare", memoryBare)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Memory/editor", memoryEditor)->Iterations(1)->Unit(benchmark::kMillisecond);
    return runWithGoals(argc, argv, {
        {"peak memory, 1,000,000 bills, under 150 MB", "BM_Memory/editor", "", 150, "MB", "peak_rss_MB"},
        {"peak memory, editor vs bare engine", "BM_Memory/editor", "BM_Memory/bare", 0, "x", "peak_rss_MB"},
    });
}
