// From a typed or scanned code (`TEMPPRODID`) to the product and unit of the line. The fill runs
// nested inside the `PROD_ID` assignment; the price steps follow in a fixed order, and the last
// assignment to a field wins.
#include <iterator>

#include "lines/detail.h"
#include "lines/messages.h"
#include "lines/handlers.h"

namespace morvel::lines {

using namespace detail;

namespace {

// One text per selection mode, in the order of its stored numbers, so each is prepared once.
const char* const kProductByMode[] = {
    "SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_ID = :CODE",
    "SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_ID2 = :CODE",
    "SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT WHERE PROD_BARCODE = :CODE",
    "SELECT FIRST 1 PROD_ID, UNITNAME, U_DIS FROM PRODUCT"
    " WHERE PROD_ID = :CODE1 OR PROD_ID2 = :CODE2 OR PROD_BARCODE = :CODE3",
};
const char* const kByPack1Barcode = "SELECT FIRST 1 PROD_ID, PACK1, U_DIS FROM PRODUCT WHERE PACK1_BARCODE = :CODE";
const char* const kByPack2Barcode = "SELECT FIRST 1 PROD_ID, PACK2, U_DIS FROM PRODUCT WHERE PACK2_BARCODE = :CODE";
const char* const kProductAnyCode =
    "SELECT FIRST 1 * FROM PRODUCT WHERE PROD_ID = :CODE1 OR PROD_BARCODE = :CODE2 OR PROD_ID2 = :CODE3";
const char* const kProductById = "SELECT FIRST 1 * FROM PRODUCT WHERE PROD_ID = :PROD_ID";
const char* const kSaleBarcode = "SELECT FIRST 1 * FROM PROD_SALE WHERE SAL_BARCODE = :CODE";
const char* const kProjectItems =
    "SELECT COUNT(*) AS ITEMS, COUNT(CASE WHEN TEMPPRODID = :CODE THEN 1 END) AS HITS"
    " FROM ADVBUY_SUB WHERE PROJ_ID = :PROJ_ID";
const char* const kStopList =
    "SELECT FIRST 1 PROD_ID FROM CUST_PD_STOP WHERE PROD_ID = :PROD_ID AND CUST_ID = :CUST_ID";
const char* const kSoldBefore =
    "SELECT FIRST 1 PROD_ID FROM STORY_SAL WHERE CUST_ID = :CUST_ID AND PROD_ID = :PROD_ID";

static_assert(std::size(kProductByMode) == static_cast<int>(SelectionMode::AnyCode) + 1, "one text per mode");

const char* productByMode(SelectionMode mode) { return kProductByMode[static_cast<int>(mode)]; }

db::Params codeParams(const std::string& c, SelectionMode mode) {
    if (mode == SelectionMode::AnyCode) return {{"CODE1", c}, {"CODE2", c}, {"CODE3", c}};
    return {{"CODE", c}};
}

/// Refuses a product on the customer's stop list: the pending line is dropped.
void checkStopList(Editor& e) {
    auto q = e.read().query(kStopList,
                            {{"PROD_ID", lineFields(e).PROD_ID.text()}, {"CUST_ID", headFields(e).CUST_ID.text()}});
    if (q->eof()) return;
    e.prompter.warning(lineMessage(e, msg::kProductStopped));
    e.CDS_SaleSub.cancel();
    throw Abort{};
}

/// The whole product row just read: setting the line's product runs the fill, which needs the same row.
void keepProductRow(Editor& e, const db::Query& row) {
    auto& st = state(e);
    st.productRow = db::Query::copyRow(row);
}

/// A sale barcode of `PROD_SALE` read in the pack-barcode scheme, for an import that found its code there: the
/// product of the sale row, sold in the product's unit of that name, else in the unit holding the
/// row's pack quantity of base units, else in its base unit. `discount` is the product's `U_DIS`.
bool saleBarcodeUnit(Editor& e, const std::string& c, std::string& product, Value& discount) {
    auto sale = e.read().query(kSaleBarcode, {{"CODE", c}});
    if (sale->eof() || sale->text("PROD_ID").empty()) return false;
    auto prod = e.read().query(kProductById, {{"PROD_ID", sale->text("PROD_ID")}});
    if (prod->eof()) return false;
    keepProductRow(e, *prod);
    product = prod->text("PROD_ID");
    discount = prod->value("U_DIS");
    const std::string name = sale->text("SAL_UNITNAME");
    const double packQty = num(sale->value("PACK_QTY"), 1);
    const double pack1 = num(prod->value("PACK1_QTY"), 1), pack2 = num(prod->value("PACK2_QTY"), 1);
    std::string unit;
    for (const char* column : {"UNITNAME", "PACK1", "PACK2"})
        if (unit.empty() && !name.empty() && prod->text(column) == name) unit = name;
    if (unit.empty() && packQty == pack1 * pack2 && !prod->text("PACK2").empty()) unit = prod->text("PACK2");
    if (unit.empty() && packQty == pack1 && !prod->text("PACK1").empty()) unit = prod->text("PACK1");
    if (unit.empty()) unit = prod->text("UNITNAME");
    state(e).resolvedUnit = unit;
    return true;
}

/// Resolution through the product table by the selection mode, then the inner and outer pack barcodes.
void resolveInPackBarcodeScheme(Editor& e, const std::string& c) {
    auto& st = state(e);
    const LineFields& l = lineFields(e);
    st.resolvedUnit.clear();
    // The selection mode says how the clerk's typing is read; a code an import found itself is
    // taken by whichever of the product's codes it is.
    const SelectionMode mode = st.importedLines ? SelectionMode::AnyCode : selectionModeOf(e.prefs.PID_CLASS);
    auto q = e.read().query(productByMode(mode), codeParams(c, mode));
    bool packCode = false;
    if (!q->eof() && !q->text("PROD_ID").empty()) {
        st.resolvedUnit = q->text("UNITNAME");
        l.PROD_ID.set(q->value("PROD_ID"));
        l.U_DIS.set(num(q->value("U_DIS"), 100));
    } else {
        // A pack barcode sells the product in that pack; the outer pack wins when both match.
        std::string packProduct;
        Value packDiscount;
        auto p1 = e.read().query(kByPack1Barcode, {{"CODE", c}});
        if (!p1->eof()) {
            st.resolvedUnit = p1->text("PACK1");
            packProduct = p1->text("PROD_ID");
            packDiscount = p1->value("U_DIS");
        }
        auto p2 = e.read().query(kByPack2Barcode, {{"CODE", c}});
        if (!p2->eof()) {
            st.resolvedUnit = p2->text("PACK2");
            packProduct = p2->text("PROD_ID");
            packDiscount = p2->value("U_DIS");
        }
        packCode = !p1->eof() || !p2->eof();
        if (!packCode && st.importedLines) packCode = saleBarcodeUnit(e, c, packProduct, packDiscount);
        if (packCode) {
            l.PROD_ID.set(packProduct);
            // Under the rules whose fill leaves the discount alone (the class rules) a pack line may
            // have none yet, and an empty discount nets the price to 0: it takes the product's, as a
            // line found by the product's own code does.
            if (l.U_DIS.isNull()) l.U_DIS.set(num(packDiscount, 100));
        }
        if (st.resolvedUnit.empty()) {
            // The code stays in the cell for the operator to correct; the steps below still run.
            e.prompter.warning(lineMessage(e, msg::kWrongProductCode));
            e.prompter.focus("CDS_SaleSub.TEMPPRODID");
        }
    }
    checkStopList(e);
    resolveTimePrice(e);
    // The rules price one base unit (a product column, the customer's last unit price), and the fill
    // starts `U_PRICE` at that price: a pack is priced from it by the unit rule once more, as the
    // fill does for a product sold in its base unit.
    if (packCode && st.resolvedUnit != l.UNITNAME.text()) l.V_UNIT.set(st.resolvedUnit);
}

/// Resolution through the product table by any of its codes, then the sale barcodes of `PROD_SALE`.
void resolveInSaleBarcodeScheme(Editor& e, const std::string& c) {
    std::string project = headFields(e).PROJ_ID.text();
    if (!project.empty()) {
        auto q = e.read().query(kProjectItems, {{"CODE", c}, {"PROJ_ID", project}});
        if (q->integer("ITEMS") > 0 && q->integer("HITS") == 0) {
            e.refuse(lineMessage(e, msg::kNotProjectItem));
        }
    }
    auto& st = state(e);
    const LineFields& l = lineFields(e);
    auto product = e.read().query(kProductAnyCode, {{"CODE1", c}, {"CODE2", c}, {"CODE3", c}});
    if (!product->eof()) {
        keepProductRow(e, *product);
        l.PROD_ID.set(product->value("PROD_ID"));
        if (const char* column = rulePrices(billPricingRule(e)).productHitColumn)
            l.B_PRICE.set(num(product->value(column)));
        l.PROD_NAME.set(product->value("PROD_NAME"));
        l.V_NAME.set(product->value("PROD_NAME"));
        l.V_UNIT.set(product->value("UNITNAME"));
        l.UNITNAME.set(product->value("UNITNAME"));
        l.V_QTY.set(1.0);
        l.PACK_QTY.set(1.0);
        st.memberDiscount = flagOnUnlessNo(product->text("MEM_DISCOUNT"));
    } else {
        auto sale = e.read().query(kSaleBarcode, {{"CODE", c}});
        if (sale->eof()) {
            e.refuse(lineMessage(e, msg::kNoSuchBarcode));
        }
        auto prod = e.read().query(kProductById, {{"PROD_ID", sale->text("PROD_ID")}});
        keepProductRow(e, *prod);
        // The flag describes the product now on the line, never the one of an earlier line.
        st.memberDiscount = flagOnUnlessNo(prod->text("MEM_DISCOUNT"));
        l.PROD_ID.set(sale->value("PROD_ID"));
        l.PACK_QTY.set(sale->value("PACK_QTY"));
        l.V_NAME.set(sale->value("SAL_NAME"));
        l.PROD_NAME.set(prod->value("PROD_NAME"));
        l.V_UNIT.set(sale->value("SAL_UNITNAME"));
        l.V_QTY.set(1.0);
        l.U_DIS.set(num(prod->value("U_DIS"), 100));
        // Sale-pack price by the pricing rule: the pack's own price columns.
        const SalePackPrice pack = rulePrices(billPricingRule(e)).salePack;
        if (pack.column) {
            const double price = num(sale->value(pack.column));
            l.B_PRICE.set(pack.timesSaleQuantity ? mul(price, num(l.V_QTY)) : price);
        }
    }
    checkStopList(e);
    resolveTimePrice(e);
}

}  // namespace

ImportedLines::ImportedLines(Editor& editor) : editor_(editor) { state(editor_).importedLines = true; }
ImportedLines::~ImportedLines() {
    state(editor_).importedLines = false;
    state(editor_).importPlace.clear();
}
void ImportedLines::setPlace(std::string place) { state(editor_).importPlace = std::move(place); }

void resolveCode(Editor& e) {
    // What the steps below read for each other lasts as long as this resolution, however it ends.
    struct Forget {
        LineState& st;
        ~Forget() {
            st.customerClass.reset();
            st.productRow.reset();
        }
    } forget{state(e)};
    const LineFields& l = lineFields(e);
    std::string c = code(l);
    double billDis = billDiscount(e);
    if (billDis != 100) l.U_DIS.set(billDis);

    const ProductCodeScheme scheme = productCodeScheme(e.settings);
    if (scheme == ProductCodeScheme::PackBarcodes) resolveInPackBarcodeScheme(e, c);
    else if (scheme == ProductCodeScheme::SaleBarcodes) resolveInSaleBarcodeScheme(e, c);

    auto sold = e.read().query(kSoldBefore, {{"CUST_ID", headFields(e).CUST_ID.text()}, {"PROD_ID", l.PROD_ID.text()}});
    l.FR_SYN.set(sold->eof() ? "*" : "");
    // The customer's switches (`CQ_USE`, `PRO_USE`) turn their step on with 0.
    if (e.shared.quotationSwitch == 0) quotationStep(e);
    if (e.shared.promotionSwitch == 0) promotionStep(e);
}

}  // namespace morvel::lines
