#pragma once
// The line grid's columns, in grid order: their fields, titles, widths and read-only flags. A column
// is named by its field wherever its position matters (the input mode, the package lock, the keys).
#include <cstddef>
#include <iterator>
#include <string_view>

namespace morvel {

/// One column of the line grid as the editor first lays it out.
struct GridColumnDef {
    const char* field;  // of CDS_SaleSub
    const char* title;  // used when the field has no caption
    int width;          // pixels; 0 lets the grid size the column to its title
    bool readOnly;
    bool editButton;    // an ellipsis button in the cell
};

/// The columns in grid order.
inline constexpr GridColumnDef kGridColumns[] = {
    {"RECID", "序", 24, true, false},
    {"TEMPPRODID", "商品編號", 112, false, true},
    {"V_NAME", "商品名稱", 191, true, true},
    {"BOX_PACKQTY", "包裝數", 45, false, true},
    {"BOX_QTY", "箱", 52, false, false},
    {"ITEM_COUNT", "件數", 0, false, false},
    {"ITEM_UNIT", "件單位", 0, false, false},
    {"V_QTY", "數量", 59, false, false},
    {"V_UNIT", "單位", 37, true, true},
    {"B_PRICE", "折前單價", 58, false, false},
    {"U_DIS", "折扣%", 42, false, false},
    {"V_PRICE", "單價", 47, true, false},
    {"AMT", "金額", 0, true, false},
    {"V_GIVE_QTY", "贈量", 33, false, false},
    {"SALE_PRICE", "售價", 54, false, false},
    {"STOCK_ID", "倉庫", 0, false, false},
    {"DISCOUNT", "毛利率", 46, true, false},
    {"PROD_SCALE", "商品規格", 0, false, false},
    {"PROD_BARCODE", "國際條碼", 0, false, false},
    {"REMARK", "備註", 0, false, false},
    {"PD_SERIAL_NO", "商品序號", 0, false, false},
};

/// Column positions, named by their fields; numbers count from 0 as the input mode and
/// SUBGRID_INDEX do.
namespace gridcol {
/// The position of the column of `field`; a field the grid does not show does not compile.
consteval int of(std::string_view field) {
    for (std::size_t i = 0; i < std::size(kGridColumns); ++i)
        if (field == kGridColumns[i].field) return static_cast<int>(i);
    throw "not a line-grid column";
}
inline constexpr int Count = static_cast<int>(std::size(kGridColumns));
inline constexpr int RECID = of("RECID");
inline constexpr int TEMPPRODID = of("TEMPPRODID");
inline constexpr int BOX_PACKQTY = of("BOX_PACKQTY");
inline constexpr int BOX_QTY = of("BOX_QTY");
inline constexpr int ITEM_COUNT = of("ITEM_COUNT");
inline constexpr int ITEM_UNIT = of("ITEM_UNIT");
inline constexpr int V_QTY = of("V_QTY");
inline constexpr int V_UNIT = of("V_UNIT");
inline constexpr int B_PRICE = of("B_PRICE");
inline constexpr int U_DIS = of("U_DIS");
inline constexpr int DISCOUNT = of("DISCOUNT");
}  // namespace gridcol

}  // namespace morvel
