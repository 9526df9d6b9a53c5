// A customer order of 200 lines taken into a new bill by its number (the source number box), from
// the number to the last line filled, priced and checked, the product information and recent sales
// shown once at the end. The bare side replays the very statements the editor ran for the transfer
// (recorded from its connections: the order's read, every line's resolution, fill, pricing and
// checks, the views' refresh at the end), reads in one kept read-only transaction, writes each in a
// transaction of its own, as the editor runs them. The floor reads only the order and each line's
// product and stock by key. The order is written into the folder when the program starts and
// removed when it ends: run it on a copy of the scale folder.
#include <chrono>

#include "BenchSupport.h"
#include "bill/Bill.h"
#include "entry/ControlNames.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

// Shared by the writer, the bare loop and the check after a timed transfer, so the three agree on
// the size. The key written for a line has four digits for its index, enough for text order to
// match number order up to index 9999.
constexpr int kOrderLines = 200;
// A fixed id lets writeOrder find and delete rows left by a run that ended before removeOrder.
const char* const kOrderId = "OBENCH0000000001";

/// The order's products, spread over the catalogue.
int64_t orderProduct(int i, int64_t products) { return (static_cast<int64_t>(i) * 7919 * 31 + 11) % products; }

// The same customer goes into the order and into the new bill, so the two agree when the order
// number is typed.
std::string customer() { return bench::customerWithRule(0); }

// Deletes before it inserts, lines ahead of the master row, so it can run again on a folder that
// already holds the order.
void writeOrder(Editor& e, int64_t products) {
    db::Connection& c = e.write();
    c.execute("DELETE FROM ORDER_SUB WHERE MASTERBILLID = :ID", {{"ID", kOrderId}});
    c.execute("DELETE FROM ORDER_MASTER WHERE MASTERBILLID = :ID", {{"ID", kOrderId}});
    c.execute("INSERT INTO ORDER_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, DISABLE_FLAG, STOCK_ID, REMARK) "
              "VALUES (:ID, :D, :C, 'False', '01', '200 lines')",
              {{"ID", kOrderId}, {"D", std::string(bench::kToday)}, {"C", customer()}});
    // For i = 7 the key is "240614-090007 000", the quantity 1 + 7 % 5 = 3 and the price 57.
    // Prices run from 50 to 249, so no two lines share one.
    for (int i = 0; i < kOrderLines; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "240614-09%04d 000", i);
        const std::string prod = bench::productId(orderProduct(i, products));
        c.execute("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, QTY, OUT_QTY, GIVE_QTY, "
                  "V_QTY, V_UNIT, B_PRICE, U_DIS, V_GIVE_QTY, STOCK_ID) "
                  "VALUES (:ID, :K, :P, :T, :Q, 0, 0, :VQ, '個', :B, 100, 0, '01')",
                  {{"ID", kOrderId}, {"K", std::string(key)}, {"P", prod}, {"T", prod},
                   {"Q", static_cast<double>(1 + i % 5)}, {"VQ", static_cast<double>(1 + i % 5)},
                   {"B", static_cast<double>(50 + i)}});
    }
}

void removeOrder(Editor& e) {
    db::Connection& c = e.write();
    c.execute("DELETE FROM ORDER_SUB WHERE MASTERBILLID = :ID", {{"ID", kOrderId}});
    c.execute("DELETE FROM ORDER_MASTER WHERE MASTERBILLID = :ID", {{"ID", kOrderId}});
}

std::vector<RecordedPath>& recordedTransfers() {
    static std::vector<RecordedPath> paths;
    return paths;
}

