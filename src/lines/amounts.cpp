// Net price and amounts of a line as its prices change, the amounts finished at post, and the
// bill totals by tax kind.
#include <algorithm>
#include <array>
#include <utility>

#include "entry/domain.h"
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

void setPriceAmounts(Editor& e) {
    const AmountRounding rounding = amountRoundingOf(e.settings.TOTAL_KINDS);
    if (rounding == AmountRounding::Off) return;
    const LineFields& l = lineFields(e);
    Decimal amt = Decimal::product(num(l.V_PRICE), num(l.V_QTY));
    Decimal bAmt = Decimal::product(num(l.B_PRICE), num(l.V_QTY));
    if (rounding == AmountRounding::Whole) {
        amt = amt.rounded(0);
        bAmt = bAmt.rounded(0);
    }
    l.AMT.set(amt.toDouble());
    l.B_AMT.set(bAmt.toDouble());
}

void setTaxFreeAndLevyAmounts(Editor& e) {
    const LineFields& l = lineFields(e);
    if (e.settings.SAL_CACUFREE == 0 && productTaxKindOf(l.TAX_KIND.text()) == ProductTaxKind::Exempt)
        l.FREE_TAX.set(num(l.U_PRICE));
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
    switch (const TaxKind kind = taxKindOf(taxKind)) {
        case TaxKind::Added:
        case TaxKind::ZeroRated:
            t.TOTAL_AMT = R(sums.a) - t.TFREE_AMT;
            t.TOTAL_TAX = kind == TaxKind::Added ? R(t.TOTAL_AMT * tax) : Decimal();
            t.TOTAL_MONEY = t.TFREE_AMT + (t.TOTAL_AMT + t.TOTAL_TAX);
            break;
        case TaxKind::Included:
            // Prices include the tax: the total is what the lines say, the tax what remains of it.
            t.TOTAL_MONEY = R(sums.a);
            t.TOTAL_AMT = (t.TOTAL_MONEY - t.TFREE_AMT).dividedBy(one + tax, dot);
            t.TOTAL_TAX = (t.TOTAL_MONEY - t.TOTAL_AMT) - t.TFREE_AMT;
            break;
        case TaxKind::Exempt:
            t.TFREE_AMT = R(sums.a);
            t.TOTAL_MONEY = R(sums.a);
            break;
        case TaxKind::Unknown:
            t.taxKindKnown = false;
            break;
    }
    return t;
}

