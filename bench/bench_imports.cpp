// The imports and the batch copy at the sizes an operator meets: a 1,000-line text order and a
// 1,000-row terminal file into one bill (each under 1 s), a 10,000-line text order within 12x of the
// 1,000-line one (the line work stays linear as the bill grows), and one 50-line bill copied to 100
// customers and saved (under 10 s). Each runs as the operator's action runs it (one action, the
// views refreshed once at its end). The text order's bare side replays the very statements the
// editor ran for it (recorded from its connections) in the editor's transaction pattern: reads in
// one kept read-only transaction, writes each in a transaction of its own. The floor: one indexed
// product lookup per line through the bare engine, statement prepared once, one read-only
// transaction.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "assembly/Assembly.h"
#include "bill/Bill.h"
#include "entry/Editor.h"
#include "entry/WorkFolder.h"
#include "transfer/copy.h"
#include "transfer/terminal.h"
#include "transfer/textorder.h"

using namespace morvel;
using namespace morvel::benchsupport;
namespace fs = std::filesystem;

namespace {

// Shared by the catalogue, both import files, the line count checks and the floor, so they stay
// the same size. The goal and benchmark names spell out 1000 and must be changed with it.
constexpr int kProducts = 1000;

// Zero-padded to a constant six characters for the indexes used here: 7 gives P00007. The text
// order's fixed columns depend on that width.
std::string code(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "P%05d", i);
    return b;
}

class Folder : public ScratchEditor {
public:
    Folder() : ScratchEditor("imports") {
        const std::string& folder = dir();
        {
            db::Connection c("fill", db::readNamedConnection(folder));
            c.open();
            c.startTransaction();
            for (int i = 0; i < 100; ++i) {
                char id[16];
                std::snprintf(id, sizeof id, "K%03d", i);
                c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, PRICE_FLAG, TAX_KIND, U_DIS) "
                          "VALUES (:ID, 'Bench', '0', '0', 100)", {{"ID", std::string(id)}});
            }
            for (int i = 0; i < kProducts; ++i)
                c.execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, PSALE_PRICE, SALE_PRICE, U_DIS, "
                          "STOCK_QTY, STD_COST, FLAG, SAL_PACK) VALUES (:ID, 'Bench', 'PC', 'PC', 5, 6, 100, 'N', 1, '商品', 'PC')",
                          {{"ID", code(i)}});
            c.commit();
        }
        ::setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        // The text order and the terminal file, 1,000 lines each, every product once.
        for (const auto& [name, lines] : {std::pair{"order.txt", kProducts}, std::pair{"order10k.txt", 10 * kProducts}}) {
            std::ofstream order(folder + "/" + name);
            order << "M" << std::string(23, ' ') << "CERT1\n";
            for (int i = 0; i < lines; ++i) {
                std::string line = "D" + code(i % kProducts);
                line.resize(39, ' ');
                line += "       2";
                line.resize(59, ' ');
                line += "000000000012500";
                order << line << "\n";
            }
        }
        std::ofstream pdt(folder + "/pdt.dat");
        pdt << "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
               "<FIELD attrname=\"TEMPPRODID\" fieldtype=\"string\" WIDTH=\"20\"/>"
               "<FIELD attrname=\"PROD_BARCODE\" fieldtype=\"string\" WIDTH=\"20\"/>"
               "<FIELD attrname=\"P_QTY\" fieldtype=\"r8\"/><FIELD attrname=\"V_UNIT\" fieldtype=\"string\" WIDTH=\"10\"/>"
               "</FIELDS><PARAMS/></METADATA><ROWDATA>";
        for (int i = 0; i < kProducts; ++i)
            pdt << "<ROW TEMPPRODID=\"" << code(i) << "\" PROD_BARCODE=\"\" P_QTY=\"3\" V_UNIT=\"PC\"/>";
        pdt << "</ROWDATA></DATAPACKET>";

        Editor& e = startEditor();
        e.settings.SAL_WORD = "S";
        e.shared.quotationSwitch = e.shared.promotionSwitch = 1;
        // What the customer entry fills on every new bill (the batch copy's bills too).
        e.CDS_SaleMaster.on(RecordSet::Event::NewRecord, [](RecordSet& m) {
            m.field("SALES_ID").set("A001");
            m.field("SALES_NAME").set("Bench");
            m.field("TAX_KIND").set("0");
        });
    }
    /// A new empty bill with the header a save needs.
    void newBill() {
        Editor& e = editor();
        if (e.CDS_SaleMaster.isEditing()) e.CDS_SaleMaster.cancel();
        bill::newBill(e);
        RecordSet& m = e.CDS_SaleMaster;
        m.field("CUST_ID").set("K000");
        m.field("SALES_ID").set("A001");
        m.field("SALES_NAME").set("Bench");
        m.field("TAX_KIND").set("0");
    }
};

Folder& importsFolder() {
    // Built by whichever benchmark runs first, outside its timed loop. The later ones reuse the
    // same editor and database, including any bills already saved.
    static Folder f;
    return f;
}