void transferEditor(benchmark::State& state, bool memoShown) {
    Shared& sh = shared();
    Session& s = *sh.session;
    Editor& e = s.ed();
    e.controls.at(ctl::InfoMemo).visible = memoShown;
    StatementRecorder recorder(e);
    auto& recorded = recordedTransfers();
    if (memoShown) recorded.clear();
    double cpu = 0;
    for (auto _ : state) {
        if (e.CDS_SaleMaster.isEditing()) {
            e.CDS_SaleSub.cancelUpdates();
            e.CDS_SaleMaster.cancel();
        }
        e.run([&] { bill::newBill(e); });
        e.run([&] { e.CDS_SaleMaster.field("CUST_ID").setText(customer()); });
        s.takeShown();
        recorder.start();
        const double c0 = threadCpuUs();
        const auto start = std::chrono::steady_clock::now();
        e.run([&] { e.CDS_SaleMaster.field("SOURCEID").setText(kOrderId); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += threadCpuUs() - c0;
        RecordedPath path = recorder.stop();
        state.counters["statements"] = static_cast<double>(path.size());
        if (memoShown && recorded.size() < 64) recorded.push_back(std::move(path));
        const std::string shown = s.takeShown();
        if (e.CDS_SaleSub.recordCount() != kOrderLines) {
            state.SkipWithError(("the order gave " + std::to_string(e.CDS_SaleSub.recordCount()) +
                                 " lines: " + shown).c_str());
            break;
        }
    }
    state.counters["cpu_us"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    if (e.CDS_SaleMaster.isEditing()) {
        e.CDS_SaleSub.cancelUpdates();
        e.CDS_SaleMaster.cancel();
    }
}

void transferBare(benchmark::State& state) { replayRecorded(state, databaseOf(bigFolder()), recordedTransfers()); }

void transferShown(benchmark::State& state) { transferEditor(state, true); }
void transferHidden(benchmark::State& state) { transferEditor(state, false); }

/// Floor: the order and each line's product and stock by key, nothing else, in one transaction.
void transferFloor(benchmark::State& state) {
    const int64_t products = shared().sizes.products;
    Bare b(databaseOf(bigFolder()), Bare::Access::Read);
    // The order as it is written for the measurement, then read back as the transfer reads it.
    auto& order = b.prepare(
        "SELECT S.TEMPPRODID, S.V_UNIT, S.V_QTY, S.U_DIS, S.B_PRICE, S.V_GIVE_QTY, S.STOCK_ID, S.KEYINTIME, "
        "M.CUST_ID, M.REMARK FROM ORDER_SUB S LEFT OUTER JOIN ORDER_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
        "WHERE S.MASTERBILLID = ? AND M.DISABLE_FLAG = 'False' ORDER BY S.KEYINTIME");
    auto& product = b.prepare("select * from PRODUCT where PROD_ID = ?");
    auto& stock = b.prepare("select NOW_QTY, SAFE_QTY from STORE_QTY where PROD_ID = ? and STOCK_ID = ?");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int n = order.set(0, std::string(kOrderId)).fetchAll();
        for (int i = 0; i < kOrderLines; ++i) {
            const std::string prod = bench::productId(orderProduct(i, products));
            n += product.set(0, prod).fetchOne();
            n += stock.set(0, prod).set(1, std::string("01")).fetchOne();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_Transfer200/editor", transferShown)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("BM_Transfer200/editor_narrow", transferHidden)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("BM_Transfer200/bare", transferBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_Transfer200/floor", transferFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
    Editor& e = shared().session->ed();
    if (!e.run([&] { writeOrder(e, shared().sizes.products); })) return 1;
    const int rc = runWithGoals(argc, argv, {
        {"transfer of a 200-line order under 500 ms", "BM_Transfer200/editor", "", 500, "ms", ""},
        {"transfer of a 200-line order, window too narrow for the memo", "BM_Transfer200/editor_narrow", "", 500, "ms", ""},
        {"transfer of a 200-line order, editor vs bare engine (wall)", "BM_Transfer200/editor", "BM_Transfer200/bare", 2, "x", ""},
        {"transfer of a 200-line order, editor vs bare engine (processor)", "BM_Transfer200/editor", "BM_Transfer200/bare", 2, "x", "cpu_us"},
        {"transfer of a 200-line order, statements (editor, bare)", "BM_Transfer200/editor", "BM_Transfer200/bare", 0, "x", "statements"},
        {"transfer of a 200-line order, editor vs floor (order, product, stock)", "BM_Transfer200/editor", "BM_Transfer200/floor", 0, "x", ""},
    });
    e.run([&] { removeOrder(e); });
    shared().session.reset();
    return rc;
}
