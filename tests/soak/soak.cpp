// Soak: several editor processes on one private Firebird server on 127.0.0.1, each a workstation doing
// mixed work on the same bills for a while (new bills, invoice numbers, edits, deletions, approvals);
// then the database is checked against what every workstation says it saved, deleted and approved,
// and the counts are printed. Exit status 0 when every check holds.
//
//   morvel_soak [--seconds N] [--workers N] [--kill-server N] [--keep]
//
// --kill-server N kills the server outright N times, evenly spread over the run, and starts it again
// at once; every workstation must save again within 10 s of each restart.
//   morvel_soak --worker DIR ID SECONDS REPORT     (started by the above)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Worker.h"
#include "demo/DemoData.h"
#include "entry/WorkFolder.h"
#include "lines/Decimal.h"
#include "platform/db/Database.h"
#include "support/FbServer.h"
#include "support/TestDb.h"

extern char** environ;

using namespace morvel;
namespace fs = std::filesystem;

namespace {

// Splits a report line and keeps empty fields, since the callers address fields by position. An
// empty line gives an empty vector.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(line);
    while (std::getline(in, cur, sep)) out.push_back(cur);
    // getline yields nothing after a final separator, so the last empty field is added here. A
    // saved line with no line keys ends in a tab: without this it would have 9 fields instead of
    // 10 and the reader would pass over it.
    if (!line.empty() && line.back() == sep) out.emplace_back();
    return out;
}

// Must format as number() in Worker.cpp does, because quantities are compared as part of a text: 3
// becomes "3.0000" on both sides.
std::string money(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}
// The reports carry four decimals, so a value read back can differ slightly from the stored one.
// The tolerance absorbs that and still tells amounts one hundredth apart.
bool same(double a, double b) { return std::fabs(a - b) < 0.005; }
bool same(const std::string& a, double b) { return same(std::atof(a.c_str()), b); }

// One "saved" line of a report. It is filled by position in runSoak, so the order of the members
// matters there. The totals stay text until same() compares them.
struct Save {
    std::string kind, note, invoice, keys;
    std::string totalMoney, totalAmt, totalTax, lineMoney;
};

struct StoredBill {
    std::string note, invoice, agree;
    double totalMoney = 0, totalAmt = 0, totalTax = 0, taxFree = 0, lineMoney = 0;
    // Summed exactly, as the editor sums it: a binary sum of amounts ending in .5 may land either
    // side of the half, by the order the rows come in.
    lines::Decimal lineAmount;
    std::multiset<std::string> keys;
    int lines = 0;
};

// Starts this same executable again in worker mode and returns without waiting for it. The
// argument order must agree with what main reads after --worker.
pid_t startWorker(const std::string& dir, int id, int seconds, const std::string& report) {
    const std::string self = fs::read_symlink("/proc/self/exe");
    std::vector<std::string> args = {self, "--worker", dir, std::to_string(id), std::to_string(seconds), report};
    // These pointers refer into the strings of args, which must therefore not change or go away
    // before the spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Passing environ on gives the worker the ISC_USER and ISC_PASSWORD that runSoak set, so they
    // must be set before the first worker starts. posix_spawn does not search PATH, hence the full
    // path read from /proc.
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start a worker");
    return pid;
}

// Folds both ways of ending into one number, as a shell does: a worker that returns 1 gives 1, one
// killed by signal 9 gives 128 + 9 = 137. Anything but 0 counts as a failure.
int waitExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int64_t wallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

/// What happened (counts) and what must not happen (faults, with the first details), gathered over
/// the run and printed at its end.
struct Findings {
    std::map<std::string, int64_t> counts;
    std::map<std::string, int64_t> faults;
    std::vector<std::string> details;

    void fault(const std::string& what, const std::string& detail) {
        ++faults[what];
        note(what + ": " + detail);
    }
    void note(const std::string& detail) {
        if (details.size() < 40) details.push_back(detail);
    }
    int64_t faultCount() const {
        int64_t n = 0;
        for (const auto& [what, count] : faults) n += count;
        return n;
    }
};

