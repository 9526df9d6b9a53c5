/*
 * Turns the lines of the bill on screen into comma-separated text records, one per label, and
 * hands them to the label program. labelLines builds the records, and printLabels writes them to a
 * file, points the program's ini at that file and starts the program, in that order.
 */
#include "transfer/labels.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "entry/BillFields.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "lines/Lines.h"
#include "platform/files/FileText.h"
#include "platform/files/Ini.h"
#include "transfer/messages.h"
#include "transfer/siblings.h"

namespace morvel::transfer {

namespace {

// A label line is one record of the label program: a line break inside a field would start a
// record of its own.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

// Six decimals are printed, then trailing zeros and a bare point are cut: 99.5 goes from
// "99.500000" to "99.5", and 120 from "120.000000" to "120". The point stops the cutting, so the
// zero of 120 survives. NaN and infinities give "0".
std::string labelNumber(double x) {
    if (!std::isfinite(x)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", x);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is cut down to "-0".
    if (s == "-0") s = "0";
    return s;
}

std::vector<std::string> labelLines(Editor& editor) {
    std::vector<std::string> out;
    RecordSet& m = editor.CDS_SaleMaster;
    RecordSet& s = editor.CDS_SaleSub;
    if (!m.active() || m.isEmpty() || !s.active()) return out;
    const BillFields& f = billFields(editor);
    const std::string custId = f.master.CUST_ID.text();
    const SaleSubFields& l = f.sub;
    const int prodId = l.PROD_ID.index(), barcode = l.PROD_BARCODE.index(), name = l.PROD_NAME.index(),
              qty = l.QTY.index(), give = l.GIVE_QTY.index(), sale = l.SALE_PRICE.index(),
              psale = l.PSALE_PRICE.index(), remark = l.REMARK.index();
    for (int r = 0; r < s.recordCount(); ++r) {
        auto q = editor.read().query("SELECT prn_code_yn FROM PRODUCT WHERE PROD_ID = :PROD_ID",
                                     {{"PROD_ID", s.valueAt(r, prodId)}});
        // Only a product that is found and marked no is skipped; one without a PRODUCT row still
        // gets its labels.
        if (!q->eof() && isNo(q->text("PRN_CODE_YN"))) continue;
        // Each quantity is rounded before adding: 1.4 and 1.4 give 1 + 1 = 2 labels, not the 3
        // that rounding 2.8 would give.
        const int64_t n = lines::roundInt(s.valueAt(r, qty).toNumberOr(0)) + lines::roundInt(s.valueAt(r, give).toNumberOr(0));
        if (n <= 0) continue;
        const std::string line = oneLine(s.valueAt(r, barcode).toText()) + "," + oneLine(s.valueAt(r, name).toText()) +
                                 "," + oneLine(custId) + "," + labelNumber(s.valueAt(r, sale).toNumberOr(0)) + "," +
                                 labelNumber(s.valueAt(r, psale).toNumberOr(0)) + "," +
                                 oneLine(s.valueAt(r, remark).toText());
        for (int64_t i = 0; i < n; ++i) out.push_back(line);
    }
    return out;
}

void printLabels(Editor& editor) {
    if (editor.CDS_SaleMaster.isEditing()) return;
    std::string text;
    for (const auto& line : labelLines(editor)) text += line + "\r\n";
    // The path is made absolute because another program reads it from the ini and may run in a
    // different working directory.
    const std::string barlist = std::filesystem::absolute(editor.hostFile("barlist.txt")).lexically_normal().string();
    // The file is replaced even when there are no labels, so an earlier bill's list cannot be
    // printed again.
    writeFileAtomically(barlist, text);
    IniFile ini(editor.hostFile("FormTagpress.ini"));
    ini.writeString("param", "SourceFile", barlist);
    ini.save();
    // Only labels that were written are printed: a failure above has ended the action.
    launch(editor, Sibling::Labels);
}

void installLabels(Editor& editor) {
    Editor* e = &editor;
    Action& a = editor.action(ActionId::Labels);
    a.shortcut = "Ctrl+P";
    a.visible = false;
    a.run = [e] { printLabels(*e); };
}

}  // namespace morvel::transfer
