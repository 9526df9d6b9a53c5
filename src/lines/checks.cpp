// The line's before-post: amounts, stock units, the stock and cost checks, the tax-free and levy
// amounts, the printed name, the pack remark and the give-quantity question. Whether a check only
// warns or refuses is set per check (CheckLevel).
#include "lines/detail.h"
#include "lines/messages.h"

namespace morvel::lines {

using namespace detail;

namespace {

const char* const kStock =
    "SELECT FIRST 1 NOW_QTY, SAFE_QTY FROM STORE_QTY WHERE PROD_ID = :PROD_ID AND STOCK_ID = :STOCK_ID";
const char* const kCost = "SELECT FIRST 1 STD_COST, AVG_COST FROM PRODUCT WHERE PROD_ID = :PROD_ID";

/// Shows a check's message; refuses the line when the check is set to refuse.
void failCheck(Editor& e, CheckLevel level, const char* text) {
    e.prompter.skinned(lineMessage(e, text));
    if (level == CheckLevel::WarnAndRefuse) throw Abort{};
}

void stockChecks(Editor& e, const LineFields& l) {
    const CheckLevel stock = checkLevelOf(e.settings.LOWER_QTY), safety = checkLevelOf(e.settings.LOWER_SQTY);
    if (!warns(stock) && !warns(safety)) return;
    if (!isYes(l.STOCK_QTY.text())) return;
    // No stock row for the product in this warehouse means nothing on hand and no safety stock.
    auto q = e.read().query(kStock, {{"PROD_ID", l.PROD_ID.text()}, {"STOCK_ID", l.STOCK_ID.text()}});
    double now = num(q->value("NOW_QTY"));
    double safe = num(q->value("SAFE_QTY"));
    if (warns(stock) && num(l.QTY) > now) failCheck(e, stock, msg::kStockShort);
    // The stock on hand before this sale against the safety stock.
    if (warns(safety) && safe > now) failCheck(e, safety, msg::kSafetyStockShort);
}

void costChecks(Editor& e, const LineFields& l) {
    const auto& s = e.settings;
    const CheckLevel below = checkLevelOf(s.LOWER_COST), atOrBelowLevel = checkLevelOf(s.SAL_ECOST_WARM);
    bool belowCost = warns(below);
    bool atOrBelow = below == CheckLevel::Off && warns(atOrBelowLevel);
    if (!belowCost && !atOrBelow) return;
    // The product's cost as it stands now, not the line's copy.
    auto q = e.read().query(kCost, {{"PROD_ID", l.PROD_ID.text()}});
    double cost = num(q->value(costKindOf(s.COST_KIND) == CostKind::Average ? "AVG_COST" : "STD_COST"));
    double price = num(l.U_PRICE);
    if (atOrBelow && price <= cost) failCheck(e, atOrBelowLevel, msg::kAtOrBelowCost);
    if (belowCost && price < cost) failCheck(e, below, msg::kBelowCost);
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
    setPriceAmounts(e);
    const ProductCodeScheme scheme = productCodeScheme(e.settings);
    if (scheme == ProductCodeScheme::PackBarcodes && l.PROD_ID.text().empty()) {
        // A line whose code found no product is dropped rather than posted.
        e.CDS_SaleSub.cancel();
        throw Abort{};
    }
    if (scheme != ProductCodeScheme::NoLookup) {
        convertStock(e);
        l.DISCOUNT.set(marginText(num(l.U_PRICE), num(l.SALE_PRICE)));
    }
    if (!state(e).headerPosting) {
        stockChecks(e, l);
        costChecks(e, l);
    }
    setTaxFreeAndLevyAmounts(e);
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
