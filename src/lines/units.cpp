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
bool baseUnitsPer(const LineFields& l, const std::string& unit, long double& factor) {
    if (unit == l.UNITNAME.text()) {
        factor = 1;
        return true;
    }
    if (unit == l.PACK1_NAME.text()) {
        factor = num(l.PACK1_QTY);
        return true;
    }
    if (unit == l.PACK2_NAME.text()) {
        factor = static_cast<long double>(num(l.PACK1_QTY)) * num(l.PACK2_QTY);
        return true;
    }
    return false;
}

}  // namespace

void unitRule(Editor& e, Field& f) {
    if (productCodeScheme(e.settings) != ProductCodeScheme::PackBarcodes) return;
    // The pack price is the base price times the base units of one pack; the quantity sold is
    // applied by the amounts, never folded into the price.
    const LineFields& l = lineFields(e);
    long double factor = 0;
    if (baseUnitsPer(l, f.text(), factor)) l.B_PRICE.set(mul(factor, num(l.U_PRICE)));
}

void quantityRule(Editor& e, Field& f) {
    const LineFields& l = lineFields(e);
    const double q = num(f.value());
    const Decimal amt = Decimal::product(num(l.V_PRICE), q), bAmt = Decimal::product(num(l.B_PRICE), q);
    requireAmountsInRange(e, amt, bAmt);
    l.AMT.set(amt.toDouble());
    l.B_AMT.set(bAmt.toDouble());
}

void boxRule(Editor& e, Field&) {
    // The field being validated is one of the two handles below, and reads its new value through it.
    const LineFields& l = lineFields(e);
    if (num(l.PACK_QTY, 0) != 1) return;
    l.V_QTY.set(mul(num(l.BOX_QTY, 1), num(l.BOX_PACKQTY, 1)));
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
    e.prompter.warning(lineMessage(e, msg::kWrongWarehouse));
    throw Abort{};
}

void convertStock(Editor& e) {
    const LineFields& l = lineFields(e);
    const ProductCodeScheme scheme = productCodeScheme(e.settings);
    long double factor = 0;
    if (scheme == ProductCodeScheme::PackBarcodes) {
        if (!baseUnitsPer(l, l.V_UNIT.text(), factor)) return;
    } else if (scheme == ProductCodeScheme::SaleBarcodes) {
        factor = num(l.PACK_QTY);
    } else {
        return;
    }
    l.QTY.set(mul(num(l.V_QTY), factor));
    l.GIVE_QTY.set(mul(num(l.V_GIVE_QTY), factor));
    double qty = num(l.QTY);
    l.U_PRICE.set(qty == 0 ? 0.0 : static_cast<double>(static_cast<long double>(num(l.AMT)) / qty));
}

void chooseUnit(Editor& e, int item) {
    if (item < 0 || item > 2) return;
    std::string caption = e.controls.at(ctl::unitItems[item]).text;
    e.CDS_SaleSub.edit();
    // The line's own price goes over to the chosen unit, by the base units in each. The unit rule
    // alone would rebuild it from `U_PRICE`, which before the line's post is only the fill's starting
    // price (0 under the fixed-profit rule; stale where a rule, a quotation or the operator set
    // `B_PRICE` later) and after it the net price (the discount would count twice). When the line's
    // present unit is none of the product's, the unit rule's price stands.
    const LineFields& l = lineFields(e);
    long double from = 0, to = 0;
    const bool carry = productCodeScheme(e.settings) == ProductCodeScheme::PackBarcodes && baseUnitsPer(l, l.V_UNIT.text(), from) && from != 0 &&
                       baseUnitsPer(l, caption, to);
    const double price = carry ? static_cast<double>(num(l.B_PRICE) * to / from) : 0;
    l.V_UNIT.set(caption);
    if (carry) l.B_PRICE.set(price);
}

}  // namespace morvel::lines
