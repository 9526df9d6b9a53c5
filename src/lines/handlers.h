#pragma once
// Handlers of the line rules, registered by Install.cpp. Each works on the current line of
// `CDS_SaleSub` of the editor, inside the named field's validation or the named event.
namespace morvel {
class Editor;
class Field;
}

namespace morvel::lines {

void resolveCode(Editor& e);          // TEMPPRODID
void fillFromProduct(Editor& e);      // PROD_ID
void newLineDefaults(Editor& e);      // new record
void unitRule(Editor& e, Field& f);   // V_UNIT
void quantityRule(Editor& e, Field& f);  // V_QTY
void boxRule(Editor& e, Field& f);    // BOX_QTY, BOX_PACKQTY
void warehouseRule(Editor& e, Field& f);  // STOCK_ID
void priceRule(Editor& e, Field& f);     // B_PRICE
void discountRule(Editor& e, Field& f);  // U_DIS
void netPriceRule(Editor& e, Field& f);  // V_PRICE
void marginRule(Editor& e, Field& f);    // U_PRICE
/// The tax kind changed: totals again while the bill is edited and has lines.
void taxKindChanged(Editor& e);
/// Before a line is edited: its amounts as posted, which the totals count until the edit is posted.
void rememberPostedAmounts(Editor& e);

}  // namespace morvel::lines
