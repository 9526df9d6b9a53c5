// Saving a new bill of 10, 100 and 1,000 lines through the bill's save (checks, number, line
// stamping, the write transaction), against the bare engine inserting the same columns of the same
// number of rows in one transaction with statements prepared once. The bills are entered untimed;
// what either side saved is deleted when the benchmark ends.
#include <chrono>

#include "BenchSupport.h"
#include "bill/Bill.h"
#include "bill/save.h"

using namespace morvel;
using namespace morvel::benchsupport;

namespace {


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
    for (auto _ : state) {
        enterBill(s, lines, sh.sizes.products, k);
        const std::string entered = s.takeShown();
        const int rows = s.ed().CDS_SaleSub.recordCount();
        const auto start = std::chrono::steady_clock::now();
        s.ed().run([&] { bill::saveBill(s.ed()); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const std::string shown = s.takeShown();
        if (rows != lines || s.ed().CDS_SaleMaster.isEditing()) {
            state.SkipWithError(("bill not saved (" + std::to_string(rows) + " lines): " + entered + " " + shown).c_str());
            break;
        }
    }
}

template <size_t N>
std::string insertSql(const char* table, const char* const (&cols)[N]) {
    std::string names, marks;
    for (size_t i = 0; i < N; ++i) {
        names += (i ? "," : "") + std::string(cols[i]);
        marks += i ? ",?" : "?";
    }
    return std::string("insert into ") + table + " (" + names + ") values (" + marks + ")";
}

/// Binds a row: the key columns as given, other texts one letter (every text column holds it), numbers 1.
template <size_t N>
void bindRow(Bare::Stmt& st, const char* const (&cols)[N], const std::string& bill, const std::string& key) {
    for (unsigned i = 0; i < N; ++i) {
        const std::string c = cols[i];
        if (c == "MASTERBILLID") st.set(i, bill);
        else if (c == "KEYINTIME") st.set(i, key);
        else {
            try {
                st.set(i, 1.0);
            } catch (const std::logic_error&) {
            }
            try {
                st.set(i, std::string("X"));
            } catch (const std::logic_error&) {
            }
        }
    }
}

void saveBare(benchmark::State& state) {
    shared();
    const int lines = static_cast<int>(state.range(0));
    Bare b(databaseOf(bigFolder()));
    auto& head = b.prepare(insertSql("SAL_MASTER", bill::kHeaderColumns));
    auto& line = b.prepare(insertSql("SAL_SUB", bill::kLineColumns));
    b.commit();
    int n = 0;
    for (auto _ : state) {
        const std::string bill = "TBARE" + std::to_string(lines) + "-" + std::to_string(n++);
        const auto start = std::chrono::steady_clock::now();
        bindRow(head, bill::kHeaderColumns, bill, "");
        head.execute();
        for (int i = 0; i < lines; ++i) {
            bindRow(line, bill::kLineColumns, bill, std::to_string(i));
            line.execute();
        }
        b.commit();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

/// Deletes what the benchmarks saved: the bills of the measuring day and the bare ones.
void cleanUp() {
    db::Connection c("cleanup", db::readNamedConnection(bigFolder()));
    c.open();
    c.startTransaction();
    const db::Params day{{"BILL_DATE", std::string(bench::kToday)}};
    c.execute("delete from SAL_SUB where BILL_DATE = :BILL_DATE", day);
    c.execute("delete from SAL_MASTER where BILL_DATE = :BILL_DATE", day);
    c.execute("delete from TEMP_SALID where BILL_DATE = :BILL_DATE", day);
    c.execute("delete from SAL_SUB where MASTERBILLID starting with 'TBARE'");
    c.execute("delete from SAL_MASTER where MASTERBILLID starting with 'TBARE'");
    c.commit();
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
    const int rc = runWithGoals(argc, argv, goals);
    shared().session.reset();
    cleanUp();
    return rc;
}
