#include "platform/db/Database.h"
#include "platform/text.h"
#include "platform/db/Fb.h"
#include "platform/db/SqlText.h"

namespace morvel::db {

using namespace fb;

namespace {

bool startsWithWord(std::string_view s, std::string_view word) {
    if (s.size() < word.size() || !equalsIgnoreCase(s.substr(0, word.size()), word)) return false;
    return s.size() == word.size() || !std::isalnum(static_cast<unsigned char>(s[word.size()]));
}

bool isDefinition(std::string_view s) {
    for (auto w : {"CREATE", "ALTER", "DROP", "RECREATE", "DECLARE", "COMMENT", "GRANT", "REVOKE"})
        if (startsWithWord(s, w)) return true;
    return false;
}

}  // namespace

void runScript(Connection& c, std::string_view sql) {
    bool own = !c.inTransaction();
    if (own) c.startTransaction();
    try {
        for (const std::string& stmt : splitScript(sql)) {
            // Client-side commands of script tools: the connection already fixes these.
            if (startsWithWord(stmt, "SET SQL DIALECT") || startsWithWord(stmt, "SET NAMES")) continue;
            if (startsWithWord(stmt, "COMMIT")) {
                c.commit();
                c.startTransaction();
                continue;
            }
            c.execute(stmt);
            // As script tools do: a definition takes effect before the statements that use it.
            if (isDefinition(stmt)) {
                c.commit();
                c.startTransaction();
            }
        }
        if (own) c.commit();
    } catch (...) {
        if (own && c.inTransaction()) c.rollback();
        throw;
    }
}

void createDatabase(const ConnectionConfig& config, std::string_view schemaSql) {
    // The schema is laid down without forced writes (each definition commits, and a synchronous
    // write per commit makes creation take half a minute); the flag is set afterwards as asked.
    std::string dpb = buildDpb(config, true, 0);
    try {
        Status st;
        Ref<IProvider> prov(master()->getDispatcher());
        Ref<IAttachment> att(prov->createDatabase(st.get(), config.database.c_str(), static_cast<unsigned>(dpb.size()),
                                                  reinterpret_cast<const unsigned char*>(dpb.data())));
        att->detach(st.get());
        att.detach();
    } catch (const FbException& e) {
        throw toError(e);
    }
    Connection c("schema", config);
    c.open();
    runScript(c, schemaSql);
    c.close();
    if (config.forcedWrites) {
        try {
            Status st;
            std::string on = buildDpb(config, false, 1);
            Ref<IProvider> prov(master()->getDispatcher());
            Ref<IAttachment> att(prov->attachDatabase(st.get(), config.database.c_str(),
                                                      static_cast<unsigned>(on.size()),
                                                      reinterpret_cast<const unsigned char*>(on.data())));
            att->detach(st.get());
            att.detach();
        } catch (const FbException& e) {
            throw toError(e);
        }
    }
}

}  // namespace morvel::db
