#include "bill/post.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bill/BillState.h"
#include "bill/closedperiods.h"
#include "bill/messages.h"
#include "bill/numbering.h"
#include "bill/save.h"
#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "lines/Lines.h"
#include "platform/text.h"

namespace morvel::bill {

namespace {

bool invoiceLockHeld(Editor& editor) {
    return steps(editor).invoiceLockHeld(editor.read());
}

/// Suspends the views of a record set for a walk over its lines and keeps the current line.
class LineWalk {
public:
    explicit LineWalk(RecordSet& set) : set_(set), mark_(set.bookmark()) { set_.disableControls(); }
    ~LineWalk() {
        try {
            if (set_.bookmarkValid(mark_)) set_.gotoBookmark(mark_);
        } catch (...) {
        }
        set_.enableControls();
    }

private:
    RecordSet& set_;
    Bookmark mark_;
};

// A line whose code was typed but found no product would be dropped silently by the save.
void checkLineProducts(Editor& editor, const SaleSubFields& l) {
    auto& s = editor.CDS_SaleSub;
    const int code = l.TEMPPRODID.index(), prod = l.PROD_ID.index();
    for (int row = 0; row < s.recordCount(); ++row) {
        if (trimmed(s.valueAt(row, code).toText()).empty()) continue;
        if (!trimmed(s.valueAt(row, prod).toText()).empty()) continue;
        s.setRecNo(row + 1);
        editor.prompter.warning(msg::kBadProductCode);
        editor.prompter.focus("CDS_SaleSub.TEMPPRODID");
        throw Abort{};
    }
}

int storedLineCount(RecordSet& s, const SaleSubFields& l) {
    int n = 0;
    const int prod = l.PROD_ID.index();
    for (int row = 0; row < s.recordCount(); ++row)
        if (!trimmed(s.valueAt(row, prod).toText()).empty()) ++n;
    return n;
}

void stampLines(Editor& editor) {
    const SaleSubFields& l = billFields(editor).sub;
    const SaleMasterFields& h = billFields(editor).master;
    const std::pair<Field&, Field&> fromHeader[] = {{l.MASTERBILLID, h.MASTERBILLID},
                                                    {l.STOCK_ID, h.STOCK_ID},
                                                    {l.FLAG, h.FLAG},
                                                    {l.CUST_ID, h.CUST_ID},
                                                    {l.BILL_DATE, h.BILL_DATE}};
    auto& s = editor.CDS_SaleSub;
    LineWalk walk(s);
    for (s.first(); !s.eof(); s.next()) {
        s.edit();
        for (const auto& [to, from] : fromHeader) to.set(from.value());
        if (l.PACK_QTY.isNull()) l.PACK_QTY.setNumber(1);
        if (l.DISCOUNT.text().empty())
            l.DISCOUNT.setText(lines::marginText(l.U_PRICE.number(), l.SALE_PRICE.number()));
        if (l.ORDER_QTY.isNull()) l.ORDER_QTY.setNumber(0);
        if (editor.settings.SAL_CACUFREE == 0 && productTaxKindOf(l.TAX_KIND.text()) == ProductTaxKind::Exempt)
            l.FREE_TAX.setNumber(l.U_PRICE.number());
        l.FREE_AMT.setNumber(l.FREE_TAX.number() * l.QTY.number());
        if (l.PACK1_QTY.number() > 1)
            l.REMARK.setText(lines::packBreakdown(l.QTY.number(), l.PACK1_QTY.number(), l.PACK1_NAME.text(),
                                                  l.UNITNAME.text()));
        s.post();
    }
    lines::settleTotals(editor);
}

}  // namespace

void allocateShares(Editor& editor) {
    auto& s = editor.CDS_SaleSub;
    const SaleMasterFields& h = billFields(editor).master;
    const SaleSubFields& l = billFields(editor).sub;
    struct Share {
        const Field& total;
        Field& lineField;
        bool taxable;  // the tax is spread over the taxable part of each line only
    };
    const std::array<Share, 4> shares{{{h.TOTAL_TAX, l.TAX_PLUS, true},
                                       {h.TOTAL_DISCOUNT, l.DIS1_MILUS, false},
                                       {h.TOTAL_DISCOUNT2, l.DIS2_MILUS, false},
                                       {h.TOTAL_MONEY, l.TAMT, false}}};
    // The totals as they stand before the walk: the line posts below may recompute the header.
    // Shares are worked in exact decimals, so they follow the amounts, never their binary sums.
    using lines::Decimal;
    std::array<Decimal, 4> total{}, remainder{};
    for (size_t k = 0; k < shares.size(); ++k)
        remainder[k] = total[k] = Decimal::of(shares[k].total.value().toNumberOr(0));

    // Each line's part is its own amount (for the tax, its taxable part) over the sum of these on all
    // lines: so equal lines get equal parts whatever the bill's tax kind, and the tax never goes to
    // tax-free amounts. The header's subtotal would not do: it leaves the tax out of tax-included
    // amounts and the tax-free part out of the tax.
    const int amt = l.AMT.index(), freeAmt = l.FREE_AMT.index();
    const int rows = s.recordCount();
    auto weight = [&](int row, const Share& share) {
        Decimal w = Decimal::of(s.valueAt(row, amt).toNumberOr(0));
        if (share.taxable) w -= Decimal::of(s.valueAt(row, freeAmt).toNumberOr(0));
        return w;
    };
    std::array<Decimal, 4> base{};
    for (int row = 0; row < rows; ++row)
        for (size_t k = 0; k < shares.size(); ++k) base[k] += weight(row, shares[k]);

    // Each share is rounded and capped by what is left of the total; what rounding leaves over stays
    // with no line (a tax of 10 over three equal lines gives 3, 3 and 3).
    std::vector<std::array<double, 4>> value(rows);
    for (int row = 0; row < rows; ++row)
        for (size_t k = 0; k < shares.size(); ++k) {
            const Decimal share = (weight(row, shares[k]) * total[k]).dividedBy(base[k], 0);
            const Decimal given = remainder[k] > Decimal() ? std::min(share, remainder[k]) : Decimal();
            value[row][k] = given.toDouble();
            remainder[k] -= given;
        }

    // Every line gets its share afresh: a share left from an earlier post of other totals would
    // otherwise stay on the line.
    LineWalk walk(s);
    for (s.first(); !s.eof(); s.next()) {
        const int row = s.recNo() - 1;
        bool changed = false;
        for (size_t k = 0; k < shares.size(); ++k) {
            const Field& f = shares[k].lineField;
            if (f.isNull() || f.number() != value[row][k]) changed = true;
        }
        if (!changed) continue;
        s.edit();
        for (size_t k = 0; k < shares.size(); ++k) shares[k].lineField.setNumber(value[row][k]);
        s.post();
    }
    lines::settleTotals(editor);
}

void beforePost(Editor& editor) {
    auto& m = editor.CDS_SaleMaster;
    auto& s = editor.CDS_SaleSub;
    const SaleMasterFields& h = billFields(editor).master;
    const SaleSubFields& l = billFields(editor).sub;
    const bool isNew = m.state() == DataSetState::Insert;

    lines::HeaderPosting posting(editor);

    if (!h.INVOICE_NUM.text().empty() && !isValidDateText(h.INVOICE_DATE.text()))
        editor.refuse(msg::kInvoiceDateBad);
    if (!isYes(h.SEND_YN.text())) h.SEND_YN.setText(storedFlag(false));

    // The line still being entered is posted under the posting flag: its stock and cost were judged
    // as it was entered, and the save does not judge them again; its amounts, units, remark and the
    // give-quantity question still run.
    if (s.active() && s.isEditing()) {
        if (trimmed(l.TEMPPRODID.text()).empty()) {
            s.cancel();
        } else {
            // A code that found no product: the line's own post would drop it, so the save stops
            // here with the line kept as typed for the operator to correct.
            if (trimmed(l.PROD_ID.text()).empty()) {
                editor.prompter.warning(msg::kBadProductCode);
                editor.prompter.focus("CDS_SaleSub.TEMPPRODID");
                throw Abort{};
            }
            s.post();
        }
    }

    const std::string nextDate = trimmed(editor.controls.at(ctl::NextDate).text);
    if (utf8Length(nextDate) == 10) h.NEXT_DATE.setText(nextDate);

    if (h.SALES_NAME.text().empty()) editor.refuseSkinned(msg::kNoSalesName);
    if (h.STOCK_ID.text().empty()) editor.refuseSkinned(msg::kNoStock);
    if (taxKindOf(h.TAX_KIND.text()) == TaxKind::Unknown) editor.refuseSkinned(msg::kNoTaxKind);
    if (h.SALES_ID.text().empty()) h.SALES_ID.setText(editor.settings.userid);

    // The typed date is what the bill is saved under. Leaving the box checks it and, when it passes,
    // stores it into BILL_DATE; a date typed without leaving the box, and a new bill's date, are
    // checked here. An edited bill that keeps its stored date passed the edit guards instead.
    const std::string date = readTypedDate(editor.controls.at(ctl::BillDate).text);
    if (isNew || date != h.BILL_DATE.text()) {
        if (costClosedForEntry(editor, date)) throw Abort{};
        checkEntryTempClosing(editor, date);
    }
    h.BILL_DATE.setText(date);

    checkLineProducts(editor, l);
    if (storedLineCount(s, l) == 0) editor.refuse(msg::kNoLines);
    if (isNew) h.MASTERBILLID.setText(allocateNumber(editor, date, h.STOCK_ID.text()));

    stampLines(editor);

    h.CHG_DATE.setText(editor.clock.today());
    // Received and unpaid money are worked in exact decimals, like the totals they come from.
    const int dot = std::clamp(editor.settings.TOTAL_DOT, 0, 3);
    auto D = [](const Field& f) { return lines::Decimal::of(f.value().toNumberOr(0)); };
    auto R = [&](const Field& f) { return D(f).rounded(dot); };
    const lines::Decimal surplus = R(h.TOTAL_MONEY) - R(h.TOTAL_DISCOUNT) - R(h.NOW_REC) - R(h.TOTAL_DISCOUNT2);
    h.SURPLUS.setNumber(surplus.toDouble());
    h.RECED_AMT.setNumber((D(h.TOTAL_MONEY) - surplus - R(h.TOTAL_DISCOUNT) - R(h.TOTAL_DISCOUNT2)).toDouble());
    h.CMONEY.setText(lines::chineseMoney(Value(h.TOTAL_MONEY.text()).toNumberOr(0)));

    allocateShares(editor);

    if (invoiceClassOf(h.INVOICE_CLASS.text()) == InvoiceClass::Electronic && !invoiceLockHeld(editor))
        editor.refuse(msg::kInvoiceLockLost);

    saveTransaction(editor);
}

void installPost(Editor& editor) {
    editor.CDS_SaleMaster.on(RecordSet::Event::BeforePost, [&editor](RecordSet&) { beforePost(editor); });
}

}  // namespace morvel::bill
