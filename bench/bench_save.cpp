// Saving a new bill of 10, 100 and 1,000 lines through the bill's save (checks, number, line
// stamping, the write transaction), against the bare engine inserting the same rows (the editor's
// saved bills, copied under other numbers) in one transaction with statements prepared once. The
// bills are entered untimed; what either side saved is deleted when the benchmark ends.
#include <array>
#include <chrono>
#include <ctime>

#include "BenchSupport.h"
#include "bill/Bill.h"
#include "bill/numbering.h"
#include "bill/save.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {

/// This thread's processor time, in milliseconds.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// Plain products (no offer), spread over the catalogue.
int64_t plainProduct(int64_t k, int64_t products) {
    int64_t p = (k * 7919) % products;
    while (bench::isQuoted(p) || bench::isPromoted(p)) p = (p + 1) % products;
    return p;
}

void enterBill(Session& s, int lines, int64_t products, int64_t& k) {
    Editor& e = s.ed();
    e.run([&] { bill::newBill(e); });
    e.run([&] {
        e.CDS_SaleMaster.field("CUST_ID").set(bench::customerWithRule(0));
        // What the customer's row brings to the header (K000000: salesperson E001, tax kind 0).
        e.CDS_SaleMaster.field("SALES_ID").set("E001");
        e.CDS_SaleMaster.field("SALES_NAME").set("王大明");
        e.CDS_SaleMaster.field("TAX_KIND").set("0");
        if (e.CDS_SaleMaster.field("STOCK_ID").text().empty()) e.CDS_SaleMaster.field("STOCK_ID").set("01");
    });
    for (int i = 0; i < lines; ++i) {
        e.run([&] {
            e.CDS_SaleSub.append();
            e.CDS_SaleSub.field("TEMPPRODID").set(bench::productId(plainProduct(k++, products)));
            e.CDS_SaleSub.post();
        });
    }
}

