// A code typed into a new line, a quantity entered as a clerk does, until the line is priced, checked
// and posted, through the record set as the grid does it, for both code schemes, the pricing rules 0,
// 1 and 2 and a quotation and a promotion hit. The bare side runs the very statements the editor ran
// for those lines (recorded from its connections, same order, same parameters) through the engine's
// own API: reads in one kept read-only read-committed transaction as the editor's reads share one,
// writes (none on this path) each in a transaction of its own. Both sides' wall and processor time.
// Then the growth of one bill: the 1st, 100th and 1,000th line.
#include <chrono>
#include <ctime>

#include "BenchSupport.h"
#include "bill/Bill.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

// Which code of the product is typed: its number, the barcode of its second pack, or a barcode
// from the sale table. codeOf turns the choice into text, and scanBare adds the lookups that the
// two barcodes need.
enum class Code { ProductId, Pack2Barcode, SaleBarcode };
// Which products a case draws from; products() holds the arithmetic for each choice.
enum class Pick { Plain, History, Quoted, Promoted };

struct Case {
    const char* name;
    int scheme;  // PROD_CODE
    int rule;    // the customer's pricing rule
    Code code;
    Pick pick;
};

// The names become part of the benchmark names. growth takes the first entry as its plain case, so
// that entry must stay a plain product typed by number under scheme 0.
const Case kCases[] = {
    {"s0_rule0", 0, 0, Code::ProductId, Pick::Plain},
    {"s0_rule1", 0, 1, Code::ProductId, Pick::History},
    {"s0_rule2", 0, 2, Code::ProductId, Pick::Plain},
    {"s0_quotation", 0, 0, Code::ProductId, Pick::Quoted},
    {"s0_promotion", 0, 0, Code::ProductId, Pick::Promoted},
    {"s0_pack_barcode", 0, 0, Code::Pack2Barcode, Pick::Plain},
    {"s1_rule0", 1, 0, Code::ProductId, Pick::Plain},
    {"s1_rule1", 1, 1, Code::ProductId, Pick::History},
    {"s1_rule2", 1, 2, Code::ProductId, Pick::Plain},
    {"s1_sale_barcode", 1, 0, Code::SaleBarcode, Pick::Plain},
};

constexpr int kLinesPerBill = 200;  // a bill is begun anew so that growth stays out of these figures

/// Products of a case, spread over the catalogue; each is typed in turn.
std::vector<int64_t> products(const Case& c, const FolderSizes& sz) {
    std::vector<int64_t> out;
    const int64_t customer = c.rule;  // customerWithRule(rule) is the rule-th customer
    // Runs until 256 products are accepted, however many candidates are skipped, so a pick that
    // never yields an acceptable product would not end. Repeats are allowed: the history pick has
    // only 100 values of k to draw on and comes round again.
    for (int64_t k = 0; out.size() < 256; ++k) {
        int64_t p = 0;
        switch (c.pick) {
            case Pick::History: p = bench::historyProduct(customer, k % 100, sz.products); break;
            // Builds a product whose last digit is 7; the promoted pick does the same with 3. With
            // 10,000 products and k = 1, 7919 % 1000 = 919, giving 9197 here and 9193 there. The
            // catalogue must hold at least ten products, or the remainder would divide by zero.
            case Pick::Quoted: p = (k * 7919 % (sz.products / 10)) * 10 + 7; break;
            case Pick::Promoted: p = (k * 7919 % (sz.products / 10)) * 10 + 3; break;
            case Pick::Plain: p = (k * 7919) % sz.products; break;
        }
        // The other picks stay below the product count by their arithmetic, so this matters only
        // for the history pick.
        if (p >= sz.products) continue;
        // A plain case must not meet an offer, or it would measure the quotation or promotion path
        // under the wrong name.
        if (c.pick == Pick::Plain && (bench::isQuoted(p) || bench::isPromoted(p))) continue;
        out.push_back(p);
    }
    return out;
}

std::string codeOf(const Case& c, int64_t p, int64_t productCount) {
    switch (c.code) {
        case Code::Pack2Barcode: return bench::pack2Barcode(p);
        // Sale barcodes are numbered past the products: with 10,000 products, product 5 is typed
        // as sale barcode 10,005.
        case Code::SaleBarcode: return bench::saleBarcode(p + productCount);  // the dozen of p
        default: return bench::productId(p);
    }
}

