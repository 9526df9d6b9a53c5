// One indexed lookup as the editor makes it (read connection, the connection's shared read-only
// read-committed transaction kept across lookups, one row by key) through Connection, against the
// bare engine doing the same work in the same pattern (one read-only transaction kept for the run)
// with a statement prepared once, and against preparing the statement for every lookup.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/db/Database.h"

using namespace morvel;
namespace fs = std::filesystem;

namespace {

// Times single-row primary key reads on a throwaway Firebird database that is built once per
// process and shared by the benchmarks. One path goes through Connection with named parameters.
// The other two share one function on the engine's own interface and differ only in whether the
// statement is prepared once or per lookup. Each walks the same key sequence from the start, and
// attaching and filling happen before the timed loop.
constexpr int kProducts = 10000;
const char* const kLookup = "select PROD_NAME, PRICE from DBT_PROD where PROD_ID = :ID";

class Fixture {
public:
    Fixture() {
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/morvel-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        db::writeFirebirdRoot(dir_);
        db::prepareEmbedded(dir_);
        config_.database = dir_ + "/bench.fdb";
        config_.user = "SYSDBA";
        config_.forcedWrites = false;
        db::createDatabase(config_,
                           "create table DBT_PROD (PROD_ID varchar(20) not null primary key, "
                           "PROD_NAME varchar(60), PRICE numeric(15,4));");
        db::Connection c("fill", config_);
        // One transaction around the whole fill, so the rows cost a single commit instead of one
        // each.
        c.startTransaction();
        for (int i = 0; i < kProducts; ++i)
            c.execute("insert into DBT_PROD values (:ID, :NAME, :PRICE)",
                      {{"ID", key(i)}, {"NAME", std::to_string(i).insert(0, "產品 ")}, {"PRICE", i * 1.25}});
        c.commit();
    }
    ~Fixture() { fs::remove_all(dir_); }
    const db::ConnectionConfig& config() const { return config_; }
    // Keys have a constant width of seven characters: 0 gives P100000 and 9999 gives P109999,
    // within the column's varchar(20).
    static std::string key(int i) { return std::to_string(100000 + i).insert(0, 1, 'P'); }

private:
    std::string dir_;
    db::ConnectionConfig config_;
};

// Built on the first call and destroyed at process exit, which removes the folder. Callers reach
// it before their loop, so the fill is never timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_LookupThroughConnection(benchmark::State& state) {
    db::Connection c("SQLConnection1", fixture().config());
    int i = 0;
    for (auto _ : state) {
        // The modulo wraps back to the first key after 9999, so every lookup finds a row however
        // many iterations run.
        auto q = c.query(kLookup, {{"ID", Fixture::key(i++ % kProducts)}});
        benchmark::DoNotOptimize(q->text("PROD_NAME"));
    }
}
BENCHMARK(BM_LookupThroughConnection);

// The floor: the engine's own API, statement prepared once, a fixed VARCHAR message.
void bareLookups(benchmark::State& state, bool prepareEach) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    // This wrapper throws on an error status, which is why the calls below check no result.
    ThrowStatusWrapper st(master->getStatus());
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    IProvider* prov = master->getDispatcher();
    IAttachment* att = prov->attachDatabase(&st, fixture().config().database.c_str(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    IXpbBuilder* tpb = util->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_read);
    const char* sql = "select PROD_NAME, PRICE from DBT_PROD where PROD_ID = ?";
    auto prepare = [&](ITransaction* tra) {
        return att->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
    };
    ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    // Needed even when preparing each time: its output metadata sizes outBuf and describes the row
    // for every cursor.
    IStatement* stmt = prepare(tra);
    IMetadataBuilder* b = master->getMetadataBuilder(&st, 1);
    b->setType(&st, 0, SQL_VARYING);
    b->setLength(&st, 0, 20);
    b->setCharSet(&st, 0, 4);
    IMessageMetadata* in = b->getMetadata(&st);
    IMessageMetadata* out = stmt->getOutputMetadata(&st);
    // The vectors start zeroed, so the parameter's null indicator stays 0, meaning not null,
    // without being set.
    std::vector<unsigned char> inBuf(in->getMessageLength(&st)), outBuf(out->getMessageLength(&st));
    unsigned offset = in->getOffset(&st, 0);
    int i = 0;
    for (auto _ : state) {
        std::string k = Fixture::key(i++ % kProducts);
        uint16_t len = static_cast<uint16_t>(k.size());
        // A VARCHAR in a message is a two-byte length followed by its bytes: P100000 stores 7,
        // then seven characters.
        std::memcpy(&inBuf[offset], &len, 2);
        std::memcpy(&inBuf[offset + 2], k.data(), k.size());
        IStatement* s = prepareEach ? prepare(tra) : stmt;
        IResultSet* rs = s->openCursor(&st, tra, in, inBuf.data(), out, 0);
        benchmark::DoNotOptimize(rs->fetchNext(&st, outBuf.data()));
        // The cursor is closed before its statement is freed or opened again in the next
        // iteration.
        rs->close(&st);
        if (prepareEach) s->free(&st);
    }
    tra->commit(&st);
    out->release();
    in->release();
    b->release();
    stmt->free(&st);
    att->detach(&st);
    prov->release();
    tpb->dispose();
    dpb->dispose();
    st.dispose();
}

void BM_LookupBareEngine(benchmark::State& state) { bareLookups(state, false); }
BENCHMARK(BM_LookupBareEngine);

// Its gap to BM_LookupBareEngine is the price of one prepare and free per lookup.
void BM_LookupBareEnginePreparingEachTime(benchmark::State& state) { bareLookups(state, true); }
BENCHMARK(BM_LookupBareEnginePreparingEachTime);

}  // namespace

BENCHMARK_MAIN();
