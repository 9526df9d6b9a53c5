#pragma once
// What the customer bought before and what the product cost when bought in: the recent sales panel
// of the page "歷史資料", the trade history window ("歷史售價") with its purchases and sales, and the
// history products ("歷史商品") that the suite's trade-history library hands back as new lines.
#include <string>
#include <vector>

#include "entry/Window.h"
#include "platform/recordset/RecordSet.h"

namespace morvel {
class Editor;
}

namespace morvel::views {

/// A column of a history grid: its field, caption and width in pixels (0: the grid's default).
struct HistoryColumn {
    const char* field;
    const char* caption;
    int width;
};

/// The recent sales panel's columns, in grid order.
const std::vector<HistoryColumn>& recentSalesColumns();
/// The trade history window's purchases and sales columns.
const std::vector<HistoryColumn>& purchaseColumns();
const std::vector<HistoryColumn>& salesColumns();

/// The recent sales panel: the ten newest sales of the current line's product to the bill's
/// customer, in ClientDataSet3. The arrows in the captions mark the current order.
struct RecentSales {
    RecentSales();
    RecordSet rows{"ClientDataSet3"};
    /// How the rows are ordered: by a named descending index (after a refresh, or every second
    /// title click), or by a column list ascending (the other title clicks).
    enum class Order { None, NamedIndex, ColumnList } order = Order::None;
    /// The page "歷史資料" is in front; the window keeps it. A line fill and a customer change
    /// refresh the panel only while it is.
    bool pageShown = true;
};

RecentSales& recentSales(Editor& editor);

/// The "*" button, a cell click, Up and Down: the panel shows the ten newest sales of the current
/// line's product to the bill's customer, newest bill number first, "▼" before "單號". A line
/// without a product gives an empty panel.
void refreshRecentSales(Editor& editor);
/// A click on the title of `column`: the rows in that column's order, ascending after a refresh or
/// a descending sort, else descending; the arrow moves to that caption. False for no such column.
bool sortRecentSales(Editor& editor, int column);

/// The trade history window "歷史交易查詢": the bill's customer, the product code to look for, and
/// two grids, the purchases (all suppliers) and the sales (to this customer only).
class TradeHistoryWindow : public Window {
public:
    explicit TradeHistoryWindow(Editor& editor);
    /// The sales grid, the page in front.
    RecordSet* rows() override { return &sales_; }
    /// The purchases grid.
    RecordSet* detailRows() override { return &purchases_; }
    /// "查詢": both grids for the product code now in the code box; purchases end on their last row.
    void search();

    static constexpr const char* CustId = "Ed_HistCustId";
    static constexpr const char* CustName = "Ed_HistCustName";
    static constexpr const char* ProdCode = "Ed_HistProdCode";
    static constexpr const char* SalesGrid = "Grid_HistSales";
    static constexpr const char* PurchasesGrid = "Grid_HistPurchases";

private:
    Editor& editor_;
    RecordSet purchases_{"ClientDataSet1"};
    RecordSet sales_{"ClientDataSet2"};
};

/// "歷史售價": opens the trade history window on the bill's customer and the line's code.
void openTradeHistory(Editor& editor);

/// "歷史商品": the suite's trade-history library is called with the bill's customer in
/// FormTradlog.ini; each row of STORYSALE.CDS it leaves with chk "Y" becomes a new line, in file
/// order, the last one left open.
void historyProducts(Editor& editor);

/// Registers the panel's refreshes, the menu item and the code menu item on the editor.
void installHistory(Editor& editor);

}  // namespace morvel::views