/// What the workstations say they did, from their report files.
struct Reports {
    std::map<std::string, std::vector<Save>> saves;
    std::set<std::string> deleted;
    /// Deletes the lost server cut short before the workstation could tell whether they were committed.
    std::set<std::string> deletesCutShort;
    std::map<std::string, std::vector<std::string>> approvals;  // bill -> the version each approval saw
    std::map<std::string, int> newNumbers;
    std::vector<double> latencies;
    std::map<int64_t, int64_t> perMinute;
    std::vector<std::vector<int64_t>> savedAt;  // wall-clock ms of each worker's saves
};

using StoredBills = std::map<std::string, StoredBill>;

int64_t countOf(db::Connection& check, const std::string& sql) {
    auto q = check.query(sql);
    return q->eof() ? int64_t(0) : q->value(0).toInteger();
}

constexpr const char* kOthersTransactions =
    "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION";

/// A demo work folder on the server's database, registered as by an earlier start so the
/// workstations meet on the bills from the first moment.
InitOptions prepareHost(const test::FbServer& server, const std::string& dbPath, const std::string& dir) {
    InitOptions o;
    o.demo = true;
    o.demoLoader = &loadDemoData;
    o.server = server.address(dbPath);
    initWorkFolder(dir, o);
    return o;
}

void registerForm(db::Connection& check) {
    check.execute("INSERT INTO SYS_FORMDATA (FORM_NAME, FORM_CAPTION, MASTER_TABLE) "
                  "SELECT 'FormMorvel', '銷售單據維護', 'SAL_MASTER' FROM RDB$DATABASE WHERE NOT EXISTS "
                  "(SELECT 1 FROM SYS_FORMDATA WHERE FORM_NAME = 'FormMorvel')");
}

/// Kills the server and starts it again, evenly over the run (none in its last tenth, so every
/// workstation has time to come back before it ends); the wall-clock ms when it listened again.
std::vector<int64_t> killServerEvenly(test::FbServer& server, int64_t startedMs, int seconds, int kills) {
    std::vector<int64_t> restarts;
    for (int k = 1; k <= kills; ++k) {
        const int64_t at = startedMs + static_cast<int64_t>(seconds) * 1000 * k / (kills + 1) * 9 / 10;
        while (wallMs() < at) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int64_t killed = wallMs();
        server.kill();
        server.restart();
        restarts.push_back(wallMs());
        std::cout << "server killed at " << (killed - startedMs) / 1000.0 << " s, listening again after "
                  << restarts.back() - killed << " ms\n"
                  << std::flush;
    }
    return restarts;
}

void waitForWorkers(const std::vector<pid_t>& pids, Findings& found) {
    for (size_t i = 0; i < pids.size(); ++i)
        if (int rc = waitExit(pids[i]); rc != 0)
            found.fault("workstations that failed", "worker " + std::to_string(i) + " exit " + std::to_string(rc));
}

/// One line of worker w's report.
void readReportLine(const std::string& line, size_t w, int64_t startedMs, Reports& said, Findings& found) {
    auto f = split(line, '\t');
    if (f.empty()) return;
    const std::string worker = "worker " + std::to_string(w);
    if (f[0] == "saved" && f.size() >= 10) {
        Save s{f[1], f[3], f[8], f[9], f[4], f[5], f[6], f[7]};
        if (s.kind != "edit") ++said.newNumbers[f[2]];
        said.saves[f[2]].push_back(s);
    } else if (f[0] == "timing" && f.size() >= 4) {
        const int64_t at = std::atoll(f[2].c_str());
        said.latencies.push_back(std::atof(f[3].c_str()));
        ++said.perMinute[(at - startedMs) / 60000];
        said.savedAt[w].push_back(at);
    } else if (f[0] == "wrongbill" && f.size() >= 3) {
        found.fault("edits saved on another bill", worker + " saved " + f[1] + " for " + f[2]);
    } else if (f[0] == "deleted" && f.size() >= 2) {
        said.deleted.insert(f[1]);
    } else if (f[0] == "deletecutshort" && f.size() >= 2) {
        said.deletesCutShort.insert(f[1]);
    } else if (f[0] == "approved" && f.size() >= 3) {
        said.approvals[f[1]].push_back(f[2]);
    } else if (f[0] == "count" && f.size() >= 3) {
        found.counts[f[1]] += std::atoll(f[2].c_str());
    } else if (f[0] == "transactions" && f.size() >= 3) {
        if (f[1] != f[2])
            found.fault("workstations that leaked a transaction",
                        worker + " " + f[1] + " -> " + f[2] + (f.size() > 3 ? " " + f[3] : ""));
    } else if (f[0] == "fault") {
        found.fault("workstation faults", worker + ": " + (f.size() > 1 ? f[1] : ""));
    } else if (f[0] == "refused" && f.size() >= 4 && f[3].find("error:") != std::string::npos) {
        found.note("note: " + line);
    }
}

