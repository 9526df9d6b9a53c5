// Sale units, packs and boxes of a line, the warehouse check, and the stock quantity at post.
#include "lines/detail.h"
#include "entry/ControlNames.h"
#include "lines/messages.h"
#include "lines/handlers.h"

namespace morvel::lines {

using namespace detail;

namespace {

const char* const kWarehouse = "SELECT FIRST 1 STOCK_ID FROM STOCK_ITEM WHERE STOCK_ID = :STOCK_ID";

/// Base units in one `unit`: 1, an inner pack, or an outer pack of inner packs; false when `unit`
/// names none of the line's units. Compared in that order, so a product without packs sells an
/// empty unit as its (empty) inner pack.
bool baseUnitsPer(Editor& e, const std::string& unit, long double& factor) {
    if (unit == lineText(e, "UNITNAME")) {
        factor = 1;
        return true;
    }
    if (unit == lineText(e, "PACK1_NAME")) {
        factor = lineNum(e, "PACK1_QTY");
        return true;
    }
    if (unit == lineText(e, "PACK2_NAME")) {
        factor = static_cast<long double>(lineNum(e, "PACK1_QTY")) * lineNum(e, "PACK2_QTY");
        return true;
    }
    return false;
}

}  // namespace

void unitRule(Editor& e, Field& f) {
    if (e.settings.PROD_CODE != 0) return;
    // The pack price is the base price times the base units of one pack; the quantity sold is
    // applied by the amounts, never folded into the price.
    long double factor = 0;
    if (baseUnitsPer(e, f.text(), factor)) setLine(e, "B_PRICE", mul(factor, lineNum(e, "U_PRICE")));
}

void quantityRule(Editor& e, Field& f) {
    double q = num(f.value());
    setLine(e, "AMT", mul(lineNum(e, "V_PRICE"), q));
    setLine(e, "B_AMT", mul(lineNum(e, "B_PRICE"), q));
}

void boxRule(Editor& e, Field& f) {
    if (lineNum(e, "PACK_QTY", 0) != 1) return;
    double boxes = f.name() == "BOX_QTY" ? num(f.value(), 1) : lineNum(e, "BOX_QTY", 1);
    double size = f.name() == "BOX_PACKQTY" ? num(f.value(), 1) : lineNum(e, "BOX_PACKQTY", 1);
    setLine(e, "V_QTY", mul(boxes, size));
}

void warehouseRule(Editor& e, Field& f) {
    auto& st = state(e);
    const std::string id = f.text();
    if (st.headerPosting && !id.empty() && id == st.warehouseFound) return;
    auto q = e.read().query(kWarehouse, {{"STOCK_ID", id}});
    if (!q->eof()) {
        if (st.headerPosting) st.warehouseFound = id;
        return;
    }
    e.prompter.warning(msg::kWrongWarehouse);
    throw Abort{};
}

void convertStock(Editor& e) {
    int scheme = e.settings.PROD_CODE;
    long double factor = 0;
    if (scheme == 0) {
        if (!baseUnitsPer(e, lineText(e, "V_UNIT"), factor)) return;
    } else if (scheme == 1) {
        factor = lineNum(e, "PACK_QTY");
    } else {
        return;
    }
    setLine(e, "QTY", mul(lineNum(e, "V_QTY"), factor));
    setLine(e, "GIVE_QTY", mul(lineNum(e, "V_GIVE_QTY"), factor));
    double qty = lineNum(e, "QTY");
    setLine(e, "U_PRICE", qty == 0 ? 0.0 : static_cast<double>(static_cast<long double>(lineNum(e, "AMT")) / qty));
}

void chooseUnit(Editor& e, int item) {
    if (item < 0 || item > 2) return;
    std::string caption = e.controls[ctl::unitItems[item]].text;
    e.CDS_SaleSub.edit();
    // The line's own price goes over to the chosen unit, by the base units in each. The unit rule
    // alone would rebuild it from `U_PRICE`, which before the line's post is only the fill's starting
    // price (0 under the fixed-profit rule; stale where a rule, a quotation or the operator set
    // `B_PRICE` later) and after it the net price (the discount would count twice). When the line's
    // present unit is none of the product's, the unit rule's price stands.
    long double from = 0, to = 0;
    const bool carry = e.settings.PROD_CODE == 0 && baseUnitsPer(e, lineText(e, "V_UNIT"), from) && from != 0 &&
                       baseUnitsPer(e, caption, to);
    const double price = carry ? static_cast<double>(lineNum(e, "B_PRICE") * to / from) : 0;
    setLine(e, "V_UNIT", caption);
    if (carry) setLine(e, "B_PRICE", price);
}

}  // namespace morvel::lines
