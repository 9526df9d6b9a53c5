// The imports and the batch copy at the sizes an operator meets: a 1,000-line text order and a
// 1,000-row terminal file into one bill (each under 1 s: the line work stays flat as the bill
// grows), and one 50-line bill copied to 100 customers and saved (under 10 s). Beside them the
// bare floor: the same number of indexed product lookups through the read connection.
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

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/morvel-bench-imports-XXXXXX";
        dir_ = mkdtemp(pattern);
        // Only the unique name is wanted: the empty directory is removed so that initWorkFolder
        // starts from a path that does not exist.
        fs::remove(dir_);
        initWorkFolder(dir_, InitOptions{});
        db::prepareEmbedded(dir_);
        {
            // The inner scope ends this connection before the editor is made on the same folder.
            db::Connection c("fill", db::readNamedConnection(dir_));
            c.open();
            c.startTransaction();
            for (int i = 0; i < 100; ++i) {
                // K000 to K099, the same ids batchCopy builds for its targets, so each target has
                // a customer row.
                char id[16];
                std::snprintf(id, sizeof id, "K%03d", i);
                c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, PRICE_FLAG, TAX_KIND, U_DIS) "
                          "VALUES (:ID, 'Bench', '0', '0', 100)", {{"ID", std::string(id)}});
            }
            for (int i = 0; i < kProducts; ++i)
                c.execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, PSALE_PRICE, SALE_PRICE, U_DIS, "
                          "STOCK_QTY, STD_COST, FLAG, SAL_PACK) VALUES (:ID, 'Bench', 'PC', 'PC', 5, 6, 100, 'N', 1, '商品', 'PC')",
                          {{"ID", code(i)}});
            // Customers and products are committed together, in the single transaction begun
            // above.
            c.commit();
        }
        ::setenv("XDG_DATA_HOME", (dir_ + "/xdg").c_str(), 1);
        // The text order and the terminal file, 1,000 lines each, every product once.
        std::ofstream order(dir_ + "/order.txt");
        // The header's value starts at offset 24: the M and 23 blanks come before it.
        order << "M" << std::string(23, ' ') << "CERT1\n";
        for (int i = 0; i < kProducts; ++i) {
            // Fixed columns, counted from 0: D at 0, the code at 1 to 6, an eight-character
            // right-aligned 2 at 39 to 46, and fifteen digits at 59 to 73. Each resize pads with
            // blanks up to where the next field starts, so a longer code would not shift the later
            // fields.
            std::string line = "D" + code(i);
            line.resize(39, ' ');
            line += "       2";
            line.resize(59, ' ');
            line += "000000000012500";
            order << line << "\n";
        }
        // The rows carry the product code and leave the barcode empty. Both streams are locals,
        // flushed and closed when the constructor returns, before a benchmark reads the files.
        std::ofstream pdt(dir_ + "/pdt.dat");
        pdt << "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
               "<FIELD attrname=\"TEMPPRODID\" fieldtype=\"string\" WIDTH=\"20\"/>"
               "<FIELD attrname=\"PROD_BARCODE\" fieldtype=\"string\" WIDTH=\"20\"/>"
               "<FIELD attrname=\"P_QTY\" fieldtype=\"r8\"/><FIELD attrname=\"V_UNIT\" fieldtype=\"string\" WIDTH=\"10\"/>"
               "</FIELDS><PARAMS/></METADATA><ROWDATA>";
        for (int i = 0; i < kProducts; ++i)
            pdt << "<ROW TEMPPRODID=\"" << code(i) << "\" PROD_BARCODE=\"\" P_QTY=\"3\" V_UNIT=\"PC\"/>";
        pdt << "</ROWDATA></DATAPACKET>";

        editor_ = makeEditor(dir_, prompter_, clock_, launcher_);
        editor_->show();
        editor_->settings.SAL_WORD = "S";
        editor_->shared.quotationSwitch = editor_->shared.promotionSwitch = 1;
        // What the customer entry fills on every new bill (the batch copy's bills too).
        editor_->CDS_SaleMaster.on(RecordSet::Event::NewRecord, [](RecordSet& m) {
            m.field("SALES_ID").set("A001");
            m.field("SALES_NAME").set("Bench");
            m.field("TAX_KIND").set("0");
        });
    }
    // The editor is closed first, while its folder still exists, and before the prompter, clock
    // and launcher it was made with are destroyed as members.
    ~Folder() {
        editor_.reset();
        fs::remove_all(dir_);
    }
    Editor& editor() { return *editor_; }
    const std::string& dir() const { return dir_; }
    /// A new empty bill with the header a save needs.
    void newBill() {
        Editor& e = *editor_;
        // The import benchmarks do not save their bills, so the one from the previous iteration
        // may still be in edit and is dropped here.
        if (e.CDS_SaleMaster.isEditing()) e.CDS_SaleMaster.cancel();
        bill::newBill(e);
        RecordSet& m = e.CDS_SaleMaster;
        m.field("CUST_ID").set("K000");
        m.field("SALES_ID").set("A001");
        m.field("SALES_NAME").set("Bench");
        m.field("TAX_KIND").set("0");
    }

