// Finding a bill by its number among 1,000,000: the number search reopens the bill list on that one
// bill and its lines follow, against the bare engine reading the bill and its lines by key. Then the
// number search as the operator runs it (the input box answered), and the one that finds nothing and
// reloads every bill: its first packet against the bare engine's first 500 bills in number order.
// The bare sides read as the editor reads: one read-only read-committed transaction kept for the
// run, statements prepared once.
#include <chrono>

#include "BenchSupport.h"
#include "views/billsearch.h"
#include "views/messages.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

Session& session() { return *shared().session; }
int64_t billCount() { return shared().sizes.bills; }

void searchEditor(benchmark::State& state) {
    Editor& e = session().ed();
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
    Bare b(databaseOf(bigFolder()), Bare::Access::Read);
    auto& head = b.prepare("select * from SAL_MASTER where MASTERBILLID = ?");
    auto& lines = b.prepare("select * from SAL_SUB where MASTERBILLID = ? order by KEYINTIME");
    int64_t k = 0;
    for (auto _ : state) {
        const std::string id = bench::billId((k++ * 7919 * 13) % bills);
        const auto start = std::chrono::steady_clock::now();
        const int found = head.set(0, id).fetchAll();
        const int n = lines.set(0, id).fetchAll();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(found + n);
    }
}

/// The number search through the input box; `found` types numbers that exist, otherwise ones that
/// do not, so that every bill is loaded again.
void numberSearch(benchmark::State& state, bool found) {
    Session& s = session();
    Editor& e = s.ed();
    const int64_t bills = billCount();
    int64_t k = 0;
    for (auto _ : state) {
        const std::string id = found ? bench::billId((k++ * 7919 * 17) % bills) : "S" + std::to_string(k++);
        s.prompter.queue(id);
        const auto start = std::chrono::steady_clock::now();
        e.run([&] { views::numberSearch(e, false); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const std::string shown = s.takeShown();
        const bool refused = shown.find(views::msg::kNoSuchBill) != std::string::npos;
        const bool right = found ? !refused && e.CDS_SaleMaster.recordCount() == 1
                                 : refused && e.CDS_SaleMaster.recordCount() > 1;
        if (!right || !e.CDS_SaleSub.active()) {
            state.SkipWithError(("number search for " + id + " went wrong: " + shown).c_str());
            break;
        }
    }
    state.counters["fetched"] = e.CDS_SaleMaster.recordCount();
}
void numberSearchFound(benchmark::State& state) { numberSearch(state, true); }
void numberSearchReload(benchmark::State& state) { numberSearch(state, false); }

/// The bare side of the reload: the first packet of every bill by number, and the first bill's lines.
void reloadBare(benchmark::State& state) {
    Bare b(databaseOf(bigFolder()), Bare::Access::Read);
    auto& head = b.prepare("select * from SAL_MASTER where MASTERBILLID = ?");
    auto& all = b.prepare("select * from SAL_MASTER order by masterbillid");
    auto& lines = b.prepare("select * from SAL_SUB where MASTERBILLID = ? order by KEYINTIME");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int n = head.set(0, std::string("S0")).fetchAll();
        n += all.fetchAll(500);
        n += lines.set(0, bench::billId(0)).fetchAll();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_Search/editor", searchEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_Search/bare", searchBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_NumberSearch/found", numberSearchFound)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_NumberSearch/reload", numberSearchReload)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_NumberSearch/reload_bare", reloadBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    const int rc = runWithGoals(argc, argv, {
        {"search by number among 1,000,000 under 10 ms", "BM_Search/editor", "", 10, "ms", ""},
        {"search by number, editor vs bare engine", "BM_Search/editor", "BM_Search/bare", 0, "x", ""},
        {"number search (input box) under 300 ms", "BM_NumberSearch/found", "", 300, "ms", ""},
        {"failed number search, all bills again, under 300 ms", "BM_NumberSearch/reload", "", 300, "ms", ""},
        {"failed number search, editor vs bare first packet", "BM_NumberSearch/reload", "BM_NumberSearch/reload_bare", 0, "x", ""},
    });
    shared().session.reset();
    return rc;
}
