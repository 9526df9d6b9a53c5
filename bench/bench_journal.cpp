// What keeping the unsaved bill in its journal adds to a scanned line, in a bill that already holds
// N lines: the line as an operator action (the journal follows at its end) against the same line
// with no journal, and the journal against its floor, a bare write and rename of as many bytes.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "entry/Journal.h"
#include "entry/WorkFolder.h"
#include "platform/files/FileText.h"

using namespace morvel;
using namespace morvel::benchsupport;
namespace fs = std::filesystem;

namespace {

class Bill {
public:
    Bill() {
        char pattern[] = "/tmp/morvel-bench-journal-XXXXXX";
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
        editor_->run([this] {
            RecordSet& m = editor_->CDS_SaleMaster;
            m.append();
            m.field("CUST_ID").set("C001");
            m.field("STOCK_ID").set("01");
        });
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
    void resize(int n) {
        RecordSet& s = editor_->CDS_SaleSub;
        while (s.recordCount() < n) scan();
        while (s.recordCount() > n) {
            s.last();
            s.deleteRecord();
        }
    }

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

void lineKept(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.scanAsAction();
        state.PauseTiming();
        b.resize(static_cast<int>(state.range(0)));
        state.ResumeTiming();
    }
}

void lineAlone(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.scan();
        state.PauseTiming();
        b.resize(static_cast<int>(state.range(0)));
        state.ResumeTiming();
    }
}

// The floor of the journal itself: as many bytes written to a file beside it and renamed over it.
void journalFloor(benchmark::State& state) {
    Bill& b = bill();
    b.resize(static_cast<int>(state.range(0)));
    b.scanAsAction();
    const std::string path = b.editor().journal().path();
    struct stat st {};
    ::stat(path.c_str(), &st);
    const std::string bytes(static_cast<size_t>(st.st_size), 'x');
    const std::string floor = path + ".floor";
    for (auto _ : state) replaceFileAtomically(floor, bytes);
    ::unlink(floor.c_str());
    state.counters["bytes"] = static_cast<double>(st.st_size);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Goal> goals;
    for (int lines : {0, 100, 1000}) {
        const std::string n = std::to_string(lines);
        benchmark::RegisterBenchmark("BM_Line/kept", lineKept)->Arg(lines)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Line/alone", lineAlone)->Arg(lines)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Journal/floor", journalFloor)->Arg(lines)->Unit(benchmark::kMicrosecond);
        goals.push_back({"line with its journal at " + n + " lines vs line alone", "BM_Line/kept/" + n,
                         "BM_Line/alone/" + n, 0, "x", ""});
    }
    return runWithGoals(argc, argv, goals);
}
