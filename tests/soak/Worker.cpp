#include "Worker.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "assembly/Assembly.h"
#include "entry/Editor.h"
#include "entry/Json.h"
#include "entry/Toolbar.h"
#include "platform/db/Database.h"
#include "assembly/Script.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/Prompter.h"

namespace morvel::soak {
namespace {

std::string quoted(const std::string& s) { return json::quote(s); }

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

/// One workstation: an Editor on the folder driven by operator commands, as `morvel script` drives it.
class Workstation {
public:
    Workstation(const std::string& dir, int id, unsigned seed, std::ostream& report)
        : id_(id), rng_(seed), report_(report) {
        // Lines are keyed by their entry time: each workstation's clock runs in a span of its own, as
        // real clocks a moment apart would, so two never enter the same key into one bill.
        clock_.set(DateTime{2008, 2, 27, 8 + id / 6, (id % 6) * 10, 0, 0});
        ed_ = makeEditor(dir, prompter_, clock_, launcher_);
        runner_ = std::make_unique<script::Runner>(*ed_, prompter_, clock_, screen_);
        if (!ed_->run([this] { shown_ = ed_->show(); }) || !shown_) throw std::runtime_error("the editor did not open");
        pickMasters();
        transactionsAtStart_ = ownTransactions();
    }

    /// One operation picked at random. A server that went away meanwhile ends the operation as the
    /// operator would meet it (the editor shows the error; what the worker asks the database itself
    /// fails): the bill being entered is dropped and the next operation, a moment later, connects anew.
    void step() {
        const int roll = std::uniform_int_distribution<int>(0, 99)(rng_);
        try {
            if (roll < 35) newBill(false);
            else if (roll < 50) newBill(true);
            else if (roll < 82) editBill();
            else if (roll < 95) deleteBill();
            else approveBill();
        } catch (const db::DatabaseError& e) {
            if (!e.isConnectionLost()) throw;
            ++counts["operations cut short by a lost server"];
            if (!browsing()) key("F9");
            seen();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    /// Read-write transactions open on this process's attachments, now and when the editor had just
    /// opened. (Each connection's shared read-only read-committed transaction holds nothing back, and
    /// after a server restart its connections have new ones.)
    /// The monitoring tables are read in a transaction of their own: a transaction keeps the snapshot
    /// of them it first took, which the shared read transaction would keep for the whole run.
    int64_t ownTransactions() {
        // An idle attachment's entry in the monitoring tables is what it last published, so the
        // write connection says a word first (its own read-only lookup) to show its present state.
        ed_->write().query("SELECT 1 FROM RDB$DATABASE");
        auto q = ed_->read().selectOnly(
            "SELECT COUNT(*) FROM MON$TRANSACTIONS t JOIN MON$ATTACHMENTS a ON a.MON$ATTACHMENT_ID = "
            "t.MON$ATTACHMENT_ID WHERE a.MON$REMOTE_PID = :PID AND t.MON$READ_ONLY = 0",
            {{"PID", static_cast<int64_t>(::getpid())}});
        return q->eof() ? 0 : q->value(0).toInteger();
    }
    int64_t transactionsAtStart() const { return transactionsAtStart_; }
    /// The open transactions of this process, one text each (attachment, read-only, isolation, age).
    std::string ownTransactionList() {
        std::string out;
        for (auto q = ed_->read().selectOnly(
                 "SELECT t.MON$ATTACHMENT_ID, t.MON$READ_ONLY, t.MON$ISOLATION_MODE, t.MON$TRANSACTION_ID, "
                 "a.MON$ATTACHMENT_ID = CURRENT_CONNECTION FROM MON$TRANSACTIONS t JOIN MON$ATTACHMENTS a ON "
                 "a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID WHERE a.MON$REMOTE_PID = :PID",
                 {{"PID", static_cast<int64_t>(::getpid())}});
             !q->eof(); q->next())
            out += "att " + q->text(0) + " ro " + q->text(1) + " iso " + q->text(2) + " tra " + q->text(3) +
                   (q->value(4).toInteger() ? " (read connection)" : "") + "; ";
        if (ed_->write().inTransaction()) out += "the write connection holds an open transaction; ";
        for (auto q = ed_->read().selectOnly(
                 "SELECT ts.MON$TABLE_NAME, r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES, "
                 "r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS FROM MON$TRANSACTIONS t JOIN MON$ATTACHMENTS a ON "
                 "a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID JOIN MON$TABLE_STATS ts ON ts.MON$STAT_ID = t.MON$STAT_ID "
                 "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = ts.MON$RECORD_STAT_ID WHERE a.MON$REMOTE_PID = :PID AND "
                 "t.MON$READ_ONLY = 0",
                 {{"PID", static_cast<int64_t>(::getpid())}});
             !q->eof(); q->next())
            out += "read-write transaction's table " + q->text(0) + " ins " + q->text(1) + " upd " + q->text(2) + " del " + q->text(3) + " read " + q->text(4) + "; ";
        return out;
    }

    bool close() { return ed_->close(); }

    std::map<std::string, int> counts;

private:
    void run(const std::string& json) { runner_->run(json); }
    void key(const char* k) { run(std::string("{\"key\":\"") + k + "\"}"); }
    void setMaster(const std::string& field, const std::string& value) {
        run("{\"set\":\"CDS_SaleMaster." + field + "\",\"value\":" + quoted(value) + "}");
    }
    void setLine(const std::string& field, const std::string& value) {
        run("{\"set\":\"CDS_SaleSub." + field + "\",\"value\":" + value + "}");
    }
    RecordSet& master() { return ed_->CDS_SaleMaster; }
    RecordSet& lines() { return ed_->CDS_SaleSub; }
    bool browsing() const { return ed_->CDS_SaleMaster.state() == DataSetState::Browse; }

    /// What the operator saw since the last call, one text per line; errors are counted apart.
    std::string seen() {
        std::string out;
        for (const auto& p : prompter_.take()) {
            if (p.kind == PromptKind::Error) ++counts["unexpected errors"];
            out += std::string(promptKindName(p.kind)) + ":" + p.text + " | ";
        }
        return out;
    }

    // Codes the bills use: customers and products of the demo data that enter without questions.
    void pickMasters() {
        for (auto q = ed_->read().query("SELECT FIRST 12 PROD_ID FROM PRODUCT WHERE PROD_ID STARTING WITH 'D' OR "
                                        "PROD_ID STARTING WITH 'H' ORDER BY PROD_ID");
             !q->eof(); q->next())
            products_.push_back(q->text(0));
        if (products_.empty()) throw std::runtime_error("no products to sell");
    }

    std::string pick(const std::vector<std::string>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng_)];
    }
    int upTo(int n) { return std::uniform_int_distribution<int>(1, n)(rng_); }

