#pragma once
// What the benchmark programs share: the scale working folders, an editor on a folder, the bare
// engine (Firebird's own API with statements prepared once); Goals.h prints the ratio of each editor
// path to its bare counterpart with its goal.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembly/Assembly.h"
#include "demo/BenchData.h"
#include "entry/Editor.h"
#include "entry/WorkFolder.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Launcher.h"
#include "platform/sys/Prompter.h"
#include "platform/text.h"
#include "Goals.h"

namespace morvel::benchsupport {

/// The working folders run.sh prepares: MORVEL_BENCH_BIG (the default sizes, 1,000,000 bills) and
/// MORVEL_BENCH_SMALL (the same customers, 1,000 bills).
inline std::string folder(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    std::string dir = v && *v ? v : fallback;
    if (!std::filesystem::exists(std::filesystem::path(dir) / "Tarvik")) {
        std::fprintf(stderr, "%s: no working folder at %s (run bench/run.sh, or morvel bench-data)\n", variable,
                     dir.c_str());
        std::exit(2);
    }
    return std::filesystem::absolute(dir).string();
}
inline std::string bigFolder() { return folder("MORVEL_BENCH_BIG", "/work/bench-data/big"); }
inline std::string smallFolder() { return folder("MORVEL_BENCH_SMALL", "/work/bench-data/small"); }

/// Sizes of the folder, as counted in its database (the codes the benchmarks type depend on them).
struct FolderSizes {
    int64_t products = 0, customers = 0, bills = 0;
};
inline FolderSizes countFolder(Editor& e) {
    FolderSizes s;
    s.products = e.read().query("select count(*) from PRODUCT where PROD_ID starting with 'B'")->value(0).toInteger();
    s.customers = e.read().query("select count(*) from CUSTOMER where CUST_ID starting with 'K'")->value(0).toInteger();
    s.bills = e.read().query("select count(*) from SAL_MASTER")->value(0).toInteger();
    return s;
}

/// An editor on a working folder with the test seams, its clock on the day the offers cover.
struct Session {
    explicit Session(const std::string& dir, bool showNow = true) {
        clock.set(std::string(bench::kToday) + " 09:00:00.000");
        editor = makeEditor(dir, prompter, clock, launcher);
        if (showNow) editor->show();
    }
    ~Session() {
        editor.reset();
    }
    ScriptedPrompter prompter;
    FixedClock clock;
    RecordingLauncher launcher;
    std::unique_ptr<Editor> editor;
    Editor& ed() { return *editor; }

