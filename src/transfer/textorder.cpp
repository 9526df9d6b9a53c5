/*
 * Turns a text order file into bill lines. The file is parsed whole and each code is looked up
 * before the bill changes; a parser refusal ends the import with a warning and an Abort. The
 * accepted lines are then appended inside a single allOrNothing step. Messages about unknown codes
 * and cut characters collect in one string on the way, which reaches the error file only after the
 * lines are in.
 */
#include "transfer/textorder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/Lines.h"
#include "platform/files/FileText.h"
#include "transfer/messages.h"
#include "transfer/snapshot.h"
#include "transfer/textorder_parse.h"

namespace morvel::transfer {

inline constexpr const char* kErrorFileName = "ORDER_ERR.TXT";

std::string userDataFolder() {
    std::string base;
    // The variable counts only when it holds an absolute path: "/data" gives "/data/morvel", while
    // "data" or an empty value falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        throw std::runtime_error("No folder for the operator's files: neither XDG_DATA_HOME nor HOME is set");
    }
    const std::string dir = base + "/morvel";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("Cannot make the folder " + dir + ": " + ec.message());
    ::chmod(dir.c_str(), 0700);
    return dir;
}

std::string orderErrorFile() { return userDataFolder() + "/" + kErrorFileName; }

// The path must not be empty, because front() needs a character; textOrderTransfer returns early
// on an empty one.
std::string hostPath(Editor& editor, const std::string& path) {
    return path.front() == '/' ? path : editor.hostDir() + "/" + path;
}

namespace {

enum class Found { Product, SaleBarcode, None };

// Products are tried first, so a code present in both tables counts as a product and takes the
// 15-byte price.
Found findCode(Editor& editor, const std::string& code) {
    const db::Params p{{"CODE", code}};
    if (!editor.read().query("SELECT FIRST 1 PROD_ID FROM PRODUCT WHERE PROD_ID = :CODE OR PROD_BARCODE = :CODE "
                             "OR PROD_ID2 = :CODE", p)->eof())
        return Found::Product;
    if (!editor.read().query("SELECT FIRST 1 SAL_BARCODE FROM PROD_SALE WHERE SAL_BARCODE = :CODE", p)->eof())
        return Found::SaleBarcode;
    return Found::None;
}

}  // namespace

void importTextOrder(Editor& editor, const std::string& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes) throw std::runtime_error("Cannot open file \"" + path + "\". No such file or directory");
    auto parsed = parseTextOrder(*bytes);
    if (auto* refusal = std::get_if<TextOrderRefusal>(&parsed)) {
        editor.prompter.warning(std::string(msg::kSingleBillOnly) + " " + std::to_string(refusal->line + 1));
        throw Abort{};
    }
    const TextOrder& order = std::get<TextOrder>(parsed);

    // Codes are looked up before the bill is touched; the error list keeps the file's order.
    struct Take {
        // Points into order.lines, which must stay unchanged until the takes are posted.
        const TextOrderLine* line;
        double price;
    };
    std::vector<Take> takes;
    std::string errors;
    size_t cut = 0;
    for (const TextOrderLine& l : order.lines) {
        while (cut < order.cutLines.size() && order.cutLines[cut] < l.line)
            errors += std::string("第") + std::to_string(order.cutLines[cut++] + 1) + "行" + msg::kCutCharacter + "\n";
        switch (findCode(editor, l.code)) {
            // The width changes the amount: from the digits 000000000012345 the 15-byte reading is
            // 123.45, the 14-byte one 12.34.
            case Found::Product: takes.push_back({&l, l.price15}); break;
            case Found::SaleBarcode: takes.push_back({&l, l.price14}); break;
            case Found::None: errors += l.code + msg::kCodeMissing + "\n"; break;
        }
    }
    while (cut < order.cutLines.size())
        errors += std::string("第") + std::to_string(order.cutLines[cut++] + 1) + "行" + msg::kCutCharacter + "\n";

    const BillFields& f = billFields(editor);
    RecordSet& s = editor.CDS_SaleSub;
    allOrNothing(editor, [&] {
        // Set inside the step, so a refused line takes the certificate back as well.
        if (order.hasCertificate) f.master.SECBILLID.set(order.certificate);
        s.disableControls();
        // The destructor turns the controls on again even when a line throws.
        struct Enable {
            RecordSet& s;
            ~Enable() { s.enableControls(); }
        } enable{s};
        // The codes were found above, each in the table its price width follows: the lines take them
        // whatever the selection mode, and a refusal names the file's line and code to mend.
        lines::ImportedLines imported(editor);
        lines::BulkPosting bulk(editor);
        for (const Take& t : takes) {
            imported.setPlace("第" + std::to_string(t.line->line + 1) + "行 " + t.line->code);
            s.append();
            f.sub.TEMPPRODID.set(t.line->code);
            f.sub.V_QTY.set(t.line->qty);
            f.sub.B_PRICE.set(t.price);
            s.post();
        }
    });

    const std::string file = orderErrorFile();
    // Written even when there are no errors, so that the list of an earlier import does not
    // linger. If the posting above throws, this is not reached and the old file stays.
    writeFileAtomically(file, errors);
    if (!errors.empty()) editor.launcher.openForOperator(file);
}

void textOrderTransfer(Editor& editor) {
    const auto path = editor.prompter.openFile("", "*.txt;;*.*");
    if (!path || path->empty()) return;
    importTextOrder(editor, hostPath(editor, *path));
}

void installTextOrder(Editor& editor) {
    Editor* e = &editor;
    editor.action(ActionId::TextOrder).run = [e] { textOrderTransfer(*e); };
}

}  // namespace morvel::transfer