/// Begins a bill for the customer (cancelling one in progress).
void beginBill(Session& s, const std::string& customer) {
    Editor& e = s.ed();
    // The session is shared, so a bill may still be open from the previous round. Its lines are
    // dropped before the header they belong to.
    if (e.CDS_SaleMaster.isEditing()) {
        e.CDS_SaleSub.cancelUpdates();
        e.CDS_SaleMaster.cancel();
    }
    e.run([&] { bill::newBill(e); });
    e.run([&] { e.CDS_SaleMaster.field("CUST_ID").set(customer); });
    // Discards whatever the new bill or the customer brought up, so that scanLine does not report
    // it as the fault of the first line.
    s.takeShown();
}

/// Types a code into a new line, then a quantity, and posts it; the texts shown, if any. (A plainly
/// scanned product with sale barcodes fills a quantity of 0 on the scale folders: the clerk types
/// one, so the line is a real one with an amount.)
std::string scanLine(Session& s, const std::string& code) {
    Editor& e = s.ed();
    e.run([&] {
        e.CDS_SaleSub.append();
        e.CDS_SaleSub.field("TEMPPRODID").set(code);
    });
    e.run([&] {
        e.CDS_SaleSub.field("V_QTY").set(Value(int64_t{2}));
        e.CDS_SaleSub.post();
    });
    return s.prompter.shown.empty() ? std::string() : s.takeShown();
}

/// The statements of the timed lines of each case, for its bare side.
std::map<std::string, std::vector<RecordedPath>>& recordedLines() {
    static std::map<std::string, std::vector<RecordedPath>> lines;
    return lines;
}


// Takes its own copy because nth_element reorders the values. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void scanEditor(benchmark::State& state, const Case& c) {
    Shared& sh = shared();
    Session& s = *sh.session;
    s.ed().settings.PROD_CODE = c.scheme;
    const std::string customer = bench::customerWithRule(c.rule);
    const auto list = products(c, sh.sizes);
    beginBill(s, customer);
    // The first lines prepare the statements: they are the editor's once per session.
    for (int i = 0; i < 3; ++i) scanLine(s, codeOf(c, list[i], sh.sizes.products));
    std::vector<double> times;
    size_t i = 0;
    int inBill = 3;
    double cpu = 0;
    StatementRecorder recorder(s.ed());
    auto& recorded = recordedLines()[c.name];
    recorded.clear();
    for (auto _ : state) {
        const std::string code = codeOf(c, list[i++ % list.size()], sh.sizes.products);
        recorder.start();
        const double c0 = threadCpuUs();
        const auto start = std::chrono::steady_clock::now();
        const std::string shown = scanLine(s, code);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += threadCpuUs() - c0;
        if (recorded.size() < 4096) recorded.push_back(recorder.stop());
        else recorder.stop();
        state.SetIterationTime(t);
        times.push_back(t * 1e3);
        if (!shown.empty() || s.ed().CDS_SaleSub.isEditing()) {
            state.SkipWithError(("line not posted for " + code + ": " + shown).c_str());
            break;
        }
        if (++inBill == kLinesPerBill) {
            beginBill(s, customer);
            inBill = 0;
        }
    }
    // MORVEL_BENCH_STATEMENTS=1 lists one line's statements of each case on stderr.
    if (std::getenv("MORVEL_BENCH_STATEMENTS") && !recorded.empty()) {
        std::fprintf(stderr, "-- %s: %zu statements\n", c.name, recorded.back().size());
        for (const Recorded& r : recorded.back()) {
            std::string params;
            for (const auto& [n, v] : r.params) params += " " + n + "=" + v.toText();
            std::fprintf(stderr, "   %s%s |%s\n", r.write ? "[write] " : "", r.sql.c_str(), params.c_str());
        }
    }
    state.counters["median_ms"] = median(times);
    state.counters["cpu_us"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    if (!recorded.empty()) {
        size_t n = 0;
        for (const auto& l : recorded) n += l.size();
        state.counters["statements"] = static_cast<double>(n) / static_cast<double>(recorded.size());
    }
    if (s.ed().CDS_SaleMaster.isEditing()) {
        s.ed().CDS_SaleSub.cancelUpdates();
        s.ed().CDS_SaleMaster.cancel();
    }
}

/// The editor's own statements for the same lines, replayed through the bare engine.
void scanBare(benchmark::State& state, const Case& c) {
    replayRecorded(state, databaseOf(bigFolder()), recordedLines()[c.name]);
}

