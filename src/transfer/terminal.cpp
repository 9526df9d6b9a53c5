#include "transfer/terminal.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "bill/BillState.h"
#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "lines/LineFields.h"
#include "lines/codes.h"
#include "lines/Lines.h"
#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"
#include "transfer/siblings.h"
#include "transfer/snapshot.h"

namespace morvel::transfer {

inline constexpr const char* kFile = "temppdt.dat";
/// Where the previous reading goes before the library runs.
inline constexpr const char* kPreviousFile = "temppdt.dat.bak";

namespace {

std::string utf8Substr(const std::string& s, size_t from, size_t count) {
    // Characters, not bytes: the codes are ASCII, but a stray character must not split.
    size_t i = 0, ch = 0, start = std::string::npos;
    while (i <= s.size()) {
        if (ch == from) start = i;
        if (ch == from + count) return start == std::string::npos ? "" : s.substr(start, i - start);
        if (i == s.size()) break;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++ch;
    }
    return start == std::string::npos ? "" : s.substr(start);
}

/// The fields of a terminal reading, one record per scanned item.
struct TerminalRecordFields {
    explicit TerminalRecordFields(RecordSet& work)
        : MORVEL_BIND_FIELD(work, TEMPPRODID), MORVEL_BIND_FIELD(work, PROD_BARCODE), MORVEL_BIND_FIELD(work, P_QTY),
          MORVEL_BIND_FIELD(work, V_UNIT) {}
    Field& TEMPPRODID;    // the code as scanned
    Field& PROD_BARCODE;  // the short barcode
    Field& P_QTY;
    Field& V_UNIT;
};

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void importTerminalFile(Editor& editor, const std::string& path) {
    RecordSet work("CDS_Temppdt");
    loadDataPacket(work, path);
    const char* const needed[] = {"TEMPPRODID", "PROD_BARCODE", "P_QTY", "V_UNIT"};
    for (const char* name : needed)
        if (!work.findField(name)) throw std::runtime_error(path + ": Field '" + name + "' not found");
    if (work.isEmpty()) return;
    const TerminalRecordFields record(work);

    // The first record says how the terminal keyed its items: a 6-character short barcode inside
    // the scanned code (characters 3 to 8) means every record is keyed by the short barcode.
    work.first();
    const std::string firstCode = record.TEMPPRODID.text();
    const std::string firstShort = record.PROD_BARCODE.text();
    const bool byShort = utf8Length(firstShort) == 6 && utf8Substr(firstCode, 2, 6) == firstShort;

    RecordSet& s = editor.CDS_SaleSub;
    const SaleSubFields& l = billFields(editor).sub;
    const bool unitFromFile = lines::productCodeScheme(editor.settings) == ProductCodeScheme::PackBarcodes;
    allOrNothing(editor, [&] {
        if (s.isEditing()) s.post();
        s.disableControls();
        struct Enable {
            RecordSet& s;
            ~Enable() { s.enableControls(); }
        } enable{s};
        lines::BulkPosting bulk(editor);
        // The lines by code and unit, kept as the import adds lines, so each record finds its line
        // without a walk over the bill.
        std::map<std::pair<std::string, std::string>, Bookmark> byCodeUnit;
        std::map<std::string, Bookmark> byCode;
        const int code = l.TEMPPRODID.index(), unit = l.V_UNIT.index();
        for (int r = s.recordCount() - 1; r >= 0; --r) {
            s.setRecNo(r + 1);
            byCodeUnit[{s.valueAt(r, code).toText(), s.valueAt(r, unit).toText()}] = s.bookmark();
            byCode[s.valueAt(r, code).toText()] = s.bookmark();
        }
        for (work.first(); !work.eof(); work.next()) {
            const std::string key = (byShort ? record.PROD_BARCODE : record.TEMPPRODID).text();
            const Value qty = record.P_QTY.value();
            const std::string recordUnit = record.V_UNIT.text();
            // A count merges into a line of the same code only in the same unit: 3 boxes are not
            // 3 pieces. Where the unit comes from the code itself the code alone decides.
            Bookmark line;
            if (unitFromFile && !recordUnit.empty()) {
                if (auto it = byCodeUnit.find({key, recordUnit}); it != byCodeUnit.end()) line = it->second;
            } else if (auto it = byCode.find(key); it != byCode.end()) {
                line = it->second;
            }
            if (line && s.bookmarkValid(line)) {
                s.gotoBookmark(line);
                s.edit();
                l.V_QTY.set(l.V_QTY.value().toNumberOr(0) + qty.toNumberOr(0));
                s.post();
                continue;
            }
            s.append();
            l.TEMPPRODID.set(key);
            l.V_QTY.set(qty);
            if (unitFromFile) l.V_UNIT.set(recordUnit);
            s.post();
            const Bookmark added = s.bookmark();
            byCodeUnit.try_emplace({l.TEMPPRODID.text(), l.V_UNIT.text()}, added);
            byCode.try_emplace(l.TEMPPRODID.text(), added);
        }
    });
}

void readTerminal(Editor& editor) {
    IniFile ini(editor.hostFile("PT600.ini"));
    ini.writeInteger("PT600", "MODE", 0);
    ini.writeInteger("PT600", "CLASS", 1);
    ini.save();

    // Only what the library writes during this call is imported: an earlier reading left in the
    // folder would otherwise be added to the bill a second time.
    const std::string file = editor.hostFile(kFile);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::filesystem::rename(file, editor.hostFile(kPreviousFile), ec);
        if (ec) throw std::runtime_error("Cannot move " + file + " aside: " + ec.message());
    }
    launch(editor, Sibling::TerminalReader);
    if (!std::filesystem::exists(file, ec)) return;
    importTerminalFile(editor, file);
}

void installTerminal(Editor& editor) {
    Editor* e = &editor;
    Action& a = editor.action(ActionId::TerminalRead);
    a.run = [e] { readTerminal(*e); };
    a.enabled = false;
}

}  // namespace morvel::transfer
