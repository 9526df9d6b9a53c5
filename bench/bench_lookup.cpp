// The lookup windows on the scale folder: the product picker over 200,000 products and the customer
// lookup over 20,000 customers open with their first packet of rows, and a prefix search on an indexed
// column answers, each beside the bare engine fetching the same first packet.
#include <chrono>

#include "BenchSupport.h"
#include "lookup/LookupDialog.h"
#include "lookup/ProductPicker.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

Session& session() { return *shared().session; }

lookup::LookupSpec customerSpec() {
    lookup::LookupSpec s;
    s.TableName = "CUSTOMER";
    s.columns = {{"CUST_ID", "客戶編號"}, {"CUST_NAME", "客戶名稱"}, {"CUST_SNAME", "客戶簡稱"},
                 {"TEL_1", "電話"}, {"CHRCODE", "助記碼"}};
    s.IniSection = "CUSTOMER";
    s.SqlTail = {"ORDER BY CUST_ID", {}};
    return s;
}

/// Times from creating the window to its rows being there to show (the moment the prompter would
/// paint it); the window is then cancelled.
template <class Make>
void openWindow(benchmark::State& state, Make make) {
    Session& s = session();
    for (auto _ : state) {
        const auto start = Clock::now();
        double shown = 0;
        int rows = 0;
        s.prompter.onWindow = [&](Window& w) {
            shown = since(start);
            rows = w.rows() ? w.rows()->recordCount() : 0;
            w.cancel();
            return true;
        };
        auto window = make(s.ed());
        window->Execute();
        state.SetIterationTime(shown);
        if (rows == 0) {
            state.SkipWithError("the window opened without rows");
            break;
        }
        state.counters["rows"] = rows;
    }
    s.prompter.onWindow = nullptr;
}

void pickerEditor(benchmark::State& state) {
    openWindow(state, [](Editor& e) { return lookup::ProductPicker::forCodeCell(e, 0, ""); });
}

void customersEditor(benchmark::State& state) {
    openWindow(state, [](Editor& e) { return std::make_unique<lookup::LookupDialog>(e, customerSpec()); });
}

/// The bare engine: the same first query, its first packet of 500 rows.
void firstPacketBare(benchmark::State& state, const std::string& sql) {
    Bare b(databaseOf(bigFolder()), Bare::Access::Read);
    auto& q = b.prepare(sql);
    for (auto _ : state) {
        const auto start = Clock::now();
        // One read-only read-committed transaction for the run, as the editor's reads share one.
        const int n = q.fetchAll(lookup::kPacketRows);
        state.SetIterationTime(since(start));
        benchmark::DoNotOptimize(n);
    }
}

void pickerBare(benchmark::State& state) {
    firstPacketBare(state, "SELECT * FROM PRODUCT WHERE FLAG = '商品' ORDER BY PROD_ID");
}

void customersBare(benchmark::State& state) {
    firstPacketBare(state, "SELECT CUST_ID, CUST_NAME, CUST_SNAME, TEL_1, CHRCODE FROM CUSTOMER ORDER BY CUST_ID");
}

/// A prefix search on the product code in an open picker: the prefixes of products spread over
/// the table, each naming ten products.
void prefixEditor(benchmark::State& state) {
    Session& s = session();
    const int64_t products = shared().sizes.products;
    auto picker = lookup::ProductPicker::forSingleSearch(s.ed(), 0);
    s.prompter.onWindow = [&](Window& w) {
        int64_t k = 0;
        for (auto _ : state) {
            const std::string id = bench::productId((k++ * 7919) % products);
            const auto start = Clock::now();
            w.search({"PROD_ID", 1, id.substr(0, id.size() - 1), {}});
            state.SetIterationTime(since(start));
            if (w.rows() == &picker->CDS_PRODUCT()) {
                state.SkipWithError(("nothing found for " + id).c_str());
                break;
            }
        }
        w.cancel();
        return true;
    };
    picker->Execute();
    s.prompter.onWindow = nullptr;
}

void prefixBare(benchmark::State& state) {
    const int64_t products = shared().sizes.products;
    Bare b(databaseOf(bigFolder()), Bare::Access::Read);
    auto& q = b.prepare("SELECT * FROM PRODUCT WHERE PROD_ID STARTING WITH ? AND FLAG = '商品' ORDER BY PROD_ID");
    int64_t k = 0;
    for (auto _ : state) {
        const std::string id = bench::productId((k++ * 7919) % products);
        const auto start = Clock::now();
        const int n = q.set(0, id.substr(0, id.size() - 1)).fetchAll(lookup::kPacketRows);
        state.SetIterationTime(since(start));
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
    };
    reg("BM_Picker/editor", pickerEditor);
    reg("BM_Picker/bare", pickerBare);
    reg("BM_CustomerLookup/editor", customersEditor);
    reg("BM_CustomerLookup/bare", customersBare);
    reg("BM_PrefixSearch/editor", prefixEditor);
    reg("BM_PrefixSearch/bare", prefixBare);
    const int rc = runWithGoals(argc, argv, {
        {"product picker (F4, empty cell) open under 300 ms", "BM_Picker/editor", "", 300, "ms", ""},
        {"product picker open, editor vs bare engine", "BM_Picker/editor", "BM_Picker/bare", 0, "x", ""},
        {"customer lookup open under 300 ms", "BM_CustomerLookup/editor", "", 300, "ms", ""},
        {"customer lookup open, editor vs bare engine", "BM_CustomerLookup/editor", "BM_CustomerLookup/bare", 0, "x", ""},
        {"prefix search on PROD_ID under 50 ms", "BM_PrefixSearch/editor", "", 50, "ms", ""},
        {"prefix search, editor vs bare engine", "BM_PrefixSearch/editor", "BM_PrefixSearch/bare", 0, "x", ""},
    });
    shared().session.reset();
    return rc;
}