Reports readReports(const std::vector<std::string>& files, int64_t startedMs, Findings& found) {
    Reports said;
    said.savedAt.resize(files.size());
    for (size_t w = 0; w < files.size(); ++w) {
        std::ifstream in(files[w]);
        for (std::string line; std::getline(in, line);) readReportLine(line, w, startedMs, said, found);
    }
    return said;
}

/// What the database holds of the soak's bills.
StoredBills readStoredBills(db::Connection& check) {
    StoredBills stored;
    for (auto q = check.query("SELECT MASTERBILLID, NOTE, INVOICE_NUM, TOTAL_MONEY, TOTAL_AMT, TOTAL_TAX, TFREE_AMT, "
                              "AGREE FROM SAL_MASTER WHERE NOTE STARTING WITH 'soak'");
         !q->eof(); q->next()) {
        StoredBill& b = stored[q->text(0)];
        b.note = q->text(1);
        b.invoice = q->text(2);
        b.agree = q->text("AGREE");
        b.totalMoney = q->number("TOTAL_MONEY");
        b.totalAmt = q->number("TOTAL_AMT");
        b.totalTax = q->number("TOTAL_TAX");
        b.taxFree = q->number("TFREE_AMT");
    }
    for (auto q = check.query("SELECT s.MASTERBILLID, s.PROD_ID, s.V_QTY, s.TAMT, s.AMT FROM SAL_SUB s JOIN SAL_MASTER m "
                              "ON m.MASTERBILLID = s.MASTERBILLID WHERE m.NOTE STARTING WITH 'soak'");
         !q->eof(); q->next()) {
        StoredBill& b = stored[q->text(0)];
        b.keys.insert(q->text(1) + "*" + money(q->number("V_QTY")));
        b.lineMoney += q->number("TAMT");
        b.lineAmount = b.lineAmount + lines::Decimal::of(q->number("AMT"));
        ++b.lines;
    }
    return stored;
}

/// Every saved bill is stored as one of its saves (or deleted); how many saves a later one replaced.
int64_t checkSavedBills(const Reports& said, const StoredBills& stored, Findings& found) {
    for (const auto& [id, n] : said.newNumbers)
        if (n > 1) found.fault("bill numbers issued twice", id + " issued " + std::to_string(n) + " times");
    int64_t superseded = 0;
    for (const auto& [id, list] : said.saves) {
        auto it = stored.find(id);
        if (it == stored.end()) {
            if (!said.deleted.count(id) && !said.deletesCutShort.count(id))
                found.fault("bills lost", id + " saved but neither stored nor deleted");
            continue;
        }
        const StoredBill& b = it->second;
        const Save* match = nullptr;
        for (const Save& s : list)
            if (s.note == b.note) match = &s;
        if (!match) {
            found.fault("bills stored in a version nobody saved", id + " holds " + b.note);
            continue;
        }
        superseded += static_cast<int64_t>(list.size()) - 1;
        std::string keys;
        for (const auto& k : b.keys) keys += (keys.empty() ? "" : ",") + k;
        if (keys != match->keys)
            found.fault("bills stored with other lines", id + " " + b.note + ": " + keys + " saved " + match->keys);
        if (!same(match->totalMoney, b.totalMoney) || !same(match->totalAmt, b.totalAmt) ||
            !same(match->totalTax, b.totalTax) || !same(match->lineMoney, b.lineMoney))
            found.fault("bills stored with other totals", id + " " + b.note);
        if (match->invoice != b.invoice) found.fault("bills stored with another invoice number", id);
    }
    return superseded;
}

