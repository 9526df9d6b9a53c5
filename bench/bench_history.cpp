// The recent sales panel on Up and Down in the line grid, among 3,000,000 saved lines and 2,000,000
// price history rows: each key moves to the other line of a saved bill and the panel is read anew for
// that line's product and the bill's customer. Measured twice: the panel's refresh alone, and the
// whole key with everything else that follows the current line. Against the bare engine running the
// same query, prepared once, in one read transaction.
#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchSupport.h"
#include "views/history.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

constexpr const char* kRecentSales =
    "SELECT FIRST 10 BILL_DATE, MASTERBILLID, FLAG, TEMPPRODID, PROD_NAME, V_QTY, V_UNIT, B_PRICE, AMT "
    "FROM SAL_SUB WHERE CUST_ID = ? AND PROD_ID = ? ORDER BY BILL_DATE DESC, MASTERBILLID DESC";

Session& session() { return *shared().session; }
int64_t billCount() { return shared().sizes.bills; }

/// Bills with at least two lines, spread over the list, and the customer and products of their first
/// two lines (what Up and Down look up).
struct Target {
    std::string bill, customer, first, second;
};
const std::vector<Target>& targets() {
    static std::vector<Target> t;
    if (!t.empty()) return t;
    Editor& e = session().ed();
    for (int64_t k = 0; t.size() < 50 && k < 5000; ++k) {
        const std::string id = bench::billId((k * 7919 * 13) % billCount());
        auto q = e.read().query("select m.CUST_ID, s.PROD_ID from SAL_MASTER m join SAL_SUB s on s.MASTERBILLID = "
                                "m.MASTERBILLID where m.MASTERBILLID = :ID order by s.KEYINTIME",
                                {{"ID", id}});
        std::vector<std::pair<std::string, std::string>> lines;
        for (; !q->eof() && lines.size() < 2; q->next()) lines.emplace_back(q->text(0), q->text(1));
        if (lines.size() == 2) t.push_back({id, lines[0].first, lines[0].second, lines[1].second});
    }
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void upDownEditor(benchmark::State& state) {
    Editor& e = session().ed();
    const auto& bills = targets();
    if (bills.empty()) {
        state.SkipWithError("no bill with two lines");
        return;
    }
    views::recentSales(e).pageShown = true;
    std::vector<double> times;
    size_t b = 0;
    bool down = true;
    for (auto _ : state) {
        if (down) {
            // A new bill every other key, its cursor on line 1 (untimed).
            state.PauseTiming();
            const Target& t = bills[b++ % bills.size()];
            e.run([&] {
                e.openQuery(e.CDS_SaleMaster, "select * from SAL_MASTER where MASTERBILLID = :MASTERBILLID",
                            {{"MASTERBILLID", t.bill}});
                e.CDS_SaleSub.first();
            });
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        e.key(down ? "Down" : "Up");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        times.push_back(s * 1000);
        const Target& t = bills[(b - 1) % bills.size()];
        if (e.CDS_SaleSub.field("PROD_ID").text() != (down ? t.second : t.first) ||
            views::recentSales(e).rows.recordCount() == 0) {
            state.SkipWithError(("the panel did not follow the line of " + t.bill).c_str());
            break;
        }
        down = !down;
    }
    state.counters["median_ms"] = median(times);
}

/// The panel's refresh alone, the line already moved (untimed): what Up and Down add to the move.
void refreshEditor(benchmark::State& state) {
    Editor& e = session().ed();
    const auto& bills = targets();
    if (bills.empty()) {
        state.SkipWithError("no bill with two lines");
        return;
    }
    std::vector<double> times;
    size_t b = 0;
    bool second = false;
    for (auto _ : state) {
        const Target& t = bills[b % bills.size()];
        e.run([&] {
            if (!second)
                e.openQuery(e.CDS_SaleMaster, "select * from SAL_MASTER where MASTERBILLID = :MASTERBILLID",
                            {{"MASTERBILLID", t.bill}});
            e.CDS_SaleSub.setRecNo(second ? 2 : 1);
        });
        const auto start = std::chrono::steady_clock::now();
        e.run([&] { views::refreshRecentSales(e); });
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        times.push_back(s * 1000);
        if (views::recentSales(e).rows.recordCount() == 0) {
            state.SkipWithError(("no recent sales for the line of " + t.bill).c_str());
            break;
        }
        if (second) ++b;
        second = !second;
    }
    state.counters["median_ms"] = median(times);
}

void upDownBare(benchmark::State& state) {
    const auto& bills = targets();
    std::unique_ptr<Bare> bare;
    Bare::Stmt* prepared = nullptr;
    try {
        // The editor's reads share one read-only transaction: so does this side, for the run.
        bare = std::make_unique<Bare>(databaseOf(bigFolder()), Bare::Access::Read);
        prepared = &bare->prepare(kRecentSales);
    } catch (const Firebird::FbException& e) {
        char text[512];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        state.SkipWithError(text);
        return;
    }
    auto& q = *prepared;
    std::vector<double> times;
    size_t b = 0;
    bool down = true;
    for (auto _ : state) {
        const Target& t = bills[b % bills.size()];
        if (!down) ++b;
        const auto start = std::chrono::steady_clock::now();
        const int n = q.set(0, t.customer).set(1, down ? t.second : t.first).fetchAll();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        times.push_back(s * 1000);
        benchmark::DoNotOptimize(n);
        down = !down;
    }
    state.counters["median_ms"] = median(times);
}

}  // namespace

int main(int argc, char** argv) {
    // A fixed count: each step also moves the line (untimed), which waits on the disk.
    benchmark::RegisterBenchmark("BM_HistoryRefresh/editor", refreshEditor)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
    benchmark::RegisterBenchmark("BM_HistoryUpDown/editor", upDownEditor)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
    benchmark::RegisterBenchmark("BM_HistoryUpDown/bare", upDownBare)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    const int rc = runWithGoals(argc, argv, {
        {"recent sales refresh on Up/Down, median under 5 ms", "BM_HistoryRefresh/editor", "", 5, "ms", "median_ms"},
        {"recent sales refresh, editor vs bare engine", "BM_HistoryRefresh/editor", "BM_HistoryUpDown/bare", 0, "x",
         "median_ms"},
        {"whole Up/Down key (line move, refresh, what else follows the line)", "BM_HistoryUpDown/editor",
         "BM_HistoryUpDown/bare", 0, "x", "median_ms"},
    });
    shared().session.reset();
    return rc;
}
