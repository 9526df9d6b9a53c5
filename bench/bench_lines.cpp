// The cost of one scanned line (code resolution, fill, pricing, post checks, totals) in a bill that
// already holds N lines, and the totals walk alone. The bare side replays the very statements the
// editor ran for a line (recorded from its connections) through the engine's own API, in one kept
// read-only transaction as the editor's reads share one; the floor is one indexed product lookup
// through the bare engine. A line's cost should not grow with N.
// The same line as the operator's action adds what ends an action (the bill handed to its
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
#include "BenchSupport.h"
#include "platform/files/FileText.h"

using namespace morvel;
using namespace morvel::benchsupport;
namespace fs = std::filesystem;

namespace {

class Bill : public ScratchEditor {
public:
    Bill() : ScratchEditor("lines") {
        {
            db::Connection c("fill", db::readNamedConnection(dir()));
            c.open();
            c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, PRICE_FLAG, TAX_KIND, U_DIS) "
                      "VALUES ('C001', 'Bench', '0', '0', 100)");
            c.execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, PACK1, PACK1_QTY, PACK2, "
                      "PACK2_QTY, PSALE_PRICE, SALE_PRICE, U_DIS, STOCK_QTY, STD_COST) "
                      "VALUES ('P1', 'Bench', 'PC', 'PC', 'BOX', 12, 'CASE', 10, 5, 6, 100, 'N', 1)");
        }
        Editor& e = startEditor();
        e.shared.quotationSwitch = 1;
        e.shared.promotionSwitch = 1;
        RecordSet& m = e.CDS_SaleMaster;
        m.append();
        m.field("CUST_ID").set("C001");
        m.field("STOCK_ID").set("01");
        m.field("PRICE_FLAG").set("0");
        m.field("TAX_KIND").set("0");
        m.field("U_DIS").set(100.0);
    }
    void scan() {
        RecordSet& s = editor().CDS_SaleSub;
        s.append();
        s.field("TEMPPRODID").set("P1");
        s.post();
    }
    /// The same line as the operator's action: the journal follows when it ends.
    void scanAsAction() {
        editor().run([this] { scan(); });
    }
    /// Grows or shrinks the bill to n lines.
    void resize(int n) {
        RecordSet& s = editor().CDS_SaleSub;
        while (s.recordCount() < n) scan();
        while (s.recordCount() > n) {
            s.last();
            s.deleteRecord();
        }
    }
};

Bill& bill() {
    static Bill b;
    return b;
}

std::vector<RecordedPath>& recordedLines() {
    static std::vector<RecordedPath> lines;
    return lines;
}

void BM_ScanOneLine(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    StatementRecorder recorder(b.editor());
    for (auto _ : state) {
        recorder.start();
        b.scan();
        state.PauseTiming();
        RecordedPath path = recorder.stop();
        if (state.range(0) == 0 && recordedLines().size() < 64) recordedLines().push_back(std::move(path));
        b.resize(static_cast<int>(state.range(0)));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanOneLine)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ScanOneLineBare(benchmark::State& state) {
    const auto& lines = recordedLines();
    if (lines.empty()) {
        state.SkipWithError("the editor side did not run: nothing to replay");
        for (auto _ : state) {}
        return;
    }
    Bare bare(databaseOf(bill().dir()));
    bare.replay(lines.front());
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bare.replay(lines[i++ % lines.size()]));
}
BENCHMARK(BM_ScanOneLineBare)->Name("BM_ScanOneLine/bare")->Unit(benchmark::kMicrosecond);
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

// The floor: one indexed product lookup as the resolution makes it, through the bare engine.
void BM_ProductLookupFloor(benchmark::State& state) {
    Bare bare(databaseOf(bill().dir()), Bare::Access::Read);
    auto& q = bare.prepare("SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_ID = ?");
    for (auto _ : state) benchmark::DoNotOptimize(q.set(0, std::string("P1")).fetchOne());
}
BENCHMARK(BM_ProductLookupFloor)->Name("BM_ProductLookup/floor")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithGoals(argc, argv, {
        {"scanned line in a bill of 1000 lines vs an empty bill", "BM_ScanOneLine/1000", "BM_ScanOneLine/0", 1.2, "x", ""},
        {"scanned line, editor vs bare engine", "BM_ScanOneLine/0", "BM_ScanOneLine/bare", 0, "x", ""},
        {"scanned line vs floor: one product lookup", "BM_ScanOneLine/0", "BM_ProductLookup/floor", 0, "x", ""},
    });
}
