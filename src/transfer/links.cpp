#include "transfer/links.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Printer.h"
#include "entry/messages.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"
#include "transfer/billdocument.h"
#include "transfer/messages.h"

namespace morvel::transfer {

namespace {

std::string headerText(Editor& editor, const char* field) {
    RecordSet& m = editor.CDS_SaleMaster;
    if (!m.active() || (m.isEmpty() && !m.isEditing())) return {};
    return m.field(field).text();
}

std::string lineText(Editor& editor, const char* field) {
    RecordSet& s = editor.CDS_SaleSub;
    if (!s.active() || (s.isEmpty() && !s.isEditing())) return {};
    return s.field(field).text();
}

/// The publication's last text, so that it is written only when it changes.
struct Publication : RecordSetListener {
    Editor* editor = nullptr;
    std::string last;
    bool closed = false;
    bool pending = false;  // changed during the operator action now running
    ~Publication() override {
        if (!editor) return;
        editor->CDS_SaleMaster.removeListener(this);
        editor->CDS_SaleSub.removeListener(this);
    }
    void dataChanged(RecordSet&, Field*) override { publish(); }
    void stateChanged(RecordSet&) override { publish(); }
    void layoutChanged(RecordSet&) override { publish(); }
    void publish() {
        if (closed) return;
        // Bulk work on the bill (an import, a copy, the save's walk over the lines) turns the sets'
        // views off; the publication waits for its end too, where the set reports its content once.
        if (editor->CDS_SaleMaster.controlsDisabled() || editor->CDS_SaleSub.controlsDisabled()) return;
        // Within an operator action (a key, a button) the bill changes several times; the suite's
        // programs are told where it ended, once, when the action ends.
        if (editor->inAction()) {
            pending = true;
            return;
        }
        pending = false;
        // A publication that cannot be written is no reason to stop the operator's work; the next
        // change tries again.
        try {
            publishCurrent(*editor);
        } catch (const std::exception&) {
        }
    }
};

// The item is a passing value, rewritten as the operator moves: it is replaced whole (a reader sees
// the old text or the new, never a part) but not forced to the disk, which would make every move
// of the cursor wait for it.
void replaceItemFile(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            throw std::runtime_error(msg::kCannotWrite + path);
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        throw std::runtime_error(msg::kCannotWrite + path + ": " + ec.message());
    }
}

void writePublication(Editor& editor, const std::string& text) {
    auto& p = editor.part<Publication>();
    if (text == p.last) return;
    replaceItemFile(editor.hostFile("DdeServerSaleItem1.txt"), text);
    p.last = text;
}

}  // namespace

std::string printBillPdf(Editor& editor, const std::string& billId) {
    if (!editor.printer) throw std::runtime_error(msg::kNoPrinter + billId);
    const auto doc = billDocument(editor, billId);
    if (!doc) throw Abort{};
    const std::string path = billPdfPath(editor, billId);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    editor.printer->printPdf(*doc, msg::kPrintTitle + std::string(" ") + billId, path);
    return path;
}

void printBill(Editor& editor) {
    const std::string billId = headerText(editor, "MASTERBILLID");
    if (editor.launcher.programExists("Brevika.exe")) {
        std::vector<std::string> args = {morvel::msg::FormName, billId};
        if (editor.controls[ctl::PrintDirect].checked) args.push_back("auto");
        editor.launcher.startProgramOnce("Brevika.exe", args);
        return;
    }
    if (billId.empty()) throw Abort{};
    editor.launcher.openForOperator(printBillPdf(editor, billId));
}

void startLabelAssist(Editor& editor) {
    editor.launcher.startProgram("Tagmora.exe", {"6", headerText(editor, "MASTERBILLID")});
}

void startDeliveryExport(Editor& editor) {
    editor.launcher.startProgramOnce("Haulvex.exe", {headerText(editor, "MASTERBILLID")});
}

void startFollowUp(Editor& editor) {
    editor.launcher.startProgram("Followa.exe", {headerText(editor, "FLAG"), headerText(editor, "MASTERBILLID"),
                                                 headerText(editor, "CUST_ID"), headerText(editor, "SALES_ID")});
}

void openCustomerMaintenance(Editor& editor, bool keepStartingRecord) {
    if (!keepStartingRecord) {
        IniFile ini(editor.hostFile("public.ini"));
        ini.writeString("CUSTOMER", "CUST_ID", headerText(editor, "CUST_ID"));
        ini.save();
    }
    editor.launcher.callLibrary("Vostra.dll", "ShowForm2");
}

void openProductMaintenance(Editor& editor) {
    IniFile ini(editor.hostFile("public.ini"));
    ini.writeString("product", "prod_id", lineText(editor, "PROD_ID"));
    ini.save();
    editor.launcher.callLibrary("Merkon.dll", "ShowForm2");
}

void openMaintenance(Editor& editor) {
    const std::string& focus = editor.focusedControl;
    // The data grids: the line grid and the recent sales grid.
    if (focus == "bsSkinDBGrid1" || focus == ctl::HistoryGrid || focus.rfind("CDS_SaleSub.", 0) == 0) {
        openProductMaintenance(editor);
        return;
    }
    // The header's lookup boxes: customer, salesperson, clerk, department, carrier, revenue account.
    static const char* const lookupBoxes[] = {ctl::CustomerBox,           "CDS_SaleMaster.CUST_ID",
                                              "CDS_SaleMaster.SALES_ID",  "CDS_SaleMaster.CHG_USER",
                                              "CDS_SaleMaster.DEP_NO",    "CDS_SaleMaster.CARTER_ID",
                                              "CDS_SaleMaster.ACC_SALIN"};
    for (const char* box : lookupBoxes)
        if (focus == box) {
            openCustomerMaintenance(editor);
            return;
        }
}

void publishCurrent(Editor& editor) {
    writePublication(editor, headerText(editor, "CUST_ID") + "\r\n" + lineText(editor, "TEMPPRODID") + "\r\n");
}

void publishClose(Editor& editor) {
    editor.part<Publication>().closed = true;
    writePublication(editor, "close\r\n");
}

void installLinks(Editor& editor) {
    Editor* e = &editor;
    editor.toolbarHooks.print = [e] { printBill(*e); };
    editor.action(msg::kLabelAssist).run = [e] { startLabelAssist(*e); };
    editor.action(msg::kDeliveryExport).run = [e] { startDeliveryExport(*e); };
    editor.action(msg::kFollowUp).run = [e] { startFollowUp(*e); };
    Action& maintenance = editor.action(msg::kMaintenance);
    maintenance.shortcut = "Ctrl+F1";
    maintenance.visible = false;
    maintenance.run = [e] { openMaintenance(*e); };
    // The label "客戶編號" and the customer name box open the customer maintenance: wired with the
    // customer information (views), which owns those boxes' clicks.

    // The close button says "close" to the suite's programs before the window goes.
    Action& close = editor.action(toolbar::Close);
    close.run = [e, previous = close.run] {
        publishClose(*e);
        if (previous) previous();
    };
    auto& p = editor.part<Publication>();
    p.editor = e;
    editor.actionEnd.push_back([e] {
        auto& publication = e->part<Publication>();
        if (publication.pending) publication.publish();
    });
    editor.CDS_SaleMaster.addListener(&p);
    editor.CDS_SaleSub.addListener(&p);
}

}  // namespace morvel::transfer