/// Every stored bill was saved by someone, not deleted, and its header agrees with its lines.
void checkStoredBills(const Reports& said, const StoredBills& stored, Findings& found) {
    for (const auto& [id, b] : stored) {
        if (said.deleted.count(id)) found.fault("deleted bills still stored", id);
        if (!said.saves.count(id)) found.fault("bills nobody saved", id);
        if (b.lines == 0) found.fault("headers without lines", id);
        // Tax added: the subtotal and the tax-free total are the lines' amounts rounded to whole units.
        if (!same(b.totalAmt + b.taxFree, b.lineAmount.rounded(0).toDouble()))
            found.fault("headers whose subtotal is not the sum of their lines", id + " " + b.note);
        if (!same(b.totalMoney, b.totalAmt + b.totalTax + b.taxFree))
            found.fault("headers whose total is not subtotal + tax", id + " " + b.note);
        // The total's shares on the lines are whole units, each at most the remainder: what does not
        // divide evenly stays on no line, less than one unit per line.
        if (b.lineMoney > b.totalMoney + 0.005 || b.totalMoney - b.lineMoney > b.lines)
            found.fault("headers whose total is not shared over their lines", id + " " + b.note);
        else if (!same(b.totalMoney, b.lineMoney))
            ++found.counts["bills whose total leaves a remainder on no line"];
    }
}

/// An approved bill stays approved (no edit saved over it puts the mark back) and keeps the version it
/// was approved in (every later edit refused); only an approval sets the mark.
void checkApprovals(const Reports& said, const StoredBills& stored, Findings& found) {
    int64_t approvedStored = 0;
    for (const auto& [id, notes] : said.approvals) {
        auto it = stored.find(id);
        if (it == stored.end()) {
            if (!said.deleted.count(id) && !said.deletesCutShort.count(id)) found.fault("approved bills lost", id);
            continue;
        }
        ++approvedStored;
        if (it->second.agree != "Y") found.fault("approvals undone by a save", id + " " + it->second.note);
        for (const auto& note : notes)
            if (note != it->second.note)
                found.fault("bills edited after their approval",
                            id + " approved as " + note + ", holds " + it->second.note);
    }
    for (const auto& [id, b] : stored)
        if (b.agree == "Y" && !said.approvals.count(id)) found.fault("bills approved by nobody", id);
    found.counts["approved bills still stored"] = approvedStored;
}

/// Every invoice number on one bill only, every range released; how many numbers were used.
size_t checkInvoiceNumbers(const Reports& said, db::Connection& check, Findings& found) {
    std::map<std::string, std::set<std::string>> invoiceBills;
    for (const auto& [id, list] : said.saves)
        for (const Save& s : list)
            if (!s.invoice.empty()) invoiceBills[s.invoice].insert(id);
    for (const auto& [num, ids] : invoiceBills)
        if (ids.size() > 1) found.fault("invoice numbers used twice", num);
    if (int64_t n = countOf(check, "SELECT COUNT(*) FROM (SELECT INVOICE_NUM FROM SAL_MASTER WHERE INVOICE_NUM > '' "
                                   "GROUP BY INVOICE_NUM HAVING COUNT(*) > 1)"))
        found.fault("invoice numbers stored twice", std::to_string(n));
    if (int64_t n = countOf(check, "SELECT COUNT(*) FROM EINVOICE_WORD WHERE STATE = 'E'"))
        found.fault("invoice ranges left locked", std::to_string(n));
    return invoiceBills.size();
}