    /// Texts shown since the last call, forgotten.
    std::string takeShown() {
        std::string out;
        for (auto& r : prompter.take()) out += (out.empty() ? "" : " | ") + r.text;
        launcher.launches.clear();
        return out;
    }
};

/// A fresh working folder of the benchmark's own under /tmp (removed at its end), and an editor on it
/// with its clock fixed. The benchmark fills the folder's database, then starts the editor.
class ScratchEditor {
public:
    explicit ScratchEditor(const std::string& name) {
        std::string pattern = "/tmp/morvel-bench-" + name + "-XXXXXX";
        dir_ = mkdtemp(pattern.data());
        std::filesystem::remove(dir_);
        initWorkFolder(dir_, InitOptions{});
        db::prepareEmbedded(dir_);
    }
    ~ScratchEditor() {
        editor_.reset();
        std::filesystem::remove_all(dir_);
    }
    ScratchEditor(const ScratchEditor&) = delete;
    ScratchEditor& operator=(const ScratchEditor&) = delete;
    /// Opens the editor on the folder and shows its window.
    Editor& startEditor() {
        editor_ = makeEditor(dir_, prompter_, clock_, launcher_);
        editor_->show();
        return *editor_;
    }
    Editor& editor() { return *editor_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    ScriptedPrompter prompter_;
    FixedClock clock_{DateTime{2008, 2, 27, 10, 11, 12, 345}};
    RecordingLauncher launcher_;
    std::unique_ptr<Editor> editor_;
};

/// One editor on the big folder per benchmark program, opened on first use, with its sizes.
struct Shared {
    std::unique_ptr<Session> session;
    FolderSizes sizes;
};
inline Shared& shared() {
    static Shared sh;
    if (!sh.session) {
        // What an earlier program left for the disk is written now, not during the first measurement:
        // the engine's synchronous writes would otherwise wait for it.
        ::sync();
        sh.session = std::make_unique<Session>(bigFolder());
        sh.sizes = countFolder(sh.session->ed());
    }
    return sh;
}

/// The statements an editor path ran, in order, with their parameters, as the editor's read
/// connection was given them: what a bare side replays to do exactly the editor's work.
struct Recorded {
    std::string sql;
    db::Params params;
    bool write = false;  // through execute(): a write transaction of its own
};
using RecordedPath = std::vector<Recorded>;

/// Records the statements of the editor's read connection while it lives.
class StatementRecorder {
public:
    explicit StatementRecorder(std::vector<db::Connection*> connections) : c_(std::move(connections)) {
        for (db::Connection* c : c_)
            c->setStatementLog([this](std::string_view sql, const db::Params& params, bool write) {
                if (on_) path_.push_back({std::string(sql), params, write});
            });
    }
    /// The editor's two connections.
    explicit StatementRecorder(Editor& e) : StatementRecorder(std::vector<db::Connection*>{&e.read(), &e.write()}) {}
    ~StatementRecorder() {
        for (db::Connection* c : c_) c->setStatementLog(nullptr);
    }
    void start() {
        path_.clear();
        on_ = true;
    }
    RecordedPath stop() {
        on_ = false;
        return std::move(path_);
    }

private:
    std::vector<db::Connection*> c_;
    RecordedPath path_;
    bool on_ = false;
};

/// Thread processor time in microseconds.
inline double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

/// Firebird's object API with nothing in between: one attachment, statements prepared once,
/// parameters written straight into the message buffer by the statement's own offsets.
/// `Access::Read` makes its transaction read-only read-committed, as the editor's shared read
/// transaction is: a bare side of the editor's reads keeps one for the whole run (no commit per
/// step); `Access::Write` (for the saves) is read-write, committed where the editor commits.
class Bare {
public:
    using Status = Firebird::ThrowStatusWrapper;
    enum class Access { Write, Read };

    explicit Bare(const std::string& database, Access access = Access::Write) : st_(master()->getStatus()) {
        using namespace Firebird;
        IXpbBuilder* dpb = util()->getXpbBuilder(&st_, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st_, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st_, isc_dpb_lc_ctype, "UTF8");
        provider_ = master()->getDispatcher();
        att_ = provider_->attachDatabase(&st_, database.c_str(), dpb->getBufferLength(&st_), dpb->getBuffer(&st_));
        dpb->dispose();
        IXpbBuilder* tpb = util()->getXpbBuilder(&st_, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st_, isc_tpb_read_committed);
        tpb->insertTag(&st_, isc_tpb_rec_version);
        if (access == Access::Read) {
            tpb->insertTag(&st_, isc_tpb_read);
        } else {
            tpb->insertTag(&st_, isc_tpb_write);
            tpb->insertTag(&st_, isc_tpb_wait);
        }
        tpb_.assign(reinterpret_cast<const char*>(tpb->getBuffer(&st_)), tpb->getBufferLength(&st_));
        tpb->dispose();
    }
    ~Bare() {
        try {
            if (tra_) tra_->rollback(&st_);
            for (auto& s : statements_) s->free();
            statements_.clear();
            for (auto& [sql, p] : replayed_) {
                p.in->release();
                p.out->release();
                p.stmt->free(&st_);
            }
            replayed_.clear();
            if (readTra_) readTra_->commit(&st_);
            att_->detach(&st_);
        } catch (...) {
        }
        provider_->release();
        st_.dispose();
    }

