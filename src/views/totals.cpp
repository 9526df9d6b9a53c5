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

    if (sub.active()) {
        const int code = l.TEMPPRODID.index();
        const int pending = sub.isEditing() ? sub.recNo() - 1 : -1;
        const bool calculated = sub.fieldAt(code).calculated();
        // Read at every key: stored codes are read in place, so a long bill costs little.
        for (int row = 0, n = sub.recordCount(); row < n; ++row) {
            const std::string text = row == pending ? l.TEMPPRODID.text()
                                     : calculated   ? sub.valueAt(row, code).toText()
                                                    : sub.storedAt(row, code).toText();
            if (!text.empty()) ++t.lines;
        }
    }

    const lines::BillTotals figures =
        head.isEditing() ? lines::billFigures(editor, lines::PendingLine::AsTyped) : lines::BillTotals{};
    if (figures.taxKindKnown) {
        t.tax = figures.TOTAL_TAX.toDouble();
        t.total = figures.TOTAL_MONEY.toDouble();
    } else {
        // A bill only shown, or of a tax kind the totals leave alone: the header's own figures.
        t.tax = number(h.TOTAL_TAX.value());
        t.total = number(h.TOTAL_MONEY.value());
    }
    // 小計 is what the bill comes to before its tax: with a tax-free part (a tax-exempt bill is all
    // tax-free) the taxable subtotal alone would read as an empty bill beside its total.
    t.subtotal = t.total - t.tax;
    t.words = lines::chineseMoney(t.total);
    return t;
}

}  // namespace morvel::views
