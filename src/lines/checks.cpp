// The line's before-post: amounts, stock units, the stock and cost checks, the tax-free and levy
// amounts, the printed name, the pack remark and the give-quantity question. Whether a check only
// warns or refuses is set per check (0 off, 1 warn, 2 warn and refuse).
#include "lines/detail.h"
#include "lines/messages.h"

namespace morvel::lines {

using namespace detail;

namespace {

const char* const kStock =
    "SELECT FIRST 1 NOW_QTY, SAFE_QTY FROM STORE_QTY WHERE PROD_ID = :PROD_ID AND STOCK_ID = :STOCK_ID";
const char* const kCost = "SELECT FIRST 1 STD_COST, AVG_COST FROM PRODUCT WHERE PROD_ID = :PROD_ID";

bool warns(int setting) { return setting == 1 || setting == 2; }

/// Shows a check's message; refuses the line when the check is set to refuse.
void failCheck(Editor& e, int setting, const char* text) {
    e.prompter.skinned(lineMessage(e, text));
    if (setting == 2) throw Abort{};
}

void stockChecks(Editor& e, const LineFields& l) {
    const auto& s = e.settings;
    if (!warns(s.LOWER_QTY) && !warns(s.LOWER_SQTY)) return;
    if (l.STOCK_QTY.text() != "Y") return;
    // No stock row for the product in this warehouse means nothing on hand and no safety stock.
    auto q = e.read().query(kStock, {{"PROD_ID", l.PROD_ID.text()}, {"STOCK_ID", l.STOCK_ID.text()}});
    double now = num(q->value("NOW_QTY"));
    double safe = num(q->value("SAFE_QTY"));
    if (warns(s.LOWER_QTY) && num(l.QTY) > now) failCheck(e, s.LOWER_QTY, msg::kStockShort);
    // The stock on hand before this sale against the safety stock.
    if (warns(s.LOWER_SQTY) && safe > now) failCheck(e, s.LOWER_SQTY, msg::kSafetyStockShort);
}

void costChecks(Editor& e, const LineFields& l) {
    const auto& s = e.settings;
    bool belowCost = warns(s.LOWER_COST);
    bool atOrBelow = s.LOWER_COST == 0 && warns(s.SAL_ECOST_WARM);
    if (!belowCost && !atOrBelow) return;
    // The product's cost as it stands now, not the line's copy.
    auto q = e.read().query(kCost, {{"PROD_ID", l.PROD_ID.text()}});
    double cost = num(q->value(s.COST_KIND == 1 ? "AVG_COST" : "STD_COST"));
    double price = num(l.U_PRICE);
    if (atOrBelow && price <= cost) failCheck(e, s.SAL_ECOST_WARM, msg::kAtOrBelowCost);
    if (belowCost && price < cost) failCheck(e, s.LOWER_COST, msg::kBelowCost);
}

std::string packRemark(const LineFields& l) {
    double qty = num(l.QTY);
    double pack1 = num(l.PACK1_QTY);
    if (pack1 > 1 && qty >= pack1) return packBreakdown(qty, pack1, l.PACK1_NAME.text(), l.UNITNAME.text());
    return formatNumber(num(l.V_QTY)) + l.V_UNIT.text();
}

}  // namespace

void checkLinePost(Editor& e) {
    const LineFields& l = lineFields(e);
    lineAmountsA(e);
    int scheme = e.settings.PROD_CODE;
    if (scheme == 0 && l.PROD_ID.text().empty()) {
        // A line whose code found no product is dropped rather than posted.
        e.CDS_SaleSub.cancel();
        throw Abort{};
    }
    if (scheme == 0 || scheme == 1) {
        convertStock(e);
        l.DISCOUNT.set(marginText(num(l.U_PRICE), num(l.SALE_PRICE)));
    }
    if (!state(e).headerPosting) {
        stockChecks(e, l);
        costChecks(e, l);
    }
    lineAmountsB(e);
    if (l.V_NAME.text().empty()) l.V_NAME.set(l.PROD_NAME.value());
    l.PACK_REMARK.set(packRemark(l));
    if (num(l.GIVE_QTY) > 9999 && !e.prompter.question(lineMessage(e, msg::kGiveQtyQuestion))) throw Abort{};
}

HeaderPosting::HeaderPosting(Editor& editor) : editor_(editor) {
    state(editor_).headerPosting = true;
    state(editor_).warehouseFound.clear();
}
HeaderPosting::~HeaderPosting() {
    state(editor_).headerPosting = false;
    state(editor_).warehouseFound.clear();
    // A post that ended half-way still leaves the header summing the lines it shows.
    try {
        settleTotals(editor_);
    } catch (...) {
        state(editor_).totalsPending = false;
    }
}

void settleTotals(Editor& editor) {
    if (!state(editor).totalsPending) return;
    state(editor).totalsPending = false;
    recomputeTotals(editor);
}
bool headerPosting(Editor& editor) { return state(editor).headerPosting; }

}  // namespace morvel::lines
