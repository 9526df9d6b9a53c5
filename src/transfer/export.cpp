#include "transfer/export.h"

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/LineFields.h"
#include "lookup/LookupDialog.h"
#include "platform/files/DataPacket.h"
#include "transfer/textorder.h"

namespace morvel::transfer {

namespace {

/// The count orders, loaded at the first pick and kept for the editor's life.
struct CountOrders {
    RecordSet CDS_PETM{"CDS_PETM"};
};

/// The count order's number, in the rows the lookup shows (its own list or a search's result).
struct CountOrderFields {
    explicit CountOrderFields(RecordSet& rows) : MORVEL_BIND_FIELD(rows, MASTERBILLID) {}
    Field& MASTERBILLID;
};

}  // namespace

std::string exportFileName(const std::string& chosen) {
    return chosen.find("cds") == std::string::npos ? chosen + ".cds" : chosen;
}

void exportLines(Editor& editor, const std::string& path) {
    // A copy of the rows as they stand: a line being typed is written without being posted (posting
    // would run its checks and change the bill).
    RecordSet copy("CDS_Export");
    copy.copyFrom(editor.CDS_SaleSub);
    saveDataPacket(copy, path);
}

void exportBill(Editor& editor) {
    const auto chosen = editor.prompter.saveFile("", "*.cds;;*.*");
    if (!chosen || chosen->empty()) return;
    exportLines(editor, exportFileName(hostPath(editor, *chosen)));
}

void pickCountOrder(Editor& editor) {
    RecordSet& petm = editor.part<CountOrders>().CDS_PETM;
    if (!petm.active()) {
        editor.openQuery(petm, "SELECT * FROM CPETITION_MASTER");
        static const std::pair<const char*, const char*> captions[] = {
            {"MASTERBILLID", "單據編號"}, {"BILL_DATE", "單據日期"}, {"EMPLOYEE_ID", "登錄人員"},
            {"EMPLOYEE_NAME", "人員姓名"}, {"STORE_ID", "店號"}, {"TRAN_CODE", "轉單"}, {"CLOSED", "結案"},
            {"CHG_DATE", "異動日期"}, {"CHG_USER", "異動人員"}, {"PROJ_ID", "專案代號"}, {"DEP_NO", "部門"},
            {"TFREE_AMT", "免稅金額"}, {"SEND_YN", "寄賣"}};
        for (const auto& [name, caption] : captions)
            if (Field* f = petm.findField(name)) f->caption = caption;
    }
    lookup::LookupDialog dlg(editor, {.TableName = "CPETITION_MASTER"}, &petm);
    if (!dlg.Execute()) return;
    RecordSet& rows = *dlg.rows();
    editor.prompter.message(rows.active() && !rows.isEmpty() ? CountOrderFields(rows).MASTERBILLID.text() : "");
}

void installExport(Editor& editor) {
    editor.addPart<CountOrders>();
    Editor* e = &editor;
    editor.action(ActionId::ExportBill).run = [e] { exportBill(*e); };
    editor.action(ActionId::CountOrderImport).run = [e] { pickCountOrder(*e); };
}

}  // namespace morvel::transfer