std::vector<RecordedPath>& recordedOrders() {
    static std::vector<RecordedPath> paths;
    return paths;
}

void textOrder(benchmark::State& state, const char* file, int lines) {
    Folder& f = importsFolder();
    StatementRecorder recorder(f.editor());
    if (lines == kProducts) recordedOrders().clear();
    for (auto _ : state) {
        state.PauseTiming();
        f.newBill();
        recorder.start();
        state.ResumeTiming();
        f.editor().run([&] { transfer::importTextOrder(f.editor(), f.dir() + "/" + file); });
        state.PauseTiming();
        RecordedPath path = recorder.stop();
        state.counters["statements"] = static_cast<double>(path.size());
        if (lines == kProducts && recordedOrders().size() < 3) recordedOrders().push_back(std::move(path));
        if (f.editor().CDS_SaleSub.recordCount() != lines) state.SkipWithError("lines missing");
        state.ResumeTiming();
    }
}
void textOrder1000(benchmark::State& state) { textOrder(state, "order.txt", kProducts); }
void textOrder10000(benchmark::State& state) { textOrder(state, "order10k.txt", 10 * kProducts); }

void textOrderBare(benchmark::State& state) {
    Folder& f = importsFolder();
    const auto& paths = recordedOrders();
    if (paths.empty()) {
        state.SkipWithError("the editor side did not run: nothing to replay");
        for (auto _ : state) {}
        return;
    }
    Bare b(databaseOf(f.dir()));
    b.replay(paths.front());
    for (auto _ : state) benchmark::DoNotOptimize(b.replay(paths.back()));
}

void terminalFile(benchmark::State& state) {
    Folder& f = importsFolder();
    for (auto _ : state) {
        state.PauseTiming();
        f.newBill();
        state.ResumeTiming();
        f.editor().run([&] { transfer::importTerminalFile(f.editor(), f.dir() + "/pdt.dat"); });
        if (f.editor().CDS_SaleSub.recordCount() != kProducts) state.SkipWithError("lines missing");
    }
}

void batchCopy(benchmark::State& state) {
    Folder& f = importsFolder();
    std::vector<std::string> customers;
    for (int i = 0; i < 100; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "K%03d", i);
        customers.push_back(id);
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.newBill();
        RecordSet& s = f.editor().CDS_SaleSub;
        for (int i = 0; i < 50; ++i) {
            s.append();
            s.field("TEMPPRODID").set(code(i));
            s.field("V_QTY").set(2.0);
            s.post();
        }
        bill::saveBill(f.editor());
        // The script's way of running the progress window: step until it ends.
        ScriptedPrompter& p = dynamic_cast<ScriptedPrompter&>(f.editor().prompter);
        p.onWindow = [](Window& w) {
            while (w.isOpen() && w.idle()) {
            }
            return true;
        };
        state.ResumeTiming();
        int saved = 0;
        f.editor().run([&] { saved = transfer::batchCopyTo(f.editor(), customers); });
        state.PauseTiming();
        if (saved != 100) state.SkipWithError(("bills saved: " + std::to_string(saved)).c_str());
        p.onWindow = nullptr;
        state.ResumeTiming();
    }
}

// The floor: one indexed product lookup per line, as the resolution's first step makes it, through
// the bare engine in one read-only transaction.
void lookupFloor(benchmark::State& state) {
    Folder& f = importsFolder();
    Bare b(databaseOf(f.dir()));
    RecordedPath path;
    for (int i = 0; i < kProducts; ++i)
        path.push_back({"SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_ID = :CODE", {{"CODE", code(i)}}, false});
    b.replay(path);
    for (auto _ : state) benchmark::DoNotOptimize(b.replay(path));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_TextOrder1000", textOrder1000)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TextOrder1000/bare", textOrderBare)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TextOrder10000", textOrder10000)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TerminalFile1000", terminalFile)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BatchCopy50x100", batchCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Lookup1000/floor", lookupFloor)->Iterations(3)->Unit(benchmark::kMillisecond);
    std::vector<Goal> goals = {
        {"text order of 1000 lines", "BM_TextOrder1000/iterations:3", "", 1000, "ms", ""},
        {"terminal file of 1000 rows", "BM_TerminalFile1000/iterations:3", "", 1000, "ms", ""},
        {"batch copy of 50 lines to 100 customers", "BM_BatchCopy50x100/iterations:1", "", 10000, "ms", ""},
        {"text order of 10000 lines vs 1000 lines", "BM_TextOrder10000/iterations:3", "BM_TextOrder1000/iterations:3", 12, "x", ""},
        {"text order of 1000 lines, editor vs bare engine", "BM_TextOrder1000/iterations:3", "BM_TextOrder1000/bare/iterations:5", 0, "x", ""},
        {"text order vs floor: 1000 product lookups", "BM_TextOrder1000/iterations:3", "BM_Lookup1000/floor/iterations:3", 0, "x", ""},
    };
    const int rc = runWithGoals(argc, argv, goals);
    return rc;
}