    /// A prepared statement with "?" parameters.
    class Stmt {
    public:
        Stmt(Bare& b, const std::string& sql) : b_(b) {
            Firebird::ITransaction* t = b.tra();
            stmt_ = b.att_->prepare(&b.st_, t, 0, sql.c_str(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            in_ = stmt_->getInputMetadata(&b.st_);
            out_ = stmt_->getOutputMetadata(&b.st_);
            inBuf_.assign(in_->getMessageLength(&b.st_), 0);
            outBuf_.assign(out_->getMessageLength(&b.st_), 0);
        }
        void free() {
            in_->release();
            out_->release();
            stmt_->free(&b_.st_);
        }
        Stmt& set(unsigned i, const std::string& text) {
            const unsigned off = in_->getOffset(&b_.st_, i);
            std::memset(&inBuf_[in_->getNullOffset(&b_.st_, i)], 0, 2);
            const unsigned type = in_->getType(&b_.st_, i) & ~1u;
            const unsigned cap = in_->getLength(&b_.st_, i);
            if (type == SQL_VARYING) {
                const uint16_t len = static_cast<uint16_t>(std::min<size_t>(text.size(), cap));
                std::memcpy(&inBuf_[off], &len, 2);
                std::memcpy(&inBuf_[off + 2], text.data(), len);
            } else if (type == SQL_TEXT) {
                std::memset(&inBuf_[off], ' ', cap);
                std::memcpy(&inBuf_[off], text.data(), std::min<size_t>(text.size(), cap));
            } else {
                throw std::logic_error("text for a parameter that is not text");
            }
            return *this;
        }
        Stmt& setNull(unsigned i) {
            const short null = -1;
            std::memcpy(&inBuf_[in_->getNullOffset(&b_.st_, i)], &null, 2);
            return *this;
        }
        Stmt& set(unsigned i, double v) {
            const unsigned off = in_->getOffset(&b_.st_, i);
            std::memset(&inBuf_[in_->getNullOffset(&b_.st_, i)], 0, 2);
            switch (in_->getType(&b_.st_, i) & ~1u) {
                case SQL_DOUBLE: std::memcpy(&inBuf_[off], &v, 8); break;
                case SQL_LONG: { int32_t x = static_cast<int32_t>(v); std::memcpy(&inBuf_[off], &x, 4); break; }
                case SQL_INT64: { int64_t x = static_cast<int64_t>(v); std::memcpy(&inBuf_[off], &x, 8); break; }
                default: return set(i, std::to_string(v));
            }
            return *this;
        }
        /// Runs a query and fetches its first row; true when there was one.
        bool fetchOne() {
            Firebird::IResultSet* rs = stmt_->openCursor(&b_.st_, b_.tra(), in_, inBuf_.data(), out_, 0);
            const bool row = rs->fetchNext(&b_.st_, outBuf_.data()) == Firebird::IStatus::RESULT_OK;
            rs->close(&b_.st_);
            return row;
        }
        /// Runs a query and fetches up to `limit` rows; returns how many.
        int fetchAll(int limit = 1 << 30) {
            Firebird::IResultSet* rs = stmt_->openCursor(&b_.st_, b_.tra(), in_, inBuf_.data(), out_, 0);
            int n = 0;
            while (n < limit && rs->fetchNext(&b_.st_, outBuf_.data()) == Firebird::IStatus::RESULT_OK) ++n;
            rs->close(&b_.st_);
            return n;
        }
        void execute() { stmt_->execute(&b_.st_, b_.tra(), in_, inBuf_.data(), nullptr, nullptr); }
        unsigned params() const { return in_->getCount(&b_.st_); }

    private:
        Bare& b_;
        Firebird::IStatement* stmt_ = nullptr;
        Firebird::IMessageMetadata* in_ = nullptr;
        Firebird::IMessageMetadata* out_ = nullptr;
        std::vector<unsigned char> inBuf_, outBuf_;
    };

    Stmt& prepare(const std::string& sql) {
        statements_.push_back(std::make_unique<Stmt>(*this, sql));
        return *statements_.back();
    }

    /// Runs recorded statements as the editor's connection does: each prepared once (by its text)
    /// and bound as the editor binds (text as VARCHAR, whole numbers as BIGINT, others as DOUBLE, the
    /// server converting); queries in one kept read-only read-committed transaction, every row
    /// fetched; writes each in a read-write transaction of its own, committed at once.
    int replay(const RecordedPath& path) {
        int rows = 0;
        for (const Recorded& r : path) rows += replayOne(r);
        return rows;
    }
    /// The kept read-only transaction, started when none is.
    Firebird::ITransaction* readTra() {
        if (!readTra_) {
            Firebird::IXpbBuilder* tpb = util()->getXpbBuilder(&st_, Firebird::IXpbBuilder::TPB, nullptr, 0);
            tpb->insertTag(&st_, isc_tpb_read_committed);
            tpb->insertTag(&st_, isc_tpb_rec_version);
            tpb->insertTag(&st_, isc_tpb_read);
            readTra_ = att_->startTransaction(&st_, tpb->getBufferLength(&st_), tpb->getBuffer(&st_));
            tpb->dispose();
        }
        return readTra_;
    }
    /// The open transaction, started when none is.
    Firebird::ITransaction* tra() {
        if (!tra_) tra_ = att_->startTransaction(&st_, static_cast<unsigned>(tpb_.size()),
                                                 reinterpret_cast<const unsigned char*>(tpb_.data()));
        return tra_;
    }
    void commit() {
        if (tra_) tra_->commit(&st_);
        tra_ = nullptr;
    }
    void rollback() {
        if (tra_) tra_->rollback(&st_);
        tra_ = nullptr;
    }

private:
    static Firebird::IMaster* master() { return Firebird::fb_get_master_interface(); }
    static Firebird::IUtil* util() { return master()->getUtilInterface(); }

    struct Replayed {
        Firebird::IStatement* stmt = nullptr;
        Firebird::IMessageMetadata* in = nullptr;
        Firebird::IMessageMetadata* out = nullptr;
        std::vector<std::string> names;
        std::vector<unsigned char> outBuf;
    };
    int replayOne(const Recorded& r) {
        using namespace Firebird;
        Replayed& p = replayed_[r.sql];
        if (!p.stmt) {
            const db::PositionalSql pos = db::toPositional(r.sql);
            p.stmt = att_->prepare(&st_, readTra(), 0, pos.sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
            p.in = p.stmt->getInputMetadata(&st_);
            p.out = p.stmt->getOutputMetadata(&st_);
            p.names = pos.names;
            p.outBuf.assign(p.out->getMessageLength(&st_), 0);
        }
        // The input message, built per run as the editor builds it.
        const unsigned count = p.in->getCount(&st_);
        IMetadataBuilder* mb = p.in->getBuilder(&st_);
        struct Item { int kind; std::string text; int64_t i; double d; };  // 0 null, 1 text, 2 int, 3 double
        std::vector<Item> items(count);
        for (unsigned i = 0; i < count; ++i) {
            const Value* v = nullptr;
            if (i < p.names.size())
                for (const auto& [n, val] : r.params)
                    if (equalsIgnoreCase(n, p.names[i])) { v = &val; break; }
            Item& it = items[i];
            const unsigned declared = p.in->getType(&st_, i) & ~1u;
            const bool numeric = declared != SQL_VARYING && declared != SQL_TEXT && declared != SQL_BLOB;
            if (!v || v->isNull() || (v->isText() && v->toText().empty())) it.kind = numeric ? 0 : 1;
            else if (v->isText() || !numeric) { it.kind = 1; it.text = v->toText(); }
            else if (v->isInteger()) { it.kind = 2; it.i = v->toInteger(); }
            else { it.kind = 3; it.d = v->toNumber(); }
            if (it.kind <= 1) {
                mb->setType(&st_, i, SQL_VARYING + 1);
                mb->setSubType(&st_, i, 0);
                mb->setCharSet(&st_, i, 4);
                mb->setLength(&st_, i, std::max<unsigned>(1, static_cast<unsigned>(it.text.size())));
            } else {
                mb->setType(&st_, i, (it.kind == 2 ? SQL_INT64 : SQL_DOUBLE) + 1);
                mb->setSubType(&st_, i, 0);
                mb->setLength(&st_, i, 8);
            }
            mb->setScale(&st_, i, 0);
        }
        IMessageMetadata* meta = mb->getMetadata(&st_);
        mb->release();
        std::vector<unsigned char> buf(meta->getMessageLength(&st_), 0);
        for (unsigned i = 0; i < count; ++i) {
            unsigned char* d = buf.data() + meta->getOffset(&st_, i);
            short* null = reinterpret_cast<short*>(buf.data() + meta->getNullOffset(&st_, i));
            const Item& it = items[i];
            *null = it.kind == 0 ? -1 : 0;
            if (it.kind == 1) {
                const uint16_t len = static_cast<uint16_t>(it.text.size());
                std::memcpy(d, &len, 2);
                std::memcpy(d + 2, it.text.data(), len);
            } else if (it.kind == 2) {
                std::memcpy(d, &it.i, 8);
            } else if (it.kind == 3) {
                std::memcpy(d, &it.d, 8);
            }
        }
        int rows = 0;
        if (r.write) {
            ITransaction* t = tra();
            p.stmt->execute(&st_, t, meta, buf.data(), nullptr, nullptr);
            commit();
        } else {
            IResultSet* rs = p.stmt->openCursor(&st_, readTra(), meta, buf.data(), p.out, 0);
            while (rs->fetchNext(&st_, p.outBuf.data()) == IStatus::RESULT_OK) ++rows;
            rs->close(&st_);
        }
        meta->release();
        return rows;
    }

    Status st_;
    Firebird::IProvider* provider_ = nullptr;
    Firebird::IAttachment* att_ = nullptr;
    Firebird::ITransaction* tra_ = nullptr;
    std::string tpb_;
    std::vector<std::unique_ptr<Stmt>> statements_;
    Firebird::ITransaction* readTra_ = nullptr;
    std::map<std::string, Replayed> replayed_;
};

/// A bare side replaying what an editor side recorded, path after path (cycling), timed per path:
/// the same statements, the same parameters, the editor's transaction pattern (Bare::replay). The
/// first paths are run once untimed, as the editor's first runs prepare its statements.
inline void replayRecorded(benchmark::State& state, const std::string& database, const std::vector<RecordedPath>& paths) {
    if (paths.empty()) {
        state.SkipWithError("the editor side did not run: nothing to replay");
        for (auto _ : state) {}
        return;
    }
    Bare b(database);
    for (size_t k = 0; k < std::min<size_t>(3, paths.size()); ++k) b.replay(paths[k]);
    size_t i = 0;
    double cpu = 0, statements = 0;
    for (auto _ : state) {
        const RecordedPath& path = paths[i++ % paths.size()];
        const double c0 = threadCpuUs();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.replay(path));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += threadCpuUs() - c0;
        statements += static_cast<double>(path.size());
    }
    state.counters["cpu_us"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["statements"] = benchmark::Counter(statements, benchmark::Counter::kAvgIterations);
}

/// The database file of a working folder.
inline std::string databaseOf(const std::string& dir) { return db::readNamedConnection(dir).database; }

/// Peak resident memory of this process so far, in megabytes.
inline double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

/// Write calls this process has made so far (each page the engine writes is one).
inline uint64_t writeCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return 0;
}


}  // namespace morvel::benchsupport