/// One bill of 1,000 lines per iteration; each line timed on its own.
void growth(benchmark::State& state) {
    Shared& sh = shared();
    Session& s = *sh.session;
    // The scan cases registered before this end with scheme 1, so the scheme is put back for the
    // plain case.
    s.ed().settings.PROD_CODE = 0;
    const Case plain = kCases[0];
    const auto list = products(plain, sh.sizes);
    const std::string customer = bench::customerWithRule(0);
    std::vector<std::vector<double>> at(1000), cpu(1000);  // wall and processor time of each position
    // One bill's worth first, so that every statement is prepared before anything is timed.
    beginBill(s, customer);
    for (int i = 0; i < 20; ++i) scanLine(s, codeOf(plain, list[i % list.size()], sh.sizes.products));
    for (auto _ : state) {
        // Also drops the untimed lines or the previous round's bill, so that position 0 is the
        // first line of an empty bill.
        beginBill(s, customer);
        double total = 0;
        for (int n = 0; n < 1000; ++n) {
            const std::string code = codeOf(plain, list[n % list.size()], sh.sizes.products);
            timespec c0{}, c1{};
            // The processor clock is read outside the wall clock, so reading it does not add to
            // the line's wall time.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
            const auto start = std::chrono::steady_clock::now();
            const std::string shown = scanLine(s, code);
            const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
            // In microseconds. The nanosecond part may be negative when a second has turned over:
            // from 1 s 999,999,000 ns to 2 s 1,000 ns is 1,000,000 - 999,998 = 2.
            cpu[n].push_back((c1.tv_sec - c0.tv_sec) * 1e6 + (c1.tv_nsec - c0.tv_nsec) / 1e3);
            if (!shown.empty()) {
                state.SkipWithError(("line not posted: " + shown).c_str());
                return;
            }
            at[n].push_back(t * 1e6);
            total += t;
        }
        // The round's time is the sum of its lines; beginning the bill and building the codes are
        // left out.
        state.SetIterationTime(total);
    }
    // Each position's figure is the median over the lines around it and the iterations.
    auto around = [&](int line) {
        std::vector<double> v;
        for (int n = std::max(0, line - 5); n < std::min(1000, line + 5); ++n) v.insert(v.end(), at[n].begin(), at[n].end());
        return median(v);
    };
    auto aroundCpu = [&](int line) {
        std::vector<double> v;
        for (int n = std::max(0, line - 5); n < std::min(1000, line + 5); ++n) v.insert(v.end(), cpu[n].begin(), cpu[n].end());
        return median(v);
    };
    // The editor's own processor time beside the wall time: a line that waits longer for the disk
    // is not a line that computes more.
    state.counters["cpu_1_us"] = aroundCpu(0);
    state.counters["cpu_1000_us"] = aroundCpu(994);
    state.counters["line_1_us"] = around(0);
    state.counters["line_100_us"] = around(99);
    state.counters["line_1000_us"] = around(994);
    // The last bill was never saved, so it is cancelled, lines first, to leave the session without
    // one.
    s.ed().CDS_SaleSub.cancelUpdates();
    s.ed().CDS_SaleMaster.cancel();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Goal> goals;
    for (const Case& c : kCases) {
        const std::string editor = std::string("BM_Scan/editor/") + c.name;
        const std::string bare = std::string("BM_Scan/bare/") + c.name;
        benchmark::RegisterBenchmark(editor.c_str(), [&c](benchmark::State& s) { scanEditor(s, c); })
            ->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
        benchmark::RegisterBenchmark(bare.c_str(), [&c](benchmark::State& s) { scanBare(s, c); })
            ->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
        goals.push_back({std::string("scan ") + c.name + " vs bare engine (wall)", editor, bare, 1.5, "x", ""});
        goals.push_back({std::string("scan ") + c.name + " vs bare engine (processor)", editor, bare, 1.5, "x", "cpu_us"});
        goals.push_back({std::string("scan ") + c.name + " median under 2 ms", editor, "", 2.0, "ms", "median_ms"});
    }
    benchmark::RegisterBenchmark("BM_Growth/editor", growth)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    goals.push_back({"growth: line 1000 vs line 1", "BM_Growth/editor", "BM_Growth/editor", 1.2, "x", "line_1000_us", "line_1_us"});
    goals.push_back({"growth (processor time): line 1000 vs line 1", "BM_Growth/editor", "BM_Growth/editor", 1.2, "x", "cpu_1000_us", "cpu_1_us"});
    goals.push_back({"growth: line 100 vs line 1", "BM_Growth/editor", "BM_Growth/editor", 1.2, "x", "line_100_us", "line_1_us"});
    const int rc = runWithGoals(argc, argv, goals);
    shared().session.reset();
    return rc;
}
