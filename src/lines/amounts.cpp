// Net price and amounts of a line as its prices change, the amounts finished at post, and the
// bill totals by tax kind.
#include <algorithm>
#include <cmath>

#include "lines/detail.h"
#include "lines/handlers.h"
#include "lines/messages.h"
#include "platform/text.h"

namespace morvel::lines {

using namespace detail;

void priceRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    double b = num(f);
    const double vPrice = netPrice(num(l.U_DIS), b);
    const double qty = num(l.V_QTY);
    const Decimal amt = Decimal::product(qty, vPrice), bAmt = Decimal::product(qty, b);
    requireAmountsInRange(e, amt, bAmt);
    {
        // The net price's own rule judges the same amounts once more: they were just judged.
        ApprovedAmounts approved(e, amt, bAmt);
        l.V_PRICE.set(vPrice);
    }
    l.B_AMT.set(bAmt.toDouble());
}

void discountRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    l.V_PRICE.set(netPrice(num(f), num(l.B_PRICE)));
}

void netPriceRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    const Decimal amt = Decimal::product(num(l.V_QTY), num(f));
    requireAmountsInRange(e, amt, Decimal::of(num(l.B_AMT)));
    l.AMT.set(amt.toDouble());
}

void marginRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    double salePrice = num(l.SALE_PRICE);
    l.DISCOUNT.set(marginText(num(f), salePrice));
}

namespace detail {

double netPrice(double discount, double price) {
    return Decimal::product(discount, price).dividedBy(Decimal::ofWhole(100), Decimal::kDecimals).toDouble();
}

void lineAmountsA(Editor& e) {
    int kinds = e.settings.TOTAL_KINDS;
    if (kinds != 0 && kinds != 1) return;
    const LineFields& l = lineFields(e);
    Decimal amt = Decimal::product(num(l.V_PRICE), num(l.V_QTY));
    Decimal bAmt = Decimal::product(num(l.B_PRICE), num(l.V_QTY));
    if (kinds == 1) {
        amt = amt.rounded(0);
        bAmt = bAmt.rounded(0);
    }
    l.AMT.set(amt.toDouble());
    l.B_AMT.set(bAmt.toDouble());
}

void lineAmountsB(Editor& e) {
    const LineFields& l = lineFields(e);
    if (e.settings.SAL_CACUFREE == 0 && l.TAX_KIND.text() == "免稅") l.FREE_TAX.set(num(l.U_PRICE));
    double qty = num(l.QTY);
    const Decimal freeAmt = Decimal::product(qty, num(l.FREE_TAX)), heaAmt = Decimal::product(qty, num(l.HEA_TAX));
    // A give-away line has no amount to hold its quantity back; its levy still must fit.
    if (!amountInRange(freeAmt) || !amountInRange(heaAmt)) {
        e.prompter.warning(lineMessage(e, msg::kOutOfRange));
        throw Abort{};
    }
    l.FREE_AMT.set(freeAmt.toDouble());
    l.HEA_AMT.set(heaAmt.toDouble());
}

}  // namespace detail

BillTotals billTotals(const BillSums& sums, const std::string& taxKind, double taxRate, int totalDot) {
    const int dot = std::clamp(totalDot, 0, 3);
    auto R = [dot](Decimal x) { return x.rounded(dot); };
    const Decimal tax = Decimal::of(taxRate), one = Decimal::ofWhole(1);
    BillTotals t;
    t.TB_AMT = R(sums.b);
    t.TFREE_AMT = R(sums.f);
    t.THEA_AMT = R(sums.h);
    t.taxKindKnown = true;
    if (taxKind == "0" || taxKind == "3") {
        t.TOTAL_AMT = R(sums.a) - t.TFREE_AMT;
        t.TOTAL_TAX = taxKind == "0" ? R(t.TOTAL_AMT * tax) : Decimal();
        t.TOTAL_MONEY = t.TFREE_AMT + (t.TOTAL_AMT + t.TOTAL_TAX);
    } else if (taxKind == "1") {
        // Prices include the tax: the total is what the lines say, the tax what remains of it.
        t.TOTAL_MONEY = R(sums.a);
        t.TOTAL_AMT = (t.TOTAL_MONEY - t.TFREE_AMT).dividedBy(one + tax, dot);
        t.TOTAL_TAX = (t.TOTAL_MONEY - t.TOTAL_AMT) - t.TFREE_AMT;
    } else if (taxKind == "2") {
        t.TFREE_AMT = R(sums.a);
        t.TOTAL_MONEY = R(sums.a);
    } else {
        t.taxKindKnown = false;
    }
    return t;
}

BillSums sumLines(Editor& e, PendingLine pending) {
    RecordSet& sub = e.CDS_SaleSub;
    BillSums sums;
    if (!sub.active()) return sums;
    const LineFields& l = lineFields(e);
    const int amt = l.AMT.index(), freeAmt = l.FREE_AMT.index(), bAmt = l.B_AMT.index(),
              heaAmt = l.HEA_AMT.index();
    const int pendingRow = sub.isEditing() ? sub.recNo() - 1 : -1;
    const bool stored = !sub.fieldAt(amt).calculated() && !sub.fieldAt(freeAmt).calculated() &&
                        !sub.fieldAt(bAmt).calculated() && !sub.fieldAt(heaAmt).calculated();
    sub.disableControls();
    for (int row = 0, n = sub.recordCount(); row < n; ++row) {
        if (row == pendingRow) {
            if (pending == PendingLine::AsPosted && sub.state() == DataSetState::Edit) {
                const double* posted = state(e).postedAmounts;
                sums.a += Decimal::of(posted[0]), sums.f += Decimal::of(posted[1]);
                sums.b += Decimal::of(posted[2]), sums.h += Decimal::of(posted[3]);
            } else if (pending == PendingLine::AsTyped) {
                sums.a += Decimal::of(num(l.AMT)), sums.f += Decimal::of(num(l.FREE_AMT));
                sums.b += Decimal::of(num(l.B_AMT)), sums.h += Decimal::of(num(l.HEA_AMT));
            }
            continue;
        }
        // Every post sums the whole bill, so a long bill's lines are read in place.
        auto at = [&](int column) {
            return Decimal::of(num(stored ? sub.storedAt(row, column) : sub.valueAt(row, column)));
        };
        sums.a += at(amt), sums.f += at(freeAmt), sums.b += at(bAmt), sums.h += at(heaAmt);
    }
    sub.enableControls();
    return sums;
}

