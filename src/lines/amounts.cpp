// Net price and amounts of a line as its prices change, the amounts finished at post, and the
// bill totals by tax kind.
#include "lines/detail.h"
#include "lines/handlers.h"
#include "platform/text.h"

namespace morvel::lines {

using namespace detail;

void priceRule(Editor& e, Field& f) {
    double b = num(f.value());
    setLine(e, "V_PRICE", mul(lineNum(e, "U_DIS"), b) / 100);
    setLine(e, "B_AMT", mul(lineNum(e, "V_QTY"), b));
}

void discountRule(Editor& e, Field& f) {
    setLine(e, "V_PRICE", mul(num(f.value()), lineNum(e, "B_PRICE")) / 100);
}

void netPriceRule(Editor& e, Field& f) { setLine(e, "AMT", mul(lineNum(e, "V_QTY"), num(f.value()))); }

void marginRule(Editor& e, Field& f) {
    double salePrice = lineNum(e, "SALE_PRICE");
    setLine(e, "DISCOUNT", marginText(num(f.value()), salePrice));
}

namespace detail {

void lineAmountsA(Editor& e) {
    int kinds = e.settings.TOTAL_KINDS;
    if (kinds != 0 && kinds != 1) return;
    double amt = mul(lineNum(e, "V_PRICE"), lineNum(e, "V_QTY"));
    double bAmt = mul(lineNum(e, "B_PRICE"), lineNum(e, "V_QTY"));
    if (kinds == 1) {
        amt = static_cast<double>(roundInt(amt));
        bAmt = static_cast<double>(roundInt(bAmt));
    }
    setLine(e, "AMT", amt);
    setLine(e, "B_AMT", bAmt);
}

void lineAmountsB(Editor& e) {
    if (e.settings.SAL_CACUFREE == 0 && lineText(e, "TAX_KIND") == "免稅")
        setLine(e, "FREE_TAX", lineNum(e, "U_PRICE"));
    double qty = lineNum(e, "QTY");
    setLine(e, "FREE_AMT", mul(qty, lineNum(e, "FREE_TAX")));
    setLine(e, "HEA_AMT", mul(qty, lineNum(e, "HEA_TAX")));
}

}  // namespace detail

void recomputeTotals(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    if (!e.CDS_SaleMaster.isEditing() || !sub.active()) return;

    // The lines are summed where they lie in memory; the cursor stays on the current line.
    // A line still being entered is not counted: a new one not at all, an edited one as it was last
    // posted.
    double a = 0, f = 0, b = 0, h = 0;
    const int amt = sub.field("AMT").index(), freeAmt = sub.field("FREE_AMT").index(),
              bAmt = sub.field("B_AMT").index(), heaAmt = sub.field("HEA_AMT").index();
    const int pending = sub.isEditing() ? sub.recNo() - 1 : -1;
    const bool stored = !sub.fieldAt(amt).calculated() && !sub.fieldAt(freeAmt).calculated() &&
                        !sub.fieldAt(bAmt).calculated() && !sub.fieldAt(heaAmt).calculated();
    sub.disableControls();
    for (int row = 0, n = sub.recordCount(); row < n; ++row) {
        if (row == pending) {
            if (sub.state() == DataSetState::Edit) {
                const double* posted = state(e).postedAmounts;
                a += posted[0], f += posted[1], b += posted[2], h += posted[3];
            }
            continue;
        }
        // Every post sums the whole bill, so a long bill's lines are read in place.
        if (stored) {
            a += num(sub.storedAt(row, amt));
            f += num(sub.storedAt(row, freeAmt));
            b += num(sub.storedAt(row, bAmt));
            h += num(sub.storedAt(row, heaAmt));
        } else {
            a += num(sub.valueAt(row, amt));
            f += num(sub.valueAt(row, freeAmt));
            b += num(sub.valueAt(row, bAmt));
            h += num(sub.valueAt(row, heaAmt));
        }
    }
    sub.enableControls();

    const double tax = e.settings.TAX_SAL;
    auto R = [&](double x) { return roundTotal(e, x); };
    setHead(e, "TB_AMT", R(b));
    setHead(e, "TFREE_AMT", R(f));
    const double A = a;
    const std::string kind = headText(e, "TAX_KIND");
    if (kind == "0" || kind == "3") {
        setHead(e, "TOTAL_AMT", R(A) - R(headNum(e, "TFREE_AMT")));
        setHead(e, "TOTAL_TAX", kind == "0" ? R(mul(headNum(e, "TOTAL_AMT"), tax)) : 0.0);
        setHead(e, "TOTAL_MONEY", headNum(e, "TFREE_AMT") + (headNum(e, "TOTAL_AMT") + headNum(e, "TOTAL_TAX")));
    } else if (kind == "1") {
        // Prices include the tax: the total is what the lines say, the tax what remains of it.
        setHead(e, "TOTAL_MONEY", R(A));
        setHead(e, "TOTAL_AMT", R((headNum(e, "TOTAL_MONEY") - headNum(e, "TFREE_AMT")) / (1 + tax)));
        setHead(e, "TOTAL_TAX", (headNum(e, "TOTAL_MONEY") - headNum(e, "TOTAL_AMT")) - headNum(e, "TFREE_AMT"));
    } else if (kind == "2") {
        setHead(e, "TFREE_AMT", R(A));
        setHead(e, "TOTAL_MONEY", R(A));
        setHead(e, "TOTAL_AMT", 0.0);
        setHead(e, "TOTAL_TAX", 0.0);
    }
    setHead(e, "THEA_AMT", R(h));
}

void rememberPostedAmounts(Editor& e) {
    double* posted = state(e).postedAmounts;
    int i = 0;
    for (const char* f : {"AMT", "FREE_AMT", "B_AMT", "HEA_AMT"}) posted[i++] = num(e.CDS_SaleSub.field(f).value());
}

void taxKindChanged(Editor& e) {
    if (!e.CDS_SaleMaster.isEditing() || !e.shared.headerLoaded) return;
    RecordSet& sub = e.CDS_SaleSub;
    if (!sub.active() || sub.isEmpty()) return;
    // The walk over the lines posts the line being entered first, with its checks. A line they
    // refuse, or one without a product yet, stays as it is and out of the totals.
    if (sub.isEditing() && !trimmed(lineText(e, "PROD_ID")).empty()) {
        try {
            sub.post();
        } catch (const Abort&) {
        }
    }
    recomputeTotals(e);
}

}  // namespace morvel::lines