/// Save latency, saves per minute and the last minute's throughput against the first.
void printSpeed(const Reports& said, int seconds) {
    const auto& latencies = said.latencies;
    std::cout << "save latency (" << latencies.size() << " saves): p50 " << money(percentile(latencies, 0.50))
              << " ms, p99 " << money(percentile(latencies, 0.99)) << " ms, max "
              << money(latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end())) << " ms\n";
    auto perMinute = said.perMinute;
    std::cout << "saves per minute:";
    for (int64_t m = 0; m * 60 < seconds; ++m) std::cout << " " << perMinute[m];
    std::cout << "\n";
    if (seconds >= 120) {
        const int64_t last = (seconds - 1) / 60;
        const double first = static_cast<double>(perMinute[0]);
        // The last minute counts as a whole one only when the run covers it whole.
        const double lastCount = static_cast<double>(perMinute[last]) * 60.0 / std::min<int64_t>(60, seconds - last * 60);
        std::cout << "throughput in the last minute: " << money(first > 0 ? 100.0 * lastCount / first : 0)
                  << " % of the first\n";
    }
}

/// Every workstation saved again within 10 s of each restart of the server.
void checkRestarts(const Reports& said, const std::vector<int64_t>& restarts, Findings& found) {
    for (size_t r = 0; r < restarts.size(); ++r) {
        int64_t worst = 0;
        for (size_t w = 0; w < said.savedAt.size(); ++w) {
            int64_t first = -1;
            for (int64_t t : said.savedAt[w])
                if (t >= restarts[r] && (first < 0 || t < first)) first = t;
            const int64_t delay = first < 0 ? -1 : first - restarts[r];
            if (delay < 0 || delay > 10000)
                found.fault("workstations not saving within 10 s of a restart",
                            "worker " + std::to_string(w) + " after restart " + std::to_string(r + 1) + ": " +
                                (delay < 0 ? std::string("never") : std::to_string(delay) + " ms"));
            worst = std::max(worst, delay < 0 ? INT64_MAX : delay);
        }
        std::cout << "restart " << r + 1 << ": every workstation saved again within "
                  << (worst == INT64_MAX ? std::string("never") : std::to_string(worst) + " ms") << "\n";
    }
}

constexpr const char* kChecks[] = {"bill numbers issued twice",
                                   "edits saved on another bill",
                                   "workstations not saving within 10 s of a restart",
                                   "bills lost",
                                   "bills stored in a version nobody saved",
                                   "bills stored with other lines",
                                   "bills stored with other totals",
                                   "bills stored with another invoice number",
                                   "deleted bills still stored",
                                   "bills nobody saved",
                                   "approved bills lost",
                                   "approvals undone by a save",
                                   "bills edited after their approval",
                                   "bills approved by nobody",
                                   "headers without lines",
                                   "headers whose subtotal is not the sum of their lines",
                                   "headers whose total is not subtotal + tax",
                                   "headers whose total is not shared over their lines",
                                   "lines without a header",
                                   "invoice numbers used twice",
                                   "invoice numbers stored twice",
                                   "invoice ranges left locked",
                                   "transactions left on the server",
                                   "workstations that leaked a transaction",
                                   "workstations that failed",
                                   "workstation faults"};

/// Prints every check and the verdict; true when no check failed and enough work was done.
bool printVerdict(Findings& found) {
    std::cout << "checks:\n";
    for (const char* c : kChecks) std::cout << "  " << c << ": " << found.faults[c] << "\n";
    for (const auto& d : found.details) std::cout << "  " << d << "\n";
    const int64_t bad = found.faultCount();
    auto& counts = found.counts;
    const bool enoughWork =
        counts["new saved"] + counts["invoice saved"] > 0 && counts["edit saved"] > 0 && counts["approved"] > 0;
    if (!enoughWork) std::cout << "  too little work was done to prove anything\n";
    std::cout << (bad == 0 && enoughWork ? "soak: PASS\n" : "soak: FAIL\n");
    return bad == 0 && enoughWork;
}