namespace {

/// A line's four summed amounts, in the order of LineState::PostedSums::amounts.
using Amounts = std::array<Decimal, 4>;
using Columns = std::array<int, 4>;

Columns amountColumns(Editor& e) {
    const LineFields& l = lineFields(e);
    return {l.AMT.index(), l.FREE_AMT.index(), l.B_AMT.index(), l.HEA_AMT.index()};
}

/// Whether the rows hold the amounts themselves (none is calculated), so they are read in place.
bool amountsStored(RecordSet& sub, const Columns& cols) {
    return std::none_of(cols.begin(), cols.end(), [&](int c) { return sub.fieldAt(c).calculated(); });
}

Amounts storedAmounts(const RecordSet& sub, int row, const Columns& cols) {
    Amounts out;
    for (size_t i = 0; i < cols.size(); ++i) out[i] = Decimal::of(num(sub.storedAt(row, cols[i])));
    return out;
}

Amounts postedAmounts(Editor& e) {
    const double* posted = state(e).postedAmounts;
    return {Decimal::of(posted[0]), Decimal::of(posted[1]), Decimal::of(posted[2]), Decimal::of(posted[3])};
}

Amounts typedAmounts(Editor& e) {
    const LineFields& l = lineFields(e);
    return {Decimal::of(num(l.AMT)), Decimal::of(num(l.FREE_AMT)), Decimal::of(num(l.B_AMT)), Decimal::of(num(l.HEA_AMT))};
}

void add(Amounts& to, const Amounts& x) {
    for (size_t i = 0; i < to.size(); ++i) to[i] += x[i];
}
void subtract(Amounts& from, const Amounts& x) {
    for (size_t i = 0; i < from.size(); ++i) from[i] -= x[i];
}

/// Amounts kept summed stay below this, so no sum of them comes near the decimals' range, where
/// they would saturate and stop being exact. Far beyond what a line may hold; a line read with a
/// larger one has its bill summed line by line.
bool keepable(const Amounts& x) {
    static const Decimal limit = Decimal::ofWhole(1'000'000'000'000'000);
    return std::all_of(x.begin(), x.end(), [](Decimal d) { return d.abs() <= limit; });
}

/// The lines counted in the posted sums: all but a new one still being entered.
int postedLineCount(const RecordSet& sub) {
    return sub.recordCount() - (sub.state() == DataSetState::Insert ? 1 : 0);
}

/// Every line's amounts added one by one where they lie in memory, the line being entered counted
/// as `pending` says. `kept` tells whether the sums may be kept up line by line from here.
Amounts walkedSums(Editor& e, PendingLine pending, bool& kept) {
    RecordSet& sub = e.CDS_SaleSub;
    const Columns cols = amountColumns(e);
    const bool stored = amountsStored(sub, cols);
    kept = stored;
    Amounts sums;
    const int pendingRow = sub.isEditing() ? sub.recNo() - 1 : -1;
    for (int row = 0, n = sub.recordCount(); row < n; ++row) {
        Amounts x;
        if (row == pendingRow) {
            if (pending == PendingLine::AsPosted && sub.state() == DataSetState::Edit)
                x = postedAmounts(e);
            else if (pending == PendingLine::AsTyped)
                x = typedAmounts(e);
            else
                continue;
        } else if (stored) {
            x = storedAmounts(sub, row, cols);
        } else {
            for (size_t i = 0; i < cols.size(); ++i) x[i] = Decimal::of(num(sub.valueAt(row, cols[i])));
        }
        kept = kept && keepable(x);
        add(sums, x);
    }
    return sums;
}

/// The lines as posted: the kept sums while they still stand for the line set, else summed anew
/// (and kept from then on when they can be). False when they cannot be kept.
bool postedSums(Editor& e, Amounts& out) {
    RecordSet& sub = e.CDS_SaleSub;
    auto& ps = state(e).postedSums;
    if (ps.valid && ps.changes == sub.changeCount() && ps.lines == postedLineCount(sub) &&
        amountsStored(sub, amountColumns(e))) {
        out = ps.amounts;
        return true;
    }
    bool kept = false;
    out = walkedSums(e, PendingLine::AsPosted, kept);
    ps.valid = kept;
    ps.changes = sub.changeCount();
    ps.lines = postedLineCount(sub);
    ps.amounts = out;
    return kept;
}

}  // namespace

BillSums sumLines(Editor& e, PendingLine pending) {
    RecordSet& sub = e.CDS_SaleSub;
    if (!sub.active()) return {};
    Amounts s;
    if (postedSums(e, s)) {
        // Exact sums: taking the line being edited out again gives what leaving it out gives.
        if (sub.state() == DataSetState::Edit && pending != PendingLine::AsPosted) subtract(s, postedAmounts(e));
        if (sub.isEditing() && pending == PendingLine::AsTyped) add(s, typedAmounts(e));
    } else {
        bool kept = false;
        s = walkedSums(e, pending, kept);
    }
    return BillSums{s[0], s[1], s[2], s[3]};
}

void detail::linePostStarting(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    auto& c = state(e).postedSums.change;
    c = {};
    c.pending = true;
    c.edited = sub.state() == DataSetState::Edit;
    c.row = sub.bookmark();
    c.changes = sub.changeCount();
    if (c.edited) c.before = postedAmounts(e);
}

void detail::linePosted(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    auto& ps = state(e).postedSums;
    const auto c = std::exchange(ps.change, {});
    if (!ps.valid) return;
    const Columns cols = amountColumns(e);
    const int row = c.pending ? sub.rowOf(c.row) : -1;
    // The post must be the one change since the sums were kept, of a line still there.
    ps.valid = row >= 0 && c.changes == ps.changes && sub.changeCount() == ps.changes + 1 && amountsStored(sub, cols);
    if (!ps.valid) return;
    const Amounts now = storedAmounts(sub, row, cols);
    ps.valid = keepable(now);
    add(ps.amounts, now);
    if (c.edited)
        subtract(ps.amounts, c.before);
    else
        ++ps.lines;
    ps.changes = sub.changeCount();
    ps.valid = ps.valid && ps.lines == postedLineCount(sub);
}

void detail::lineDeleting(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    auto& c = state(e).postedSums.change;
    c = {};
    const Columns cols = amountColumns(e);
    if (sub.isEmpty() || !amountsStored(sub, cols)) return;
    c.pending = true;
    c.row = sub.bookmark();
    c.changes = sub.changeCount();
    c.before = storedAmounts(sub, sub.recNo() - 1, cols);
}

void detail::lineDeleted(Editor& e) {
    RecordSet& sub = e.CDS_SaleSub;
    auto& ps = state(e).postedSums;
    const auto c = std::exchange(ps.change, {});
    if (!ps.valid) return;
    ps.valid = c.pending && sub.rowOf(c.row) < 0 && c.changes == ps.changes && sub.changeCount() == ps.changes + 1;
    if (!ps.valid) return;
    subtract(ps.amounts, c.before);
    --ps.lines;
    ps.changes = sub.changeCount();
    ps.valid = ps.lines == postedLineCount(sub);
}

void detail::linesReloaded(Editor& e) {
    auto& ps = state(e).postedSums;
    ps.valid = false;
    ps.change = {};
}

BillTotals billFigures(Editor& e, PendingLine pending) {
    return billTotals(sumLines(e, pending), headFields(e).TAX_KIND.text(), e.settings.TAX_SAL, e.settings.TOTAL_DOT);
}

bool amountInRange(Decimal x) { return x.abs() <= Decimal::ofWhole(kAmountLimit); }

namespace {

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
    // is only browsed has no totals to keep. The posted lines' sums are kept up as lines are
    // posted, so this costs the same in a long bill as in a short one.
    if (ok && e.CDS_SaleMaster.isEditing()) {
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
    // The cursor stays on the current line. A line still being entered is not counted: a new one
    // not at all, an edited one as it was last posted.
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
