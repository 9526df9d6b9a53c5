#include "transfer/links.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/Printer.h"
#include "entry/messages.h"
#include "lines/LineFields.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"
#include "transfer/billdocument.h"
#include "transfer/messages.h"
#include "transfer/siblings.h"

namespace morvel::transfer {


namespace {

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

/// Writes the publication file away from the operator's keys: the latest text handed over is written
/// by a thread of its own, texts handed over while it writes (or within a short pause after a write)
/// coalesce into the last one, and a text the file already holds is not written again. Readers see
/// each change within the pause; a scanner's burst of lines costs one write per pause, not per line.
class PublicationWriter {
public:
    ~PublicationWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void post(const std::string& path, const std::string& text) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = Item{path, text};
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
            // A writer in its pause takes the text when the pause ends: no need to wake it (a wake
            // is a system call on the key's path).
            wake = idle_;
        }
        if (wake) wake_.notify_all();
    }
    /// Waits until every text handed over is in the file (or its write failed), without the pause.
    void flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++flushing_;
        wake_.notify_all();
        done_.wait(lock, [this] { return !pending_ && !busy_; });
        --flushing_;
    }
    /// Writes now, in the caller's thread, after what is pending; throws when it cannot.
    void writeNow(const std::string& path, const std::string& text) {
        flush();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!unchanged(path, text)) replaceItemFile(path, text);
        written_ = Item{path, text};
    }

private:
    struct Item {
        std::string path, text;
    };
    // Called with the mutex held.
    bool unchanged(const std::string& path, const std::string& text) {
        if (written_ && written_->path == path) return written_->text == text;
        // The first write of a session: a file that already says this stays as it is.
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream have;
        have << in.rdbuf();
        return have.str() == text;
    }
    static constexpr std::chrono::milliseconds kPause{40};

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            idle_ = true;
            wake_.wait(lock, [this] { return stop_ || pending_; });
            idle_ = false;
            if (!pending_) return;
            // Changes close behind one another become one write (a flush or the end goes at once).
            wake_.wait_until(lock, lastWrite_ + kPause, [this] { return stop_ || flushing_ > 0; });
            Item item = std::move(*pending_);
            pending_.reset();
            if (!unchanged(item.path, item.text)) {
                busy_ = true;
                lock.unlock();
                bool ok = true;
                // A publication that cannot be written is no reason to stop the operator's work;
                // the next change tries again.
                try {
                    replaceItemFile(item.path, item.text);
                } catch (const std::exception&) {
                    ok = false;
                }
                lock.lock();
                busy_ = false;
                lastWrite_ = std::chrono::steady_clock::now();
                if (ok) written_ = std::move(item);
            }
            if (!pending_) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::optional<Item> pending_, written_;
    bool busy_ = false;
    bool stop_ = false;
    bool idle_ = false;  // the writer waits for a text
    std::chrono::steady_clock::time_point lastWrite_{};  // the next write waits for the pause after it
    int flushing_ = 0;
    std::thread thread_;
};

/// The publication's last text, so that it is handed over only when it changes.
struct Publication : RecordSetListener {
    Editor* editor = nullptr;
    std::string last;
    bool closed = false;
    bool pending = false;  // changed during the operator action now running
    PublicationWriter writer;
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
        publishCurrent(*editor);
    }
};

std::string publicationPath(Editor& editor) { return editor.hostFile("DdeServerSaleItem1.txt"); }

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
    const std::string billId = shownText(billFields(editor).master.MASTERBILLID);
    if (siblingExists(editor, Sibling::Print)) {
        std::vector<std::string> args = {morvel::msg::FormName, billId};
        if (editor.controls.at(ctl::PrintDirect).checked) args.push_back("auto");
        launch(editor, Sibling::Print, args);
        return;
    }
    if (billId.empty()) throw Abort{};
    editor.launcher.openForOperator(printBillPdf(editor, billId));
}

void startLabelAssist(Editor& editor) {
    launch(editor, Sibling::LabelAssist, {"6", shownText(billFields(editor).master.MASTERBILLID)});
}

void startDeliveryExport(Editor& editor) {
    launch(editor, Sibling::DeliveryExport, {shownText(billFields(editor).master.MASTERBILLID)});
}

void startFollowUp(Editor& editor) {
    const SaleMasterFields& h = billFields(editor).master;
    launch(editor, Sibling::FollowUp,
           {shownText(h.FLAG), shownText(h.MASTERBILLID), shownText(h.CUST_ID), shownText(h.SALES_ID)});
}

void openCustomerMaintenance(Editor& editor, bool keepStartingRecord) {
    if (!keepStartingRecord) {
        IniFile ini(editor.hostFile("public.ini"));
        ini.writeString("CUSTOMER", "CUST_ID", shownText(billFields(editor).master.CUST_ID));
        ini.save();
    }
    launch(editor, Sibling::CustomerMaintenance);
}

void openProductMaintenance(Editor& editor) {
    IniFile ini(editor.hostFile("public.ini"));
    ini.writeString("product", "prod_id", shownText(billFields(editor).sub.PROD_ID));
    ini.save();
    launch(editor, Sibling::ProductMaintenance);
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
    auto& p = editor.part<Publication>();
    const BillFields& f = billFields(editor);
    std::string text = shownText(f.master.CUST_ID) + "\r\n" + shownText(f.sub.TEMPPRODID) + "\r\n";
    if (text == p.last) return;
    p.writer.post(publicationPath(editor), text);
    p.last = std::move(text);
}

void flushPublication(Editor& editor) { editor.part<Publication>().writer.flush(); }

void publishClose(Editor& editor) {
    auto& p = editor.part<Publication>();
    p.closed = true;
    const std::string text = "close\r\n";
    p.writer.writeNow(publicationPath(editor), text);
    p.last = text;
}

void installLinks(Editor& editor) {
    Editor* e = &editor;
    editor.toolbarHooks.print = [e] { printBill(*e); };
    installSiblingMenus(editor);
    Action& maintenance = editor.action(ActionId::Maintenance);
    maintenance.shortcut = "Ctrl+F1";
    maintenance.visible = false;
    maintenance.run = [e] { openMaintenance(*e); };
    // The label "客戶編號" and the customer name box open the customer maintenance: wired with the
    // customer information (views), which owns those boxes' clicks.

    // The close button says "close" to the suite's programs before the window goes.
    Action& close = editor.action(ActionId::Close);
    close.run = [e, previous = close.run] {
        publishClose(*e);
        if (previous) previous();
    };
    auto& p = editor.addPart<Publication>();
    p.editor = e;
    editor.actionEnd.push_back([e] {
        auto& publication = e->part<Publication>();
        if (publication.pending) publication.publish();
    });
    editor.CDS_SaleMaster.addListener(&p);
    editor.CDS_SaleSub.addListener(&p);
}

}  // namespace morvel::transfer