    // Lines are keyed by their entry time: the clock moves on a millisecond per line.
    void tick() { clock_.advanceMs(1); }

    void addLine() {
        tick();
        run("{\"line\":\"append\"}");
        setLine("TEMPPRODID", quoted(pick(products_)));
        setLine("V_QTY", std::to_string(upTo(9)));
        run("{\"line\":\"post\"}");
        if (lines().isEditing()) {
            ++counts["lines refused"];
            run("{\"line\":\"cancel\"}");
        }
    }

    /// The lines as they go into the save: product and quantity of every line with a product.
    std::string lineKeys() {
        std::multiset<std::string> keys;
        const int prod = lines().field("PROD_ID").index(), qty = lines().field("V_QTY").index();
        for (int r = 0; r < lines().recordCount(); ++r) {
            const std::string p = lines().valueAt(r, prod).toText();
            if (!p.empty()) keys.insert(p + "*" + number(lines().valueAt(r, qty).toNumber()));
        }
        std::string out;
        for (const auto& k : keys) out += (out.empty() ? "" : ",") + k;
        return out;
    }
    double lineMoney() {
        double sum = 0;
        const int prod = lines().field("PROD_ID").index(), tamt = lines().field("TAMT").index();
        for (int r = 0; r < lines().recordCount(); ++r)
            if (!lines().valueAt(r, prod).toText().empty()) sum += lines().valueAt(r, tamt).toNumber();
        return sum;
    }

    std::string marker() { return "soak w" + std::to_string(id_) + " #" + std::to_string(++serial_); }