private:
    std::string dir_;
    ScriptedPrompter prompter_;
    // A constant time keeps the bills of different runs alike.
    FixedClock clock_{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher_;
    // Declared after the objects passed to makeEditor, because members are destroyed in reverse
    // order.
    std::unique_ptr<Editor> editor_;
};

Folder& importsFolder() {
    // Built by whichever benchmark runs first, outside its timed loop. The later ones reuse the
    // same editor and database, including any bills already saved.
    static Folder f;
    return f;
}

void textOrder(benchmark::State& state) {
    Folder& f = importsFolder();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs an empty bill: lines left from the last one would make the count
        // differ from kProducts and fail the check below.
        f.newBill();
        state.ResumeTiming();
        transfer::importTextOrder(f.editor(), f.dir() + "/order.txt");
        if (f.editor().CDS_SaleSub.recordCount() != kProducts) state.SkipWithError("lines missing");
    }
}

void terminalFile(benchmark::State& state) {
    Folder& f = importsFolder();
    for (auto _ : state) {
        state.PauseTiming();
        f.newBill();
        state.ResumeTiming();
        // Works on the same products as the text order, so the two import times can be compared
        // line for line.
        transfer::importTerminalFile(f.editor(), f.dir() + "/pdt.dat");
        if (f.editor().CDS_SaleSub.recordCount() != kProducts) state.SkipWithError("lines missing");
    }
}

void batchCopy(benchmark::State& state) {
    Folder& f = importsFolder();
    // The source bill belongs to K000, which is also in this list, so a full run saves 100 bills
    // and not 99.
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
        // Lines for P00000 to P00049, entered through append and post as line entry does, with the
        // timer stopped.
        for (int i = 0; i < 50; ++i) {
            s.append();
            s.field("TEMPPRODID").set(code(i));
            s.field("V_QTY").set(2.0);
            s.post();
        }
        // The source is saved before the copy starts, so its own save is not part of the measured
        // time.
        bill::saveBill(f.editor());
        // The script's way of running the progress window: step until it ends.
        ScriptedPrompter& p = dynamic_cast<ScriptedPrompter&>(f.editor().prompter);
        p.onWindow = [](Window& w) {
            // Ends when the window closes or when idle() returns false, so a window that stays
            // open with no work left cannot hold the benchmark here.
            while (w.isOpen() && w.idle()) {
            }
            return true;
        };
        state.ResumeTiming();
        const int saved = transfer::batchCopyTo(f.editor(), customers);
        state.PauseTiming();
        if (saved != 100) state.SkipWithError(("bills saved: " + std::to_string(saved)).c_str());
        // The prompter belongs to the shared folder, so the handler is removed to keep it from
        // driving windows in a later benchmark.
        p.onWindow = nullptr;
        // The timer must be running when the iteration ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
}

// The floor: one indexed product lookup per line, as the resolution's first step makes it.
void lookupFloor(benchmark::State& state) {
    // One iteration makes 1,000 lookups, matching one import of 1,000 lines. The two times can be
    // divided directly, and a single lookup is a thousandth of the figure.
    Folder& f = importsFolder();
    for (auto _ : state)
        for (int i = 0; i < kProducts; ++i) {
            auto q = f.editor().read().query("SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_ID = :CODE",
                                             {{"CODE", code(i)}});
            benchmark::DoNotOptimize(q->eof());
        }
}

}  // namespace

int main(int argc, char** argv) {
    // A fixed iteration count becomes part of the reported name, here
    // BM_TextOrder1000/iterations:3. The goals below look results up by that full name, so a
    // changed count has to be changed there too.
    benchmark::RegisterBenchmark("BM_TextOrder1000", textOrder)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TerminalFile1000", terminalFile)->Iterations(3)->Unit(benchmark::kMillisecond);
    // Runs once: a single pass already saves 100 bills of 50 lines.
    benchmark::RegisterBenchmark("BM_BatchCopy50x100", batchCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Lookup1000Floor", lookupFloor)->Iterations(3)->Unit(benchmark::kMillisecond);
    std::vector<Goal> goals = {
        {"text order of 1000 lines", "BM_TextOrder1000/iterations:3", "", 1000, "ms", ""},
        {"terminal file of 1000 rows", "BM_TerminalFile1000/iterations:3", "", 1000, "ms", ""},
        {"batch copy of 50 lines to 100 customers", "BM_BatchCopy50x100/iterations:1", "", 10000, "ms", ""},
        {"text order vs 1000 bare lookups", "BM_TextOrder1000/iterations:3", "BM_Lookup1000Floor/iterations:3", 0, "x", ""},
    };
    const int rc = runWithGoals(argc, argv, goals);
    return rc;
}
