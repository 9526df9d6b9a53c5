#include "entry/DemoData.h"

#include "entry/DemoCatalog.h"

namespace morvel {

void loadDemoData(db::Connection& c, const InitOptions& o) {
    const demo::Catalog cat = demo::buildCatalog();
    c.startTransaction();
    try {
        demo::loadDemoMasters(c, cat, o.userid, o.stockid);
        demo::loadDemoDocuments(c, cat, o.userid, o.storeid, o.stockid.empty() ? "01" : o.stockid);
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
    // Period closings leave backup tables named after the closing date; the period closed at the
    // end of 2007 blocks nothing the demo bills need.
    c.execute("CREATE TABLE BKDEP20071231 (MASTERBILLID VARCHAR(20))");
    c.execute("CREATE TABLE TEMPDEP_20071231 (MASTERBILLID VARCHAR(20))");
}

}  // namespace morvel
