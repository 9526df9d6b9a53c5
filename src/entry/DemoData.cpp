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
}

}  // namespace morvel
