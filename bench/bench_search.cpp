// Finding a bill by its number among 1,000,000: the number search reopens the bill list on that one
// bill and its lines follow, against the bare engine reading the bill and its lines by key.
#include <chrono>

#include "BenchSupport.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> s;
    if (!s) s = std::make_unique<Session>(bigFolder());
    return s;
}

int64_t billCount() {
    static int64_t n = countFolder(session()->ed()).bills;
    return n;
}

void searchEditor(benchmark::State& state) {
    Editor& e = session()->ed();
    const int64_t bills = billCount();
    int64_t k = 0;
    for (auto _ : state) {
        const std::string id = bench::billId((k++ * 7919 * 13) % bills);
        const auto start = std::chrono::steady_clock::now();
        e.run([&] {
            e.openQuery(e.CDS_SaleMaster, "select * from SAL_MASTER where MASTERBILLID = :MASTERBILLID",
                        {{"MASTERBILLID", id}});
        });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (e.CDS_SaleMaster.recordCount() != 1 || e.CDS_SaleSub.recordCount() == 0) {
            state.SkipWithError(("bill " + id + " not found with its lines").c_str());
            break;
        }
    }
}

void searchBare(benchmark::State& state) {
    const int64_t bills = billCount();
    Bare b(databaseOf(bigFolder()));
    auto& head = b.prepare("select * from SAL_MASTER where MASTERBILLID = ?");
    auto& lines = b.prepare("select * from SAL_SUB where MASTERBILLID = ? order by KEYINTIME");
    b.commit();
    int64_t k = 0;
    for (auto _ : state) {
        const std::string id = bench::billId((k++ * 7919 * 13) % bills);
        const auto start = std::chrono::steady_clock::now();
        const int found = head.set(0, id).fetchAll();
        const int n = lines.set(0, id).fetchAll();
        b.commit();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(found + n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_Search/editor", searchEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_Search/bare", searchBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    const int rc = runWithGoals(argc, argv, {
        {"search by number among 1,000,000 under 10 ms", "BM_Search/editor", "", 10, "ms", ""},
        {"search by number, editor vs bare engine", "BM_Search/editor", "BM_Search/bare", 0, "x", ""},
    });
    session().reset();
    return rc;
}
