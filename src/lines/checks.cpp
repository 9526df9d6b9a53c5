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
    e.prompter.skinned(text);
    if (setting == 2) throw Abort{};
}

void stockChecks(Editor& e) {
    const auto& s = e.settings;
    if (!warns(s.LOWER_QTY) && !warns(s.LOWER_SQTY)) return;
    if (lineText(e, "STOCK_QTY") != "Y") return;
    // No stock row for the product in this warehouse means nothing on hand and no safety stock.
    auto q = e.read().query(kStock, {{"PROD_ID", lineText(e, "PROD_ID")}, {"STOCK_ID", lineText(e, "STOCK_ID")}});
    double now = num(q->value("NOW_QTY"));
    double safe = num(q->value("SAFE_QTY"));
    if (warns(s.LOWER_QTY) && lineNum(e, "QTY") > now) failCheck(e, s.LOWER_QTY, msg::kStockShort);
    // The stock on hand before this sale against the safety stock.
    if (warns(s.LOWER_SQTY) && safe > now) failCheck(e, s.LOWER_SQTY, msg::kSafetyStockShort);
}

void costChecks(Editor& e) {
    const auto& s = e.settings;
    bool belowCost = warns(s.LOWER_COST);
    bool atOrBelow = s.LOWER_COST == 0 && warns(s.SAL_ECOST_WARM);
    if (!belowCost && !atOrBelow) return;
    // The product's cost as it stands now, not the line's copy.
    auto q = e.read().query(kCost, {{"PROD_ID", lineText(e, "PROD_ID")}});
    double cost = num(q->value(s.COST_KIND == 1 ? "AVG_COST" : "STD_COST"));
    double price = lineNum(e, "U_PRICE");
    if (atOrBelow && price <= cost) failCheck(e, s.SAL_ECOST_WARM, msg::kAtOrBelowCost);
    if (belowCost && price < cost) failCheck(e, s.LOWER_COST, msg::kBelowCost);
}

std::string packRemark(Editor& e) {
    double qty = lineNum(e, "QTY");
    double pack1 = lineNum(e, "PACK1_QTY");
    if (pack1 > 1 && qty >= pack1)
        return packBreakdown(qty, pack1, lineText(e, "PACK1_NAME"), lineText(e, "UNITNAME"));
    return formatNumber(lineNum(e, "V_QTY")) + lineText(e, "V_UNIT");
}

}  // namespace

void checkLinePost(Editor& e) {
    lineAmountsA(e);
    int scheme = e.settings.PROD_CODE;
    if (scheme == 0 && lineText(e, "PROD_ID").empty()) {
        // A line whose code found no product is dropped rather than posted.
        e.CDS_SaleSub.cancel();
        throw Abort{};
    }
    if (scheme == 0 || scheme == 1) {
        convertStock(e);
        setLine(e, "DISCOUNT", marginText(lineNum(e, "U_PRICE"), lineNum(e, "SALE_PRICE")));
    }
    if (!state(e).headerPosting) {
        stockChecks(e);
        costChecks(e);
    }
    lineAmountsB(e);
    if (lineText(e, "V_NAME").empty()) setLine(e, "V_NAME", line(e, "PROD_NAME").value());
    setLine(e, "PACK_REMARK", packRemark(e));
    if (lineNum(e, "GIVE_QTY") > 9999 && !e.prompter.question(msg::kGiveQtyQuestion)) throw Abort{};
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
