/*
 * Fills the editor's info memo with what the database holds on the current customer, product or
 * project, and looks after the customer hint, the follow-up boxes and the lower pages. Clicks and
 * field validation lead to a show method, which queries, builds the text and notifies the control.
 * Product facts may be put off: during a transfer or an operator action productFilled only marks
 * them as pending, and showPendingProduct reads them once the work is done. installInfo wires all
 * this and must run before the handlers can use InfoState.
 */
#include "views/info.h"

#include <cmath>
#include <cstdio>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/LineState.h"
#include "platform/text.h"
#include "transfer/links.h"
#include "views/messages.h"

namespace morvel::views {

namespace {

// Customer.
const char* const kReturns =
    "SELECT BILL_DATE, PROD_ID, V_QTY, V_UNIT FROM SALBK_SUB WHERE CUST_ID = :CUST_ID "
    "ORDER BY BILL_DATE, MASTERBILLID, KEYINTIME";
const char* const kNotes =
    "SELECT BILL_DATE, NOTE FROM SAL_MASTER WHERE CUST_ID = :CUST_ID ORDER BY BILL_DATE, MASTERBILLID";
const char* const kCustomer = "SELECT TEL_1, FAX, BUSINESS_ADD FROM CUSTOMER WHERE CUST_ID = :CUST_ID";

// Product.
const char* const kProduct = "SELECT PROD_ID, STD_COST, DESCRIPTION FROM PRODUCT WHERE PROD_ID = :PROD_ID";
const char* const kLastPurchase =
    "SELECT FIRST 1 BILL_DATE, STD_COST FROM INSTORAGE_SUB WHERE PROD_ID = :PROD_ID "
    "ORDER BY BILL_DATE DESC, MASTERBILLID DESC";
// A line's own project is the one shown, as for every line joined with its header here.
const char* const kProjects =
    "SELECT S.PROJ_ID FROM ADVBUY_SUB S JOIN ADVBUY_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
    "WHERE S.PROD_ID = :PROD_ID ORDER BY S.MASTERBILLID, S.KEYINTIME";
// Both ends of the period count: a promotion that starts or ends today is still listed. The same
// day is bound twice, as TODAY1 and TODAY2; the query below takes the same parameters.
const char* const kPickAny =
    "SELECT M.PTSALE_QTY, M.PTSALE_PRICE, M.INI_DATE FROM PTSALE_MASTER M "
    "JOIN PTSALE_SUB S ON S.MASTERBILLID = M.MASTERBILLID "
    "WHERE M.INI_DATE <= :TODAY1 AND M.END_DATE >= :TODAY2 AND S.PROD_ID = :PROD_ID "
    "ORDER BY M.INI_DATE, M.MASTERBILLID";
const char* const kPricePromotions =
    "SELECT M.INI_DATE, M.END_DATE, S.PSALE_PRICE FROM PSALE_MASTER M "
    "JOIN PSALE_SUB S ON S.MASTERBILLID = M.MASTERBILLID "
    "WHERE M.INI_DATE <= :TODAY1 AND M.END_DATE >= :TODAY2 AND S.PROD_ID = :PROD_ID "
    "ORDER BY M.INI_DATE, M.MASTERBILLID";

// Project.
const char* const kConsigned =
    "SELECT S.PROD_ID, S.PROD_NAME, S.QTY, S.V_PRICE FROM CIN_STOCKSUB S "
    "JOIN CIN_STOCK M ON M.MASTERBILLID = S.MASTERBILLID WHERE M.PROJ_ID = :PROJ_ID "
    "ORDER BY M.MASTERBILLID, S.KEYINTIME";
// The project is matched on the header and the product on the line, hence the join; the delivered
// and returned queries do the same, so the quantities can be set against each other.
const char* const kConsignedQty =
    "SELECT SUM(S.QTY) FROM CIN_STOCKSUB S JOIN CIN_STOCK M ON M.MASTERBILLID = S.MASTERBILLID "
    "WHERE M.PROJ_ID = :PROJ_ID AND S.PROD_ID = :PROD_ID";
const char* const kDelivered =
    "SELECT M.BILL_DATE, S.PROD_ID, S.PROD_NAME, S.QTY FROM SAL_SUB S "
    "JOIN SAL_MASTER M ON M.MASTERBILLID = S.MASTERBILLID WHERE M.PROJ_ID = :PROJ_ID AND S.PROD_ID = :PROD_ID "
    "ORDER BY M.BILL_DATE, S.MASTERBILLID, S.KEYINTIME";
const char* const kReturnedQty =
    "SELECT SUM(S.QTY) FROM SALBK_SUB S JOIN SALBK_MASTER M ON M.MASTERBILLID = S.MASTERBILLID "
    "WHERE M.PROJ_ID = :PROJ_ID AND S.PROD_ID = :PROD_ID";
// The project's money over all its receipts and bills.
const char* const kPaid = "SELECT SUM(TOT_PATCH) FROM REC_MASTER WHERE PROJ_ID = :PROJ_ID";
const char* const kSold = "SELECT SUM(TOTAL_MONEY) FROM SAL_MASTER WHERE PROJ_ID = :PROJ_ID";
const char* const kSoldBack = "SELECT SUM(TOTAL_MONEY) FROM SALBK_MASTER WHERE PROJ_ID = :PROJ_ID";

// Visibility decides whether the memo is filled at all: the fill methods return early when it is
// hidden and spare the server their queries.
bool memoShown(Editor& editor) { return editor.controls.at(ctl::InfoMemo).visible; }

/// Builds the memo's new text; the memo changes once, when the filling is done.
class MemoText {
public:
    void add(const std::string& line) {
        if (!text_.empty()) text_ += '\n';
        text_ += line;
    }
    const std::string& text() const { return text_; }
    void show(Editor& editor) {
        editor.controls.at(ctl::InfoMemo).text = text_;
        editor.controls.notify(ctl::InfoMemo);
    }

private:
    std::string text_;
};

/// The first `n` characters of a text (characters, not bytes).
std::string firstChars(const std::string& s, size_t n) {
    size_t chars = 0, i = 0;
    for (; i < s.size(); ++i) {
        // A byte of the form 10xxxxxx continues a UTF-8 character and is not counted. The loop
        // stops at the first byte of character n + 1, so the last kept character stays whole: for
        // "éa" and n = 1 it stops at byte 2 and returns both bytes of "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (chars == n) break;
        ++chars;
    }
    return s.substr(0, i);
}

/// Padded with blanks or cut to `n` characters.
std::string fixedWidth(const std::string& s, size_t n) {
    std::string out = firstChars(s, n);
    const size_t len = utf8Length(out);
    if (len < n) out.append(n - len, ' ');
    return out;
}

std::string decimals(double v, int places) {
    char buf[64];
    // Half away from zero, as the suite rounds everywhere; never "-0".
    const double scale = std::pow(10.0, places);
    // With two places 0.125 becomes 12.5, then 13, and prints as 0.13. For -0.004 the rounding
    // gives -0.0, which adding 0.0 turns into plain zero, so it prints as 0.00.
    const double r = std::round(v * scale) / scale + 0.0;
    std::snprintf(buf, sizeof buf, "%.*f", places, r);
    return buf;
}

double sumOf(Editor& editor, const char* sql, const db::Params& params) {
    auto q = editor.read().query(sql, params);
    // SUM over no rows still returns one row, holding null, which counts as 0 here.
    return q->eof() ? 0 : q->value(0).toNumberOr(0);
}

std::string currentCustomer(Editor& editor) { return shownText(billFields(editor).master.CUST_ID); }

std::string currentProduct(Editor& editor) { return shownText(billFields(editor).sub.PROD_ID); }

void showNextDate(Editor& editor, const std::string& date) {
    editor.controls.at(ctl::NextDate).text = date;
    editor.controls.notify(ctl::NextDate);
}

}  // namespace

void showCustomerInfo(Editor& editor) {
    if (!memoShown(editor)) return;
    const db::Params customer{{"CUST_ID", currentCustomer(editor)}};
    MemoText memo;
    auto returns = editor.read().query(kReturns, customer);
    if (!returns->eof()) memo.add(msg::kReturnsHeading);
    for (; !returns->eof(); returns->next())
        memo.add(returns->text("BILL_DATE") + ":" + firstChars(returns->text("PROD_ID"), 20) + ":" +
                 decimals(returns->value("V_QTY").toNumberOr(0), 2) + returns->text("V_UNIT"));
    auto notes = editor.read().query(kNotes, customer);
    if (!notes->eof()) memo.add(msg::kNotesHeading);
    for (; !notes->eof(); notes->next()) {
        const std::string note = notes->text("NOTE");
        // Notes of nothing but blanks are left out, while the kept ones are shown untrimmed.
        if (!trimmedView(note).empty()) memo.add(notes->text("BILL_DATE") + ":" + note);
    }
    memo.show(editor);
}

namespace {

/// The product facts of the current line, as the memo shows them.
std::string productInfoText(Editor& editor) {
    // Each section is a query of its own that adds nothing when it finds no rows, so the text may
    // come out empty; showPendingProduct allows for that.
    const std::string prod = currentProduct(editor);
    const db::Params product{{"PROD_ID", prod}};
    const std::string today = editor.clock.today();
    const db::Params running{{"TODAY1", today}, {"TODAY2", today}, {"PROD_ID", prod}};
    MemoText memo;
    for (auto q = editor.read().query(kProduct, product); !q->eof(); q->next())
        memo.add(std::string(msg::kProductLine) + fixedWidth(q->text("PROD_ID"), 13) + ":" +
                 firstChars(q->text("STD_COST"), 8) + ":" + q->text("DESCRIPTION"));
    if (auto q = editor.read().query(kLastPurchase, product); !q->eof())
        memo.add(std::string(msg::kLastPurchase) + q->text("BILL_DATE") + ":" +
                 decimals(q->value("STD_COST").toNumberOr(0), 2));
    for (auto q = editor.read().query(kProjects, product); !q->eof(); q->next())
        memo.add(std::string(msg::kProjectLine) + q->text("PROJ_ID"));
    for (auto q = editor.read().query(kPickAny, running); !q->eof(); q->next()) {
        const Value qty = q->value("PTSALE_QTY");
        const Value price = q->value("PTSALE_PRICE");
        memo.add(std::string(msg::kPickAny) + qty.toText() + " * $" + price.toText() + msg::kEffective +
                 q->text("INI_DATE"));
        // A promotion of zero pieces has no average; a missing count counts as one piece.
        const double count = qty.toNumberOr(1);
        // Three pieces for 100 give 100 / 3, shown as 33.33.
        if (count != 0) memo.add(std::string(msg::kAverage) + decimals(price.toNumberOr(0) / count, 2));
    }
    for (auto q = editor.read().query(kPricePromotions, running); !q->eof(); q->next())
        memo.add(std::string(msg::kPromotion) + q->text("INI_DATE") + "~" + q->text("END_DATE") + " * $" +
                 q->text("PSALE_PRICE"));
    return memo.text();
}

/// While a source document's lines come in, only the last line's facts stay in the memo: each line's
/// filling empties it (its price steps then add their words) and the facts are read once, at the end.
struct InfoState {
    int transferring = 0;
    bool productPending = false;
};
InfoState& infoState(Editor& editor) { return editor.part<InfoState>(); }

void productFilled(Editor& editor) {
    InfoState& st = infoState(editor);
    // Within a transfer, or any operator action (a key, an import), the memo's statements run once,
    // for the line current when the work is done; what the work writes into the memo meanwhile
    // (a price's note) stays below the product's information.
    if (!st.transferring && !editor.inAction()) {
        showProductInfo(editor);
        return;
    }
    // A hidden memo owes nothing, so no read is marked as pending for it.
    if (!memoShown(editor)) return;
    // Emptied without a notification: showPendingProduct takes whatever is in the memo later as
    // notes to keep, so the previous line's text must go. The control is notified once the facts
    // are in.
    editor.controls.at(ctl::InfoMemo).text.clear();
    st.productPending = true;
}

void showPendingProduct(Editor& editor) {
    InfoState& st = infoState(editor);
    if (!st.productPending) return;
    // Cleared before the queries run, so a read that fails is not tried again at the next action's
    // end.
    st.productPending = false;
    if (!memoShown(editor)) return;
    auto& memo = editor.controls.at(ctl::InfoMemo);
    const std::string after = memo.text;
    memo.text = productInfoText(editor);
    // The notes written since the memo was emptied go below the facts. The line break is put in
    // only when there are facts above it.
    if (!after.empty()) memo.text += (memo.text.empty() ? "" : "\n") + after;
    editor.controls.notify(ctl::InfoMemo);
}

void transferDone(Editor& editor) {
    // With a depth of 2 the inner transfer counts down to 1 and leaves; the outer one reaches 0
    // and shows the facts of the line then current.
    if (--infoState(editor).transferring > 0) return;
    showPendingProduct(editor);
}

}  // namespace

void showProductInfo(Editor& editor) {
    if (!memoShown(editor)) return;
    editor.controls.at(ctl::InfoMemo).text = productInfoText(editor);
    editor.controls.notify(ctl::InfoMemo);
}

void showProjectInfo(Editor& editor, const std::string& projId) {
    if (!memoShown(editor)) return;
    const db::Params project{{"PROJ_ID", projId}};
    MemoText memo;
    // Gathered while the consigned lines are read, because they are printed in a block of their
    // own below them.
    std::vector<std::string> deliveries;
    for (auto line = editor.read().query(kConsigned, project); !line->eof(); line->next()) {
        const std::string prod = line->text("PROD_ID");
        const db::Params both{{"PROJ_ID", projId}, {"PROD_ID", prod}};
        // Summed over all the project's consignments of the product, not this line alone. A
        // product consigned on two lines of 6 and 4 therefore shows its own quantity on each, but
        // the same remainder, worked out from 10.
        const double consigned = sumOf(editor, kConsignedQty, both);
        double delivered = 0;
        // Each consignment line lists the product's deliveries again: the list reads per line.
        for (auto d = editor.read().query(kDelivered, both); !d->eof(); d->next()) {
            deliveries.push_back(d->text("BILL_DATE") + " " + d->text("PROD_ID") + "-" + d->text("PROD_NAME") + ":" +
                                 d->text("QTY"));
            delivered += d->value("QTY").toNumberOr(0);
        }
        const double returned = sumOf(editor, kReturnedQty, both);
        // With 10 consigned, 4 delivered and 1 returned the remainder is 7, since a return adds
        // back what a delivery took off.
        memo.add(fixedWidth(prod, 13) + ":" + decimals(line->value("QTY").toNumberOr(0), 0) + msg::kRemainder +
                 decimals(consigned - delivered + returned, 0));
    }
    const std::string dashes(59, '-');
    memo.add(dashes);
    for (const std::string& d : deliveries) memo.add(d);
    memo.add(dashes);
    memo.add(msg::kConsignedAmount);
    const double paid = sumOf(editor, kPaid, project);
    const double sold = sumOf(editor, kSold, project);
    const double soldBack = sumOf(editor, kSoldBack, project);
    memo.add(std::string(msg::kPaid) + formatNumber(paid));
    memo.add(std::string(msg::kSold) + formatNumber(sold));
    memo.add(std::string(msg::kSoldBack) + formatNumber(soldBack));
    // Receipts of 1000 against sales of 800 and returns of 50 leave 250.
    memo.add(std::string(msg::kBalance) + decimals(paid - sold + soldBack, 0));
    memo.show(editor);
}

std::string customerHint(Editor& editor) {
    auto q = editor.read().query(kCustomer, {{"CUST_ID", currentCustomer(editor)}});
    const bool found = !q->eof();
    // Without a customer row the columns are not read; the three labels still appear, with nothing
    // after them.
    auto column = [&](const char* name) { return found ? q->text(name) : std::string(); };
    return std::string(msg::kHintPhone) + column("TEL_1") + "\n" + msg::kHintFax + column("FAX") + "\n" +
           msg::kHintAddress + column("BUSINESS_ADD");
}

void appendFollowUpPhrase(Editor& editor, int index) {
    const auto& items = editor.controls.at(ctl::FollowUpList).items;
    // An index that matches no item is ignored. The test for a negative one must come before the
    // cast to size_t, which would turn it into a huge number.
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    // A browsed bill refuses the change as every field does.
    Field& f = billFields(editor).master.NEXT_PROCE;
    f.setText(f.text() + items[static_cast<size_t>(index)]);
}

void showLowerPage(Editor& editor, LowerPage page) {
    auto& pages = editor.controls.at(ctl::LowerPages);
    // Index and caption change together before the notification, so a handler finds them matching.
    pages.index = page;
    pages.text = ctl::lowerPageCaptions[static_cast<size_t>(page)];
    editor.controls.notify(ctl::LowerPages);
}

void applyWindowWidth(Editor& editor, int width) {
    const bool wide = width >= kWideWindow;
    auto& memo = editor.controls.at(ctl::InfoMemo);
    // A width equal to kWideWindow already counts as wide. The memo is touched and notified only
    // when its visibility changes, while the page below is set on every call.
    if (memo.visible != wide) {
        memo.visible = wide;
        editor.controls.notify(ctl::InfoMemo);
    }
    showLowerPage(editor, wide ? PageHistory : PageBasic);
}

void installInfo(Editor& editor) {
    editor.addPart<InfoState>();
    Editor* e = &editor;
    auto& clicks = editor.controls.onChange;
    clicks[ctl::CustomerBox] = [e] { showCustomerInfo(*e); };
    clicks[ctl::CustName] = [e] { showCustomerInfo(*e); };
    clicks[ctl::CustLabel] = [e] { transfer::openCustomerMaintenance(*e, true); };
    clicks[ctl::doubleClick(ctl::CustName)] = [e] { transfer::openCustomerMaintenance(*e, false); };
    clicks[ctl::FollowUpList] = [e] { appendFollowUpPhrase(*e, e->controls.at(ctl::FollowUpList).index); };
    lines::lineState(editor).productInfoRefresh = [e](Editor&) { productFilled(*e); };
    // Line fills made in an operator action outside a transfer are settled here; when a finished
    // transfer has already shown the facts, there is nothing left to do.
    editor.actionEnd.push_back([e] {
        if (!infoState(*e).transferring) showPendingProduct(*e);
    });
    showLowerPage(editor, PageHistory);  // the window's default width has room for the history

    // Every change of the project while the bill is entered shows what the project stands at.
    const SaleMasterFields& h = billFields(editor).master;
    Field& project = h.PROJ_ID;
    // The check already on the field moves into the new handler and runs first, so this has to be
    // installed after that check; assigning the check later would drop the project display. If the
    // check throws, the memo stays as it was.
    project.onValidate = [e, check = std::move(project.onValidate)](Field& f) {
        if (check) check(f);
        if (f.dataSet().isEditing()) showProjectInfo(*e, f.text());
    };

    Field& source = h.SOURCEID;
    source.onValidate = [e, check = std::move(source.onValidate)](Field& f) {
        // Raised before the check runs, so the product fills it sets off find a transfer under way
        // and put off their queries.
        ++infoState(*e).transferring;
        try {
            if (check) check(f);
        } catch (...) {
            // The count must come down on failure too: left above 0 it would keep productFilled
            // deferring and the pending facts from being shown.
            transferDone(*e);
            throw;
        }
        transferDone(*e);
    };

    // The follow-up date box shows the bill on screen; a new bill starts without one.
    RecordSet& m = editor.CDS_SaleMaster;
    auto follow = [e](RecordSet& set) {
        if (set.isEditing()) return;
        showNextDate(*e, set.active() && !set.isEmpty() ? billFields(*e).master.NEXT_DATE.text() : "");
    };
    m.on(RecordSet::Event::AfterScroll, follow);
    m.on(RecordSet::Event::AfterOpen, follow);
    m.on(RecordSet::Event::AfterCancel, follow);
    // The handler above leaves a set in edit alone, so a new bill needs this one to empty the box.
    m.on(RecordSet::Event::AfterInsert, [e](RecordSet&) { showNextDate(*e, ""); });
}

}  // namespace morvel::views