void saveEditor(benchmark::State& state) {
    Shared& sh = shared();
    Session& s = *sh.session;
    s.ed().settings.PROD_CODE = 0;
    const int lines = static_cast<int>(state.range(0));
    int64_t k = 0;
    // A first save prepares the statements.
    enterBill(s, 2, sh.sizes.products, k);
    s.ed().run([&] { bill::saveBill(s.ed()); });
    s.takeShown();
    uint64_t writes = 0;
    double cpu = 0;
    for (auto _ : state) {
        enterBill(s, lines, sh.sizes.products, k);
        const std::string entered = s.takeShown();
        const int rows = s.ed().CDS_SaleSub.recordCount();
        const uint64_t before = writeCalls();
        const double cpu0 = cpuMs();
        const auto start = std::chrono::steady_clock::now();
        s.ed().run([&] { bill::saveBill(s.ed()); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += cpuMs() - cpu0;
        writes += writeCalls() - before;
        const std::string shown = s.takeShown();
        if (rows != lines || s.ed().CDS_SaleMaster.isEditing()) {
            state.SkipWithError(("bill not saved (" + std::to_string(rows) + " lines): " + entered + " " + shown).c_str());
            break;
        }
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

/// The bill number alone: its own short transaction on the counter row, committed before the save.
void allocateOnly(benchmark::State& state) {
    Session& s = *shared().session;
    Editor& e = s.ed();
    uint64_t writes = 0;
    for (auto _ : state) {
        const uint64_t before = writeCalls();
        const auto start = std::chrono::steady_clock::now();
        e.run([&] { bill::allocateNumber(e, bench::kToday, "01"); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        writes += writeCalls() - before;
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
}

template <size_t N>
std::string insertSql(const char* table, const std::array<const char*, N>& cols) {
    std::string names, marks;
    for (size_t i = 0; i < N; ++i) {
        names += (i ? "," : "") + std::string(cols[i]);
        marks += i ? ",?" : "?";
    }
    return std::string("insert into ") + table + " (" + names + ") values (" + marks + ")";
}

using Row = std::vector<Value>;

/// The rows of one stored bill, in the given columns.
template <size_t N>
std::vector<Row> storedRows(db::Connection& c, const char* table, const std::array<const char*, N>& cols,
                            const std::string& bill) {
    std::string names;
    for (size_t i = 0; i < N; ++i) names += (i ? "," : "") + std::string(cols[i]);
    auto q = c.query("select " + names + " from " + table + " where MASTERBILLID = :MASTERBILLID order by 1, 2",
                     {{"MASTERBILLID", bill}});
    std::vector<Row> rows;
    for (; !q->eof(); q->next()) {
        Row r;
        for (size_t i = 0; i < N; ++i) r.push_back(q->value(static_cast<int>(i)));
        rows.push_back(std::move(r));
    }
    return rows;
}

/// Binds a stored row under another bill number (column 0 is MASTERBILLID).
void bindRow(Bare::Stmt& st, const Row& row, const std::string& bill) {
    st.set(0, bill);
    for (unsigned i = 1; i < row.size(); ++i) {
        const Value& v = row[i];
        if (v.isNull()) st.setNull(i);
        else if (v.isText()) st.set(i, v.toText());
        else st.set(i, v.toNumber());
    }
}

/// The bills the editor saved with `lines` lines, header and lines as stored: the bare engine inserts
/// the same rows (same products, customers and dates, so the same index pages) under its own numbers.
std::vector<std::pair<Row, std::vector<Row>>> editorBills(int lines) {
    db::Connection c("bare", db::readNamedConnection(bigFolder()));
    c.open();
    std::vector<std::string> numbers;
    {
        auto q = c.query("select MASTERBILLID from SAL_SUB where BILL_DATE = :BILL_DATE and MASTERBILLID not "
                         "starting with 'TBARE' group by MASTERBILLID having count(*) = :N order by 1",
                         {{"BILL_DATE", std::string(bench::kToday)}, {"N", lines}});
        for (; !q->eof(); q->next()) numbers.push_back(q->text(0));
    }
    std::vector<std::pair<Row, std::vector<Row>>> bills;
    for (const auto& n : numbers) {
        auto head = storedRows(c, "SAL_MASTER", bill::kHeaderColumns, n);
        if (head.size() == 1) bills.emplace_back(head[0], storedRows(c, "SAL_SUB", bill::kLineColumns, n));
    }
    c.close();
    return bills;
}

void saveBare(benchmark::State& state) {
    shared();
    const int lines = static_cast<int>(state.range(0));
    const auto bills = editorBills(lines);
    if (bills.empty()) {
        state.SkipWithError("no bill of this size saved by the editor to copy (run the editor's benchmark first)");
        for (auto _ : state) {
        }
        return;
    }
    Bare b(databaseOf(bigFolder()));
    auto& head = b.prepare(insertSql("SAL_MASTER", bill::kHeaderColumns));
    auto& line = b.prepare(insertSql("SAL_SUB", bill::kLineColumns));
    b.commit();
    int n = 0;
    uint64_t writes = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto& [header, rows] = bills[static_cast<size_t>(n) % bills.size()];
        const std::string bill = "TBARE" + std::to_string(lines) + "-" + std::to_string(n++);
        const uint64_t before = writeCalls();
        const double cpu0 = cpuMs();
        const auto start = std::chrono::steady_clock::now();
        bindRow(head, header, bill);
        head.execute();
        for (const Row& r : rows) {
            bindRow(line, r, bill);
            line.execute();
        }
        b.commit();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += cpuMs() - cpu0;
        writes += writeCalls() - before;
    }
    state.counters["writes"] = benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

/// Deletes what the benchmarks saved: the bills of the measuring day and the bare ones. The day's
/// number counter stays, so the next run saves under fresh numbers rather than over the deleted ones.
void cleanUp() {
    db::Connection c("cleanup", db::readNamedConnection(bigFolder()));
    c.open();
    c.startTransaction();
    const db::Params day{{"BILL_DATE", std::string(bench::kToday)}};
    c.execute("delete from SAL_SUB where BILL_DATE = :BILL_DATE", day);
    c.execute("delete from SAL_MASTER where BILL_DATE = :BILL_DATE", day);
    c.execute("delete from SAL_SUB where MASTERBILLID starting with 'TBARE'");
    c.execute("delete from SAL_MASTER where MASTERBILLID starting with 'TBARE'");
    c.commit();
    // Visit what was deleted so the engine collects it now: otherwise the next run's first reads of
    // these products would collect it, and its saves would wait for those pages to be written.
    for (const char* table : {"SAL_SUB", "SAL_MASTER"}) {
        c.query(std::string("select count(*) from ") + table + " where BILL_DATE = :BILL_DATE", day);
        c.query(std::string("select count(*) from ") + table + " where MASTERBILLID starting with 'TBARE'");
    }
    c.close();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Goal> goals;
    for (int lines : {10, 100, 1000}) {
        const int iterations = lines == 1000 ? 5 : lines == 100 ? 20 : 60;
        benchmark::RegisterBenchmark("BM_Save/editor", saveEditor)
            ->Arg(lines)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Save/bare", saveBare)
            ->Arg(lines)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
        const std::string n = std::to_string(lines);
        goals.push_back({"save " + n + " lines vs bare insert", "BM_Save/editor/" + n, "BM_Save/bare/" + n, 1.5, "x", ""});
    }
    benchmark::RegisterBenchmark("BM_Save/number", allocateOnly)
        ->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
    const int rc = runWithGoals(argc, argv, goals);
    shared().session.reset();
    cleanUp();
    return rc;
}