    /// F8 and what came of it: a saved bill is reported with what it was saved with.
    void save(const char* kind, const std::string& expectedId = "") {
        const std::string keys = lineKeys();
        const std::string note = master().field("NOTE").text();
        const auto started = std::chrono::steady_clock::now();
        key("F8");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const std::string said = seen();
        if (!browsing()) {
            ++counts[std::string(kind) + " refused"];
            report_ << "refused\t" << kind << "\t" << expectedId << "\t" << said << "\n";
            key("F9");
            seen();
            return;
        }
        const std::string id = master().field("MASTERBILLID").text();
        if (!expectedId.empty() && id != expectedId) report_ << "wrongbill\t" << id << "\t" << expectedId << "\n";
        ++counts[std::string(kind) + " saved"];
        const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        report_ << "timing\t" << kind << "\t" << wall.count() << "\t" << number(ms) << "\n";
        report_ << "saved\t" << kind << "\t" << id << "\t" << note << "\t" << number(master().field("TOTAL_MONEY").number())
                << "\t" << number(master().field("TOTAL_AMT").number()) << "\t"
                << number(master().field("TOTAL_TAX").number()) << "\t" << number(lineMoney()) << "\t"
                << master().field("INVOICE_NUM").text() << "\t" << keys << "\n";
        report_.flush();
    }

    void newBill(bool invoice) {
        // Bills fall on the days of one invoice period, so no day's four-digit counter runs out.
        DateTime t = clock_.now();
        t.day = 16 + static_cast<int>(serial_ % 13);
        clock_.set(t);
        key("F5");
        if (browsing()) {
            report_ << "refused\tnew\t\t" << seen() << "\n";
            ++counts["new refused"];
            return;
        }
        setMaster("CUST_ID", pick({"C001", "C002"}));
        setMaster("SALES_NAME", "王小明");
        setMaster("TAX_KIND", "0");
        setMaster("NOTE", marker());
        const int n = upTo(5);
        for (int i = 0; i < n; ++i) addLine();
        if (invoice) takeInvoiceNumber();
        save(invoice ? "invoice" : "new");
    }

