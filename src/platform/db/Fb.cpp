/*
 * Gives the other database code one master and one utility interface for the whole process, turns
 * the status of a failed call into a DatabaseError, and packs connection settings into the
 * parameter buffer for an attach or a create. The error conversion formats its text through the
 * shared utility interface.
 */
#include "platform/db/Fb.h"

#include <vector>

namespace morvel::db::fb {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

DatabaseError toError(const FbException& e) {
    IStatus* s = e.getStatus();
    std::vector<char> text(4096);
    util()->formatStatus(text.data(), static_cast<unsigned>(text.size()), s);
    const intptr_t* v = s->getErrors();
    // gdsCode is the first code alone, and 0 when the vector does not begin with one; the loop
    // below collects the rest.
    int gds = (v && v[0] == isc_arg_gds) ? static_cast<int>(v[1]) : 0;
    int sqlCode = v ? isc_sqlcode(v) : 0;
    DatabaseError err(text.data(), sqlCode, gds);
    // The codes follow one another as (isc_arg_gds, code), with the arguments of each between.
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds) {
            err.codes.push_back(static_cast<int>(*p));
            if (*p == isc_lock_timeout) err.lockTimedOut = true;
        }
        if (kind == isc_arg_unix && err.osError == 0) err.osError = static_cast<int>(*p);
        // A counted string takes two slots after its kind, length and address; other kinds take
        // one. A wrong step would read an argument as a kind.
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return err;
}

std::string buildDpb(const ConnectionConfig& config, bool create, int forceWrite) {
    Status st;
    Ref<IXpbBuilder> b(util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0));
    // The embedded engine trusts the operating system's user; it still wants a name to act as.
    std::string user = config.user.empty() && !config.isRemote() ? "SYSDBA" : config.user;
    if (!user.empty()) b->insertString(st.get(), isc_dpb_user_name, user.c_str());
    if (!config.password.empty() && config.isRemote())
        b->insertString(st.get(), isc_dpb_password, config.password.c_str());
    if (!config.role.empty()) b->insertString(st.get(), isc_dpb_sql_role_name, config.role.c_str());
    b->insertString(st.get(), isc_dpb_lc_ctype, "UTF8");
    b->insertInt(st.get(), isc_dpb_sql_dialect, 3);
    if (create) {
        b->insertInt(st.get(), isc_dpb_page_size, 16384);
        b->insertString(st.get(), isc_dpb_set_db_charset, "UTF8");
        // The configured choice counts only while forceWrite is -1; an explicit 0 or 1 goes in
        // below, so the flag is never inserted twice.
        if (forceWrite < 0 && !config.forcedWrites) b->insertInt(st.get(), isc_dpb_force_write, 0);
    }
    if (forceWrite >= 0) b->insertInt(st.get(), isc_dpb_force_write, forceWrite);
    // The buffer is binary and may hold zero bytes, so it is copied by length, before the builder
    // is released.
    return std::string(reinterpret_cast<const char*>(b->getBuffer(st.get())), b->getBufferLength(st.get()));
}

}  // namespace morvel::db::fb
