#include "demo/DemoData.h"

#include "demo/DemoCatalog.h"
#include "platform/db/Fb.h"

namespace morvel {

namespace demo {

/// Forced writes are a setting of the database file; the owner changes it by attaching with it.
void setForcedWrites(const db::ConnectionConfig& config, bool on) {
    using namespace db::fb;
    try {
        Status st;
        const std::string dpb = buildDpb(config, false);
        Ref<IXpbBuilder> b(util()->getXpbBuilder(st.get(), IXpbBuilder::DPB,
                                                 reinterpret_cast<const unsigned char*>(dpb.data()),
                                                 static_cast<unsigned>(dpb.size())));
        b->insertInt(st.get(), isc_dpb_force_write, on ? 1 : 0);
        Ref<IProvider> provider(master()->getDispatcher());
        IAttachment* att = provider->attachDatabase(st.get(), config.database.c_str(), b->getBufferLength(st.get()),
                                                    b->getBuffer(st.get()));
        att->detach(st.get());
    } catch (const FbException& e) {
        throw toError(e);
    }
}

}  // namespace demo

void loadDemoData(const std::string& dir, const InitOptions& o) {
    const demo::Catalog cat = demo::buildCatalog();
    const db::ConnectionConfig config = db::readNamedConnection(dir);
    // The load writes in many small transactions (the editor's); it waits for no disk meanwhile.
    demo::setForcedWrites(config, false);
    db::Connection c("DemoData", config);
    c.open();
    // The editor that saves the bills reads the master data, so it is committed first.
    c.startTransaction();
    try {
        demo::loadDemoMasters(c, cat, o.userid, o.stockid);
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
    demo::loadDemoDocuments(c, cat, dir, o);
    // Period closings leave backup tables named after the closing date; the period closed at the
    // end of 2007 blocks nothing the demo bills need.
    c.execute("CREATE TABLE BKDEP20071231 (MASTERBILLID VARCHAR(20))");
    c.execute("CREATE TABLE TEMPDEP_20071231 (MASTERBILLID VARCHAR(20))");
    c.close();
    demo::setForcedWrites(config, config.forcedWrites);
}

}  // namespace morvel
