#include "views/history.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "entry/BillFields.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "entry/domain.h"
#include "lines/LineFields.h"
#include "lines/LineState.h"
#include "platform/files/DataPacket.h"
#include "platform/files/Ini.h"
#include "platform/text.h"
#include "transfer/siblings.h"
#include "views/GridKeys.h"
#include "views/messages.h"

namespace morvel::views {
namespace {


// These stand in front of a sorted column's caption and are part of its text, so bareCaption has
// to know both of them.
constexpr const char* kSortDown = "▼";
constexpr const char* kSortUp = "▲";

// Every outside value is bound; the customer and the code only ever travel as parameters.
constexpr const char* kRecentSales =
    "SELECT FIRST 10 BILL_DATE, MASTERBILLID, FLAG, TEMPPRODID, PROD_NAME, V_QTY, V_UNIT, B_PRICE, AMT "
    "FROM SAL_SUB WHERE CUST_ID = :CUST_ID AND PROD_ID = :PROD_ID "
    "ORDER BY BILL_DATE DESC, MASTERBILLID DESC";

// Goods-in and goods-return lines found by any of the three codes, whoever supplied them. A line
// whose supplier row is gone still shows, with an empty supplier name.
constexpr const char* kPurchases =
    "SELECT I.BILL_DATE, I.FLAG, I.PROVIDER_ID, V.PROVIDER_NAME, I.V_QTY, I.B_PRICE, I.V_PRICE, I.AMT, "
    "I.GIVE_QTY, I.PROD_BARCODE, I.PROD_ID, I.REMARK, I.TEMPPRODID, I.PROD_NAME "
    "FROM INSTORAGE_SUB I LEFT JOIN PROVIDER V ON V.PROVIDER_ID = I.PROVIDER_ID "
    "WHERE I.TEMPPRODID = :CODE OR I.PROD_ID = :CODE OR I.PROD_BARCODE = :CODE "
    "UNION ALL "
    "SELECT I.BILL_DATE, I.FLAG, I.PROVIDER_ID, V.PROVIDER_NAME, I.V_QTY, I.B_PRICE, I.V_PRICE, I.AMT, "
    "I.GIVE_QTY, I.PROD_BARCODE, I.PROD_ID, I.REMARK, I.TEMPPRODID, I.PROD_NAME "
    "FROM INSTORAGEBK_SUB I LEFT JOIN PROVIDER V ON V.PROVIDER_ID = I.PROVIDER_ID "
    "WHERE I.TEMPPRODID = :CODE OR I.PROD_ID = :CODE OR I.PROD_BARCODE = :CODE "
    "ORDER BY 1, 2, 3 DESC";

// Sales and sales returns of this customer only.
constexpr const char* kSales =
    "SELECT BILL_DATE, MASTERBILLID, FLAG, TEMPPRODID, PROD_NAME, V_QTY, B_PRICE, AMT FROM SAL_SUB "
    "WHERE CUST_ID = :CUST_ID AND (TEMPPRODID = :CODE OR PROD_ID = :CODE OR PROD_BARCODE = :CODE) "
    "UNION ALL "
    "SELECT BILL_DATE, MASTERBILLID, FLAG, TEMPPRODID, PROD_NAME, V_QTY, B_PRICE, AMT FROM SALBK_SUB "
    "WHERE CUST_ID = :CUST_ID AND (TEMPPRODID = :CODE OR PROD_ID = :CODE OR PROD_BARCODE = :CODE) "
    "ORDER BY 1, 3, 2";

/// Field sizes of the history columns; a column not listed is a number.
int textSize(const std::string& field) {
    // A text column that is not listed here gets size 0, and defineFields then makes it a number
    // field. V_QTY is such a number; a new text column needs an entry.
    static const std::vector<std::pair<std::string, int>> sizes = {
        {"BILL_DATE", 10},    {"MASTERBILLID", 20}, {"FLAG", 10},     {"TEMPPRODID", 20},
        {"PROD_NAME", 50},    {"V_UNIT", 10},       {"PROVIDER_ID", 10}, {"PROVIDER_NAME", 50},
        {"PROD_BARCODE", 20}, {"PROD_ID", 20},      {"REMARK", 50},
    };
    for (const auto& [name, size] : sizes)
        if (name == field) return size;
    return 0;
}

void defineFields(RecordSet& set, const std::vector<HistoryColumn>& columns) {
    for (const auto& c : columns) {
        const int size = textSize(c.field);
        Field& f = size ? set.addText(c.field, size, c.caption) : set.addNumber(c.field, c.caption);
        f.readOnly = true;
    }
}

/// Opens a set on no rows, so its grid shows its columns before anything is looked up.
void openEmpty(RecordSet& set) {
    // The column definitions are taken from the set's own fields, so the empty source always has
    // the shape the set expects.
    std::vector<ColumnDef> cols;
    for (const auto& f : set.fields()) cols.push_back({f->name(), f->type(), f->size()});
    RowList none(std::move(cols));
    set.openFrom(none);
}

/// The caption without the sort arrow in front.
std::string bareCaption(std::string caption) {
    // The length is counted in bytes: in UTF-8 each arrow takes three, so "▼日期" loses its first
    // three bytes and becomes "日期".
    for (const char* arrow : {kSortDown, kSortUp})
        if (startsWith(caption, arrow)) return caption.substr(std::char_traits<char>::length(arrow));
    return caption;
}

/// The grid order of values: empty first, texts by their characters, numbers by value.
int compareCells(const Value& a, const Value& b) {
    // Two empty values are equal, and a single empty one comes before any other value.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Texts go by character, so "10" comes before "9", while as numbers 9 comes before 10. Bill
    // numbers are text fields and follow the first rule when they are stored as text.
    if (a.isText() && b.isText()) {
        const int c = a.toText().compare(b.toText());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double x = a.toNumberOr(0), y = b.toNumberOr(0);
    return x < y ? -1 : x > y ? 1 : 0;
}

/// The panel's rows as fetched, and the order they are shown in (positions in `fetched`).
struct PanelRows {
    // `shown` holds each position of `fetched` once. With shown = {2, 0, 1} the third fetched row
    // is displayed first. The fetched rows themselves are not reordered.
    std::vector<std::vector<Value>> fetched;
    std::vector<size_t> shown;
};
PanelRows& panelRows(Editor& e) { return e.part<PanelRows>(); }

/// Shows the fetched rows ordered by `column` and marks its caption; the current row stays the
/// current row.
void showOrdered(Editor& e, int column, bool descending) {
    RecentSales& panel = recentSales(e);
    PanelRows& p = panelRows(e);
    RecordSet& set = panel.rows;
    const bool hadRow = set.active() && !set.isEmpty();
    // Remembers the current row by its place in `fetched`, which the sort does not change. With
    // shown = {2, 0, 1} and record 2 current, this is fetched row 0. It must be read before the
    // order changes and the set is opened again.
    const size_t current = hadRow && static_cast<size_t>(set.recNo() - 1) < p.shown.size()
                               ? p.shown[static_cast<size_t>(set.recNo() - 1)]
                               : 0;
    // The sizes differ after a refresh that brought rows, because both lists were cleared; the
    // order then starts as fetched. On later sorts the previous order is the starting point, so
    // rows equal in the new column keep it.
    if (p.shown.size() != p.fetched.size()) {
        p.shown.resize(p.fetched.size());
        for (size_t i = 0; i < p.shown.size(); ++i) p.shown[i] = i;
    }
    // `column` must be a valid index here, since a negative one would turn into a huge position.
    // sortRecentSales checks its argument, and refreshRecentSales passes a column known to be in
    // the list.
    const auto col = static_cast<size_t>(column);
    std::stable_sort(p.shown.begin(), p.shown.end(), [&](size_t a, size_t b) {
        const int c = compareCells(p.fetched[a][col], p.fetched[b][col]);
        // Both directions compare strictly, as std::stable_sort requires. Equal rows therefore
        // keep their order in a descending sort too, instead of being turned round.
        return descending ? c > 0 : c < 0;
    });

    for (int i = 0; i < set.fieldCount(); ++i) {
        Field& f = set.fieldAt(i);
        // Every caption loses its arrow first, so only the column sorted now carries one and
        // arrows do not pile up.
        f.caption = bareCaption(f.caption);
        if (i == column) f.caption = std::string(descending ? kSortDown : kSortUp) + f.caption;
    }
    std::vector<ColumnDef> cols;
    for (const auto& f : set.fields()) cols.push_back({f->name(), f->type(), f->size()});
    std::vector<std::vector<Value>> rows;
    rows.reserve(p.shown.size());
    for (size_t i : p.shown) rows.push_back(p.fetched[i]);
    RowList source(std::move(cols), std::move(rows));
    set.openFrom(source);
    if (hadRow) {
        // Finds where the remembered row went. Positions count from 0 and records from 1: a row
        // now at position 3 becomes record 4.
        const auto at = std::find(p.shown.begin(), p.shown.end(), current);
        if (at != p.shown.end()) set.setRecNo(static_cast<int>(at - p.shown.begin()) + 1);
    }
}

// The index serves for the record set's fields and for the fetched values alike, because both
// follow the order of recentSalesColumns.
int columnOf(const char* field) {
    const auto& cols = recentSalesColumns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (std::string_view(cols[i].field) == field) return static_cast<int>(i);
    return -1;
}

/// The customer of the bill changed: the panel follows while it is in front.
class CustomerWatch : public RecordSetListener {
public:
    explicit CustomerWatch(Editor& e) : e_(e) { e_.CDS_SaleMaster.addListener(this); }
    ~CustomerWatch() override { e_.CDS_SaleMaster.removeListener(this); }
    void dataChanged(RecordSet&, Field* f) override {
        // Calls that name no field, or a field other than CUST_ID, are passed over. While the page
        // is hidden no query is run for a panel nobody sees.
        if (!f || f->name() != "CUST_ID" || !recentSales(e_).pageShown) return;
        refreshRecentSales(e_);
    }

private:
    Editor& e_;
};

struct HistoryParts {
    std::unique_ptr<CustomerWatch> customerWatch;
    bool refreshDeferred = false;  // a line was filled during the operator action now running
};

}  // namespace

// The order must match the select list of kRecentSales, because refreshRecentSales copies the
// values by position. Exchanging two entries here would put values under the wrong titles.
const std::vector<HistoryColumn>& recentSalesColumns() {
    static const std::vector<HistoryColumn> cols = {
        {"BILL_DATE", "日期", 85},   {"MASTERBILLID", "單號", 105}, {"FLAG", "單別", 85},
        {"TEMPPRODID", "品號條碼", 115}, {"PROD_NAME", "品名", 190},  {"V_QTY", "數量", 80},
        {"V_UNIT", "單位", 40},      {"B_PRICE", "單價", 80},       {"AMT", "金額", 80},
    };
    return cols;
}

// kPurchases sorts by column position: 1, 2 and 3 are BILL_DATE, FLAG and PROVIDER_ID, and DESC
// belongs to the third alone. Reordering its select list would change the sort as well.
const std::vector<HistoryColumn>& purchaseColumns() {
    static const std::vector<HistoryColumn> cols = {
        {"BILL_DATE", "日期", 0},          {"FLAG", "單別", 60},         {"PROVIDER_ID", "廠編", 0},
        {"PROVIDER_NAME", "廠商名稱", 160}, {"V_QTY", "數量", 50},        {"B_PRICE", "折前單價", 60},
        {"V_PRICE", "單價", 60},           {"AMT", "金額", 60},          {"GIVE_QTY", "贈", 50},
        {"PROD_BARCODE", "單品條碼", 100},  {"PROD_ID", "單品編號", 100}, {"REMARK", "備註", 0},
        {"TEMPPRODID", "品號條碼", 100},    {"PROD_NAME", "商品名稱", 200},
    };
    return cols;
}

// kSales orders by positions 1, 3 and 2, which are date, FLAG and bill number. Unlike the panel's
// list, this one has no V_UNIT.
const std::vector<HistoryColumn>& salesColumns() {
    static const std::vector<HistoryColumn> cols = {
        {"BILL_DATE", "日期", 85},   {"MASTERBILLID", "單號", 105}, {"FLAG", "單別", 85},
        {"TEMPPRODID", "品號條碼", 115}, {"PROD_NAME", "品名", 190},  {"V_QTY", "數量", 80},
        {"B_PRICE", "單價", 80},     {"AMT", "金額", 80},
    };
    return cols;
}

RecentSales::RecentSales() {
    defineFields(rows, recentSalesColumns());
    openEmpty(rows);
}

RecentSales& recentSales(Editor& editor) { return editor.part<RecentSales>(); }

void refreshRecentSales(Editor& editor) {
    RecentSales& panel = recentSales(editor);
    PanelRows& p = panelRows(editor);
    p.fetched.clear();
    p.shown.clear();
    const BillFields& bill = billFields(editor);
    const std::string product = shownText(bill.sub.PROD_ID);
    if (!product.empty()) {
        auto q = editor.read().query(kRecentSales, {{"CUST_ID", shownText(bill.master.CUST_ID)}, {"PROD_ID", product}});
        const int n = static_cast<int>(q->columns().size());
        for (; !q->eof(); q->next()) {
            std::vector<Value> row;
            row.reserve(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) row.push_back(q->value(c));
            p.fetched.push_back(std::move(row));
        }
    }
    // The rows as the newest bill first, by the named index on the bill number.
    panel.rows.close();
    showOrdered(editor, columnOf("MASTERBILLID"), true);
    panel.order = RecentSales::Order::NamedIndex;
}

bool sortRecentSales(Editor& editor, int column) {
    RecentSales& panel = recentSales(editor);
    if (column < 0 || column >= panel.rows.fieldCount()) return false;
    // After an ascending sort by a title the next click sorts descending; otherwise ascending.
    const bool descending = panel.order == RecentSales::Order::ColumnList;
    showOrdered(editor, column, descending);
    panel.order = descending ? RecentSales::Order::NamedIndex : RecentSales::Order::ColumnList;
    return true;
}

TradeHistoryWindow::TradeHistoryWindow(Editor& editor)
    : Window(msg::kTradeHistoryCaption, WindowKind::History), editor_(editor) {
    gridName = SalesGrid;
    detailGridName = PurchasesGrid;
    defineFields(purchases_, purchaseColumns());
    defineFields(sales_, salesColumns());
    openEmpty(purchases_);
    openEmpty(sales_);
    const BillFields& bill = billFields(editor);
    controls.declare(CustId).text = shownText(bill.master.CUST_ID);
    controls.at(CustId).readOnly = true;
    controls.declare(CustName).text = shownText(bill.master.CUST_NAME);
    controls.at(CustName).readOnly = true;
    controls.declare(ProdCode).text = shownText(bill.sub.TEMPPRODID);
    buttons[msg::kHistorySearch].run = [this] { search(); };
    buttons[msg::kHistoryLeave].run = [this] { cancel(); };
}

void TradeHistoryWindow::search() {
    const std::string code = controls.at(ProdCode).text;
    const std::string customer = controls.at(CustId).text;
    editor_.openQuery(purchases_, kPurchases, {{"CODE", code}});
    purchases_.last();
    editor_.openQuery(sales_, kSales, {{"CUST_ID", customer}, {"CODE", code}});
    if (rowsChanged) rowsChanged();
}

void openTradeHistory(Editor& editor) {
    TradeHistoryWindow window(editor);
    window.execute(editor.prompter);
}

void historyProducts(Editor& editor) {
    const std::string result = editor.hostFile("STORYSALE.CDS");
    // A file left by an earlier call must never be read as this call's choice.
    std::filesystem::remove(result);
    IniFile ini(editor.hostFile("FormTradlog.ini"));
    ini.writeString("PUB", "CUST_ID", shownText(billFields(editor).master.CUST_ID));
    ini.save();
    transfer::launch(editor, transfer::Sibling::TradeHistory);
    if (!std::filesystem::exists(result)) return;

    RecordSet chosen("STORYSALE");
    loadDataPacket(chosen, result);
    const Field* chk = nullptr;
    const Field* code = nullptr;
    for (const auto& f : chosen.fields()) {
        if (equalsIgnoreCase(f->name(), "chk")) chk = f.get();
        if (equalsIgnoreCase(f->name(), "TEMPPRODID")) code = f.get();
    }
    if (!chk || !code) return;
    std::vector<std::string> codes;
    for (int r = 0; r < chosen.recordCount(); ++r)
        if (isYes(chosen.valueAt(r, chk->index()).toText())) codes.push_back(chosen.valueAt(r, code->index()).toText());
    // Appending stores the line before; the last new line stays open for its quantity.
    RecordSet& lines = editor.CDS_SaleSub;
    for (const std::string& c : codes) {
        lines.append();
        billFields(editor).sub.TEMPPRODID.setText(c);
    }
    if (!codes.empty()) gridState(editor).column = gridcol::TEMPPRODID;
}

void installHistory(Editor& editor) {
    editor.addPart<RecentSales>();
    editor.addPart<PanelRows>();
    editor.addPart<HistoryParts>();
    Editor* e = &editor;
    RecentSales& panel = recentSales(editor);
    editor.registerRecordSet(panel.rows);
    editor.namedGrids[ctl::HistoryGrid] = &panel.rows;
    editor.controls.onChange[ctl::HistoryButton] = [e] { refreshRecentSales(*e); };
    // A line fill refreshes the panel only while its page is in front; within an operator action
    // (a key, an import) once, for the line current when the action's own work is done.
    lines::lineState(editor).historyRefresh = [](Editor& ed) {
        if (!recentSales(ed).pageShown) return;
        if (ed.inAction()) {
            ed.part<HistoryParts>().refreshDeferred = true;
            return;
        }
        refreshRecentSales(ed);
    };
    editor.actionEnd.push_back([e] {
        auto& parts = e->part<HistoryParts>();
        if (!parts.refreshDeferred) return;
        parts.refreshDeferred = false;
        if (recentSales(*e).pageShown) refreshRecentSales(*e);
    });
    editor.part<HistoryParts>().customerWatch = std::make_unique<CustomerWatch>(editor);
    editor.action(ActionId::PriceHistory).run = [e] { openTradeHistory(*e); };
    gridState(editor).productHistory = [](Editor& ed) { historyProducts(ed); };
}

}  // namespace morvel::views