BillTotals billFigures(Editor& e, PendingLine pending) {
    return billTotals(sumLines(e, pending), headFields(e).TAX_KIND.text(), e.settings.TAX_SAL, e.settings.TOTAL_DOT);
}

bool amountInRange(Decimal x) { return x.abs() <= Decimal::ofWhole(kAmountLimit); }

namespace {

/// Whether the bill is plainly within the range with these amounts on the line being entered: the
/// lines' amounts by size (the tax-free part counted twice: it is taken off the subtotal and added to
/// the total), with the tax at its rate and a unit for every rounding, stay clear of the
/// limit. Binary sums are close enough for that; only a bill near the limit needs the exact sums.
bool plainlyInRange(Editor& e, Decimal amt, Decimal bAmt) {
    RecordSet& sub = e.CDS_SaleSub;
    const LineFields& l = lineFields(e);
    const int cols[] = {l.AMT.index(), l.B_AMT.index(), l.FREE_AMT.index()};
    for (int c : cols)
        if (sub.fieldAt(c).calculated()) return false;
    const int pendingRow = sub.isEditing() ? sub.recNo() - 1 : -1;
    double a = std::fabs(amt.toDouble()), b = std::fabs(bAmt.toDouble()), f = std::fabs(num(l.FREE_AMT));
    for (int row = 0, n = sub.recordCount(); row < n; ++row) {
        if (row == pendingRow) continue;
        a += std::fabs(num(sub.storedAt(row, cols[0])));
        b += std::fabs(num(sub.storedAt(row, cols[1])));
        f += std::fabs(num(sub.storedAt(row, cols[2])));
    }
    const double rate = std::fabs(e.settings.TAX_SAL);
    const double limit = static_cast<double>(kAmountLimit) * (1 - 1e-9) - 16;
    return std::isfinite(a + b + f + rate) && b < limit && (a + 2 * f) * (1 + rate) < limit;
}

/// Whether the sums and the totals they give all lie within the range.
bool billInRange(Editor& e, const BillSums& sums) {
    const BillTotals t = billTotals(sums, headFields(e).TAX_KIND.text(), e.settings.TAX_SAL, e.settings.TOTAL_DOT);
    for (Decimal x : {sums.a, sums.b, sums.f, t.TB_AMT, t.TFREE_AMT, t.TOTAL_AMT, t.TOTAL_TAX, t.TOTAL_MONEY})
        if (!amountInRange(x)) return false;
    return true;
}

}  // namespace

void detail::requireAmountsInRange(Editor& e, Decimal amt, Decimal bAmt) {
    // Inside the rule that judged this line amount with its pre-discount amount (which it assigns
    // next), the line amount alone arrives here again.
    if (const auto& approved = state(e).approvedAmounts; approved && approved->first == amt) return;
    bool ok = amountInRange(amt) && amountInRange(bAmt);
    // The bill as it would stand with these amounts on the line being entered; a bill whose header
    // is only browsed has no totals to keep.
    if (ok && e.CDS_SaleMaster.isEditing() && !plainlyInRange(e, amt, bAmt)) {
        BillSums sums = sumLines(e, PendingLine::Left);
        const LineFields& l = lineFields(e);
        sums.a += amt, sums.b += bAmt;
        sums.f += Decimal::of(num(l.FREE_AMT)), sums.h += Decimal::of(num(l.HEA_AMT));
        ok = billInRange(e, sums);
    }
    if (ok) return;
    e.prompter.warning(lineMessage(e, msg::kOutOfRange));
    throw Abort{};
}

void requireBillInRange(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    const LineFields& l = lineFields(e);
    bool ok = true;
    for (int row = 0, n = sub.active() ? sub.recordCount() : 0; ok && row < n; ++row)
        ok = amountInRange(Decimal::of(num(sub.valueAt(row, l.AMT.index())))) &&
             amountInRange(Decimal::of(num(sub.valueAt(row, l.B_AMT.index()))));
    if (ok) ok = billInRange(e, sumLines(e, PendingLine::AsPosted));
    if (!ok) e.refuse(msg::kOutOfRange);
}

void recomputeTotals(Editor& e) {
    if (!e.CDS_SaleMaster.isEditing() || !e.CDS_SaleSub.active()) return;
    // The lines are summed where they lie in memory; the cursor stays on the current line.
    // A line still being entered is not counted: a new one not at all, an edited one as it was last
    // posted.
    const BillTotals t = billFigures(e, PendingLine::AsPosted);
    const HeadFields& m = headFields(e);
    m.TB_AMT.set(t.TB_AMT.toDouble());
    m.TFREE_AMT.set(t.TFREE_AMT.toDouble());
    if (t.taxKindKnown) {
        m.TOTAL_AMT.set(t.TOTAL_AMT.toDouble());
        m.TOTAL_TAX.set(t.TOTAL_TAX.toDouble());
        m.TOTAL_MONEY.set(t.TOTAL_MONEY.toDouble());
    }
    m.THEA_AMT.set(t.THEA_AMT.toDouble());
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