    void takeInvoiceNumber() {
        setMaster("INVOICE_CLASS", "6,電子式");
        setMaster("INVOICE_DATE", master().field("BILL_DATE").text());
        // Another workstation holds the range until its save: try again a little later, then give up
        // and save the bill without an electronic invoice.
        for (int tries = 0; tries < 40; ++tries) {
            run("{\"button\":\"取得發票號碼\"}");
            seen();
            if (!master().field("INVOICE_NUM").text().empty()) {
                ++counts["invoice numbers taken"];
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ++counts["invoice ranges found locked"];
        setMaster("INVOICE_CLASS", "");
    }

    /// One of the latest soak bills, so that workstations meet on the same bills; found by its number
    /// or, one time in four, in the whole list read again.
    bool locateRecent() {
        // The twelve latest soak bills still stored, from the last day the soak's bills fall on
        // backwards: on each day a range of the key below that day's counter, so the look-up costs
        // the same however many bills there are.
        std::vector<std::string> ids;
        for (int day = 28; day >= 16 && ids.size() < 12; --day) {
            char date[16], prefix[16];
            std::snprintf(date, sizeof date, "2008/02/%02d", day);
            std::snprintf(prefix, sizeof prefix, "S200802%02d", day);
            auto counter = ed_->read().query("SELECT LAST_ID FROM TEMP_SALID WHERE BILL_DATE = :D", {{"D", std::string(date)}});
            const int64_t next = counter->eof() ? 0 : counter->value(0).toInteger();
            counter.reset();
            auto number = [&prefix](int64_t n) {
                char id[32];
                std::snprintf(id, sizeof id, "%s%04lld", prefix, static_cast<long long>(std::max<int64_t>(0, n)));
                return std::string(id);
            };
            std::vector<std::string> found;
            for (auto q = ed_->read().query("SELECT MASTERBILLID FROM SAL_MASTER WHERE MASTERBILLID >= :LO AND "
                                            "MASTERBILLID < :HI AND NOTE STARTING WITH 'soak' ORDER BY MASTERBILLID",
                                            {{"LO", number(next - 60)}, {"HI", number(next)}});
                 !q->eof(); q->next())
                found.push_back(q->text(0));
            const size_t take = std::min(found.size(), 12 - ids.size());
            ids.insert(ids.end(), found.end() - static_cast<std::ptrdiff_t>(take), found.end());
        }
        if (ids.empty()) {
            ++counts["no recent bill to work on"];
            return false;
        }
        target_ = pick(ids);
        if (upTo(4) == 1) {
            // The whole list read again and the bill found in it (the path of 更新 and a reload).
            run("{\"button\":\"更新\"}");
            run("{\"locate\":\"MASTERBILLID\",\"value\":" + quoted(target_) + "}");
        } else {
            // The bill by its number, as an operator who knows it finds it.
            run("{\"answer\":" + quoted(target_) + "}");
            run("{\"dblclick\":\"Ed_MasterBillId\"}");
        }
        seen();
        prompter_.answers.clear();
        return master().field("MASTERBILLID").text() == target_;
    }

    void editBill() {
        if (!locateRecent()) {
            ++counts["edit found nothing"];
            return;
        }
        key("F7");
        if (browsing()) {
            report_ << "refused\tedit\t" << target_ << "\t" << seen() << "\n";
            ++counts["edit refused"];
            return;
        }
        setMaster("NOTE", marker());
        const int what = upTo(3);
        if (what == 1 && lines().recordCount() > 0) {
            // Another quantity on the line under the cursor.
            setLine("V_QTY", std::to_string(upTo(9)));
            run("{\"line\":\"post\"}");
            if (lines().isEditing()) run("{\"line\":\"cancel\"}");
        } else if (what == 2 && lines().recordCount() > 1) {
            run("{\"line\":\"delete\"}");
        } else {
            addLine();
        }
        seen();
        save("edit", target_);
    }

    void deleteBill() {
        if (!locateRecent()) {
            ++counts["delete found nothing"];
            return;
        }
        run("{\"answer\":\"Yes\"}");
        key("F6");
        const std::string said = seen();
        prompter_.answers.clear();
        if (master().field("MASTERBILLID").text() == target_) {
            // The screen still shows the bill. Whether it was deleted is the database's to say: the
            // list can hold a bill twice when another workstation re-saved it while the list was read.
            int64_t stored = 0;
            try {
                stored = ed_->read().query("SELECT COUNT(*) FROM SAL_MASTER WHERE MASTERBILLID = :ID",
                                           {{"ID", target_}})->value(0).toInteger();
            } catch (const db::DatabaseError& e) {
                // The server went away around the delete's commit: whether it was committed is not
                // known here, so the bill may be stored or gone at the end.
                if (e.isConnectionLost()) {
                    report_ << "deletecutshort\t" << target_ << "\n";
                    report_.flush();
                }
                throw;
            }
            if (stored > 0) {
                report_ << "refused\tdelete\t" << target_ << "\t" << said << "\n";
                ++counts["delete refused"];
                return;
            }
            ++counts["deleted, still listed"];
        }
        ++counts["deleted"];
        report_ << "deleted\t" << target_ << "\n";
        report_.flush();
    }

    /// The approve button on one of the latest bills not yet approved on the screen. The button
    /// follows the mark the operator sees, so pressed on "N" it always approves, even when another
    /// workstation approved meanwhile. An approval is reported with the version (NOTE) the screen
    /// shows after the button's reload: no later edit may be saved over it.
    void approveBill() {
        if (!locateRecent()) {
            ++counts["approve found nothing"];
            return;
        }
        if (master().field("AGREE").text() == "Y") {
            ++counts["approve found it approved"];
            return;
        }
        run(std::string("{\"button\":\"") + toolbar::Approve + "\"}");
        const std::string said = seen();
        if (master().field("MASTERBILLID").text() != target_ || master().field("AGREE").text() != "Y") {
            report_ << "refused\tapprove\t" << target_ << "\t" << said << "\n";
            ++counts["approve refused"];
            return;
        }
        ++counts["approved"];
        report_ << "approved\t" << target_ << "\t" << master().field("NOTE").text() << "\n";
        report_.flush();
    }

    int id_;
    std::mt19937 rng_;
    std::ostream& report_;
    ScriptedPrompter prompter_;
    FixedClock clock_;
    RecordingLauncher launcher_;
    std::ostringstream screen_;  // what the script would print; the report is what counts here
    std::unique_ptr<Editor> ed_;
    std::unique_ptr<script::Runner> runner_;
    bool shown_ = false;
    std::vector<std::string> products_;
    std::string target_;
    unsigned serial_ = 0;
    int64_t transactionsAtStart_ = 0;
};

}  // namespace

int runWorker(const std::string& dir, int id, int seconds, const std::string& reportPath) {
    std::ofstream report(reportPath, std::ios::app);
    try {
        Workstation w(dir, id, 7919u * static_cast<unsigned>(id) + static_cast<unsigned>(::getpid()), report);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) w.step();
        const int64_t after = w.ownTransactions();
        report << "transactions\t" << w.transactionsAtStart() << "\t" << after << "\t" << w.ownTransactionList() << "\n";
        for (const auto& [what, n] : w.counts) report << "count\t" << what << "\t" << n << "\n";
        if (!w.close()) report << "fault\tthe editor refused to close\n";
        report.flush();
        return 0;
    } catch (const std::exception& e) {
        report << "fault\t" << e.what() << "\n";
        std::cerr << "worker " << id << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace morvel::soak
