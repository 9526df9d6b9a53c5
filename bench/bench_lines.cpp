// The cost of one scanned line (code resolution, fill, pricing, post checks, totals) in a bill that
// already holds N lines, and the totals walk alone; against the floor of one indexed product lookup
// through the read connection. A line makes about a dozen such lookups; its cost should not grow
// with N. The same line as the operator's action adds what ends an action (the bill handed to its
// journal), beside the journal's own floor: a bare write and rename of as many bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "assembly/Assembly.h"
#include "entry/Editor.h"
#include "entry/Journal.h"
#include "entry/WorkFolder.h"
#include "lines/Lines.h"
#include "platform/db/Database.h"
#include "platform/files/FileText.h"

using namespace morvel;
namespace fs = std::filesystem;

namespace {

class Bill {
public:
    Bill() {
        char pattern[] = "/tmp/morvel-bench-lines-XXXXXX";
        dir_ = mkdtemp(pattern);
        fs::remove(dir_);
        initWorkFolder(dir_, InitOptions{});
        db::prepareEmbedded(dir_);
        {
            db::Connection c("fill", db::readNamedConnection(dir_));
            c.open();
            c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, PRICE_FLAG, TAX_KIND, U_DIS) "
                      "VALUES ('C001', 'Bench', '0', '0', 100)");
            c.execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, PACK1, PACK1_QTY, PACK2, "
                      "PACK2_QTY, PSALE_PRICE, SALE_PRICE, U_DIS, STOCK_QTY, STD_COST) "
                      "VALUES ('P1', 'Bench', 'PC', 'PC', 'BOX', 12, 'CASE', 10, 5, 6, 100, 'N', 1)");
        }
        editor_ = makeEditor(dir_, prompter_, clock_, launcher_);
        editor_->show();
        editor_->shared.quotationSwitch = 1;
        editor_->shared.promotionSwitch = 1;
        RecordSet& m = editor_->CDS_SaleMaster;
        m.append();
        m.field("CUST_ID").set("C001");
        m.field("STOCK_ID").set("01");
        m.field("PRICE_FLAG").set("0");
        m.field("TAX_KIND").set("0");
        m.field("U_DIS").set(100.0);
    }
    ~Bill() {
        editor_.reset();
        fs::remove_all(dir_);
    }
    Editor& editor() { return *editor_; }
    void scan() {
        RecordSet& s = editor_->CDS_SaleSub;
        s.append();
        s.field("TEMPPRODID").set("P1");
        s.post();
    }
    /// The same line as the operator's action: the journal follows when it ends.
    void scanAsAction() {
        editor_->run([this] { scan(); });
    }
    /// Grows or shrinks the bill to n lines.
    void resize(int n) {
        RecordSet& s = editor_->CDS_SaleSub;
        while (s.recordCount() < n) scan();
        while (s.recordCount() > n) {
            s.last();
            s.deleteRecord();
        }
    }
    std::string dir() const { return dir_; }

private:
    std::string dir_;
    ScriptedPrompter prompter_;
    FixedClock clock_{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher_;
    std::unique_ptr<Editor> editor_;
};

Bill& bill() {
    static Bill b;
    return b;
}

void BM_ScanOneLine(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.scan();
        state.PauseTiming();
        b.resize(static_cast<int>(state.range(0)));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanOneLine)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ScanOneLineAsAction(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.scanAsAction();
        state.PauseTiming();
        b.resize(static_cast<int>(state.range(0)));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanOneLineAsAction)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The journal's floor: a file of the journal's size written beside it and renamed over it.
void BM_JournalWriteFloor(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    b.scanAsAction();
    b.editor().journal().flush();
    const std::string path = b.editor().journal().path();
    const std::string bytes(static_cast<size_t>(fs::file_size(path)), 'x');
    const std::string floor = path + ".floor";
    for (auto _ : state) replaceFileAtomically(floor, bytes);
    fs::remove(floor);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_JournalWriteFloor)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TotalsWalk(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    for (auto _ : state) lines::recomputeTotals(b.editor());
}
BENCHMARK(BM_TotalsWalk)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor: one indexed product lookup as the resolution makes it.
void BM_ProductLookupFloor(benchmark::State& state) {
    Bill& b = bill();
    for (auto _ : state) {
        auto q = b.editor().read().query("SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_ID = :CODE",
                                         {{"CODE", "P1"}});
        benchmark::DoNotOptimize(q->text("PROD_ID"));
    }
}
BENCHMARK(BM_ProductLookupFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