int runSoak(int seconds, int workers, int kills, bool keep) {
    test::FbServer server;
    ::setenv("ISC_USER", server.user().c_str(), 1);
    ::setenv("ISC_PASSWORD", server.password().c_str(), 1);
    const std::string base = test::makeTestDir("soak");
    const std::string dir = base + "/host";
    const std::string dbPath = server.dir() + "/soak.fdb";
    const InitOptions o = prepareHost(server, dbPath, dir);

    db::Connection check("Check", server.config(dbPath));
    check.open();
    const int64_t transactionsBefore = countOf(check, kOthersTransactions);
    registerForm(check);

    std::cout << "soak: " << workers << " workstations for " << seconds << " s on " << o.server << "\n" << std::flush;
    std::vector<pid_t> pids;
    std::vector<std::string> reports;
    const int64_t startedMs = wallMs();
    for (int i = 0; i < workers; ++i) {
        reports.push_back(base + "/worker" + std::to_string(i) + ".tsv");
        pids.push_back(startWorker(dir, i, seconds, reports.back()));
    }
    const std::vector<int64_t> restarts = killServerEvenly(server, startedMs, seconds, kills);
    Findings found;
    waitForWorkers(pids, found);

    const Reports said = readReports(reports, startedMs, found);
    const StoredBills stored = readStoredBills(check);
    const int64_t superseded = checkSavedBills(said, stored, found);
    checkStoredBills(said, stored, found);
    checkApprovals(said, stored, found);
    if (int64_t n = countOf(check, "SELECT COUNT(*) FROM SAL_SUB s WHERE NOT EXISTS (SELECT 1 FROM SAL_MASTER m WHERE "
                                   "m.MASTERBILLID = s.MASTERBILLID)"))
        found.fault("lines without a header", std::to_string(n));
    const size_t invoicesUsed = checkInvoiceNumbers(said, check, found);
    const int64_t transactionsAfter = countOf(check, kOthersTransactions);
    if (transactionsAfter != transactionsBefore)
        found.fault("transactions left on the server",
                    std::to_string(transactionsBefore) + " before, " + std::to_string(transactionsAfter) + " after");

    int64_t storedLines = 0;
    for (const auto& [id, b] : stored) storedLines += b.lines;
    auto& counts = found.counts;
    counts["bills stored"] = static_cast<int64_t>(stored.size());
    counts["lines stored"] = storedLines;
    counts["bills deleted (distinct)"] = static_cast<int64_t>(said.deleted.size());
    counts["deletes cut short by a lost server"] = static_cast<int64_t>(said.deletesCutShort.size());
    counts["invoice numbers used"] = static_cast<int64_t>(invoicesUsed);
    counts["edits superseded by a later save"] = superseded;
    counts["server transactions of other attachments at the end"] = transactionsAfter;
    std::cout << "counts:\n";
    for (const auto& [what, n] : counts) std::cout << "  " << what << ": " << n << "\n";
    std::cout << "  server transactions of other attachments at the start: " << transactionsBefore << "\n";
    printSpeed(said, seconds);
    checkRestarts(said, restarts, found);
    const bool passed = printVerdict(found);
    check.close();
    if (!keep && found.faultCount() == 0) {
        std::error_code ec;
        fs::remove_all(base, ec);
    } else {
        std::cout << "reports kept in " << base << "\n";
    }
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--worker") {
        if (args.size() != 5) return 2;
        return soak::runWorker(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), args[4]);
    }
    int seconds = 600, workers = 4, kills = 0;
    bool keep = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) seconds = std::atoi(args[++i].c_str());
        else if (args[i] == "--workers" && i + 1 < args.size()) workers = std::atoi(args[++i].c_str());
        else if (args[i] == "--kill-server" && i + 1 < args.size()) kills = std::atoi(args[++i].c_str());
        else if (args[i] == "--keep") keep = true;
        else {
            std::cerr << "usage: morvel_soak [--seconds N] [--workers N] [--kill-server N] [--keep]\n";
            return 2;
        }
    }
    try {
        return runSoak(seconds, workers, kills, keep);
    } catch (const std::exception& e) {
        std::cerr << "soak: " << e.what() << "\n";
        return 1;
    }
}
