// Net price and amounts of a line as its prices change, the amounts finished at post, and the
// bill totals by tax kind.
#include "lines/detail.h"
#include "lines/handlers.h"
#include "platform/text.h"

namespace morvel::lines {

using namespace detail;

void priceRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    double b = num(f);
    l.V_PRICE.set(mul(num(l.U_DIS), b) / 100);
    l.B_AMT.set(mul(num(l.V_QTY), b));
}

void discountRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    l.V_PRICE.set(mul(num(f), num(l.B_PRICE)) / 100);
}

void netPriceRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    l.AMT.set(mul(num(l.V_QTY), num(f)));
}

void marginRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    double salePrice = num(l.SALE_PRICE);
    l.DISCOUNT.set(marginText(num(f), salePrice));
}

namespace detail {

void lineAmountsA(Editor& e) {
    int kinds = e.settings.TOTAL_KINDS;
    if (kinds != 0 && kinds != 1) return;
    const LineFields& l = lineFields(e);
    double amt = mul(num(l.V_PRICE), num(l.V_QTY));
    double bAmt = mul(num(l.B_PRICE), num(l.V_QTY));
    if (kinds == 1) {
        amt = static_cast<double>(roundInt(amt));
        bAmt = static_cast<double>(roundInt(bAmt));
    }
    l.AMT.set(amt);
    l.B_AMT.set(bAmt);
}

void lineAmountsB(Editor& e) {
    const LineFields& l = lineFields(e);
    if (e.settings.SAL_CACUFREE == 0 && l.TAX_KIND.text() == "免稅") l.FREE_TAX.set(num(l.U_PRICE));
    double qty = num(l.QTY);
    l.FREE_AMT.set(mul(qty, num(l.FREE_TAX)));
    l.HEA_AMT.set(mul(qty, num(l.HEA_TAX)));
}

}  // namespace detail

void recomputeTotals(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    if (!e.CDS_SaleMaster.isEditing() || !sub.active()) return;

    // The lines are summed where they lie in memory; the cursor stays on the current line.
    // A line still being entered is not counted: a new one not at all, an edited one as it was last
    // posted.
    double a = 0, f = 0, b = 0, h = 0;
    const LineFields& l = lineFields(e);
    const int amt = l.AMT.index(), freeAmt = l.FREE_AMT.index(), bAmt = l.B_AMT.index(),
              heaAmt = l.HEA_AMT.index();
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
    const HeadFields& m = headFields(e);
    m.TB_AMT.set(R(b));
    m.TFREE_AMT.set(R(f));
    const double A = a;
    const std::string kind = m.TAX_KIND.text();
    if (kind == "0" || kind == "3") {
        m.TOTAL_AMT.set(R(A) - R(num(m.TFREE_AMT)));
        m.TOTAL_TAX.set(kind == "0" ? R(mul(num(m.TOTAL_AMT), tax)) : 0.0);
        m.TOTAL_MONEY.set(num(m.TFREE_AMT) + (num(m.TOTAL_AMT) + num(m.TOTAL_TAX)));
    } else if (kind == "1") {
        // Prices include the tax: the total is what the lines say, the tax what remains of it.
        m.TOTAL_MONEY.set(R(A));
        m.TOTAL_AMT.set(R((num(m.TOTAL_MONEY) - num(m.TFREE_AMT)) / (1 + tax)));
        m.TOTAL_TAX.set((num(m.TOTAL_MONEY) - num(m.TOTAL_AMT)) - num(m.TFREE_AMT));
    } else if (kind == "2") {
        m.TFREE_AMT.set(R(A));
        m.TOTAL_MONEY.set(R(A));
        m.TOTAL_AMT.set(0.0);
        m.TOTAL_TAX.set(0.0);
    }
    m.THEA_AMT.set(R(h));
}

void rememberPostedAmounts(Editor& e) {
    const LineFields& l = lineFields(e);
    double* posted = state(e).postedAmounts;
    int i = 0;
    for (const Field* f : {&l.AMT, &l.FREE_AMT, &l.B_AMT, &l.HEA_AMT}) posted[i++] = num(*f);
}

void taxKindChanged(Editor& e) {
    if (!e.CDS_SaleMaster.isEditing() || !e.shared.headerLoaded) return;
    RecordSet& sub = e.CDS_SaleSub;
    if (!sub.active() || sub.isEmpty()) return;
    // The walk over the lines posts the line being entered first, with its checks. A line they
    // refuse, or one without a product yet, stays as it is and out of the totals.
    if (sub.isEditing() && !trimmed(lineFields(e).PROD_ID.text()).empty()) {
        try {
            sub.post();
        } catch (const Abort&) {
        }
    }
    recomputeTotals(e);
}

}  // namespace morvel::lines
