#include "views/totals.h"

#include "entry/Editor.h"
#include "lines/LineFields.h"
#include "lines/Lines.h"

namespace morvel::views {
namespace {

double number(const Value& v) { return v.toNumberOr(0); }

}  // namespace

RunningTotals runningTotals(Editor& editor) {
    RunningTotals t;
    RecordSet& sub = editor.CDS_SaleSub;
    RecordSet& head = editor.CDS_SaleMaster;
    if (!head.active() || head.isEmpty()) return t;
    const lines::LineFields& l = lines::lineFields(editor);
    const lines::HeadFields& h = lines::headFields(editor);

    double a = 0, f = 0;
    if (sub.active()) {
        const int code = l.TEMPPRODID.index(), amt = l.AMT.index(), freeAmt = l.FREE_AMT.index();
        const int pending = sub.isEditing() ? sub.recNo() - 1 : -1;
        // Read at every key: stored values are read in place, so a long bill costs little.
        auto at = [&](int row, int field) {
            return sub.fieldAt(field).calculated() ? sub.valueAt(row, field) : sub.storedAt(row, field);
        };
        for (int row = 0, n = sub.recordCount(); row < n; ++row) {
            const bool open = row == pending;
            if (!(open ? l.TEMPPRODID.text() : at(row, code).toText()).empty()) ++t.lines;
            a += number(open ? l.AMT.value() : at(row, amt));
            f += number(open ? l.FREE_AMT.value() : at(row, freeAmt));
        }
    }

    const std::string kind = h.TAX_KIND.text();
    const bool known = kind == "0" || kind == "1" || kind == "2" || kind == "3";
    if (!head.isEditing() || !known) {
        t.subtotal = number(h.TOTAL_AMT.value());
        t.tax = number(h.TOTAL_TAX.value());
        t.total = number(h.TOTAL_MONEY.value());
    } else {
        // The tax kinds as the bill totals compute them when the line is posted.
        auto R = [&](double x) { return lines::roundTotal(editor, x); };
        const double rate = editor.settings.TAX_SAL;
        const double free = R(f);
        if (kind == "0" || kind == "3") {
            t.subtotal = R(a) - free;
            t.tax = kind == "0" ? R(static_cast<double>(static_cast<long double>(t.subtotal) * rate)) : 0.0;
            t.total = free + (t.subtotal + t.tax);
        } else if (kind == "1") {
            t.total = R(a);
            t.subtotal = R((t.total - free) / (1 + rate));
            t.tax = (t.total - t.subtotal) - free;
        } else {
            t.total = R(a);
        }
    }
    t.words = lines::chineseMoney(t.total);
    return t;
}

}  // namespace morvel::views
