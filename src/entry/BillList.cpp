#include "entry/BillList.h"

#include "entry/Editor.h"

namespace morvel {

void reloadBillList(Editor& editor, const std::function<void()>& reopen) {
    RecordSet& m = editor.CDS_SaleMaster;
    RecordSet& s = editor.CDS_SaleSub;
    // A lookup first: after a restart it connects anew, and while the server is away it fails
    // before anything is closed.
    if (m.active()) editor.read().query("SELECT 1 FROM RDB$DATABASE");
    const bool loaded = editor.shared.headerLoaded;
    const RecordSet::Snapshot list = m.snapshot();
    const RecordSet::Snapshot lines = s.snapshot();
    try {
        reopen();
    } catch (...) {
        m.restore(list);
        s.restore(lines);
        editor.shared.headerLoaded = loaded;
        throw;
    }
}

bool refreshBillList(Editor& editor, const std::string& billId) {
    RecordSet& m = editor.CDS_SaleMaster;
    reloadBillList(editor, [&m] {
        m.close();
        m.open();
    });
    return !billId.empty() && m.locate("MASTERBILLID", Value(billId));
}

}  // namespace morvel
