/*
 * Collects product codes from PRODUCT into the editor-wide PickedCodes while the operator browses
 * or searches. The two factories differ in the first query and the columns selected; opening runs
 * that query into product_, and searches or a reset show other result sets in its place. Marking,
 * removing and clearing change PickedCodes first, then showPicked copies it to the list control,
 * so the control is never the source. Accepting adds the current row's code as PickedCode. Because
 * the state belongs to the editor, constructing a second picker empties what the first collected.
 */
#include "lookup/ProductPicker.h"

#include <algorithm>

#include "entry/Editor.h"
#include "lookup/messages.h"
#include "lookup/names.h"

namespace morvel::lookup {
namespace {

constexpr FieldType T = FieldType::Text;
constexpr FieldType N = FieldType::Number;
constexpr FieldType I = FieldType::Integer;

// Merchandise only, by product code; neither holds an outside value.
constexpr const char* kSqlTail = " and FLAG = '商品' ORDER BY PROD_ID";
// Starts with its own where because reset has no search condition before it, while kSqlTail
// continues one with and. The FLAG condition also stands in both factories' queries, so a change
// to it has to be made in all four places.
constexpr const char* kResetTail = "where FLAG = '商品' ORDER BY PROD_ID";

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid. The order
// here is the order of the grid and of the SELECT list. The four cost columns end in false and get
// no field, but keep their captions for captionOf.
const std::vector<PickerColumn>& pickerColumns() {
    static const std::vector<PickerColumn> columns = {
        {"PROD_ID", "商品編號", 20, T, 20},         {"PROD_BARCODE", "國際條碼", 20, T, 20},
        {"PROD_NAME", "商品名稱", 35, T, 50},       {"SALE_PRICE", "定價", 10, N, 0},
        {"NOW_QTY", "現有數量", 10, N, 0},          {"IN_TAG", "進貨管制", 10, I, 0},
        {"SAL_TAG", "銷貨管制", 10, I, 0},          {"DEL_FLAG", "淘汰", 5, T, 5},
        {"PROD_SCALE", "規格", 30, T, 30},          {"PROD_SNAME", "商品簡稱", 20, T, 20},
        {"PROD_ID2", "第二代碼", 20, T, 20},        {"UNITNAME", "單位", 10, T, 10},
        {"PACK1_QTY", "內包數量", 10, N, 0},        {"PACK1", "內包單位", 10, T, 10},
        {"PACK1_BARCODE", "內包條碼", 20, T, 20},   {"PACK2_QTY", "外包數量", 10, N, 0},
        {"PACK2", "外包單位", 10, T, 10},           {"PACK2_BARCODE", "外包條碼", 20, T, 20},
        {"PROVIDER_ID", "廠商代號", 10, T, 10},     {"PROVIDER_NAME", "廠商名稱", 50, T, 50},
        {"PUT_IT", "儲位代號", 10, T, 10},          {"IN_PACK", "進貨包裝", 10, T, 10},
        {"SAL_PACK", "銷貨單位", 10, T, 10},        {"STOCK_QTY", "扣庫存量", 8, T, 5},
        {"PSALE_PRICE", "門市價", 10, N, 0},        {"FIRST_COST", "期初成本", 10, N, 0, false},
        {"STD_COST", "標準成本", 10, N, 0, false},  {"AVG_COST", "平均成本", 10, N, 0, false},
        {"MAVG_COST", "月平均成本", 10, N, 0, false}, {"FLAG", "註記", 10, T, 10},
        {"HI_ITEMID", "大類號碼", 10, T, 10},       {"MID_ITEMID", "中類號碼", 10, T, 10},
        {"PD_ITEMID", "類別代號", 10, T, 10},       {"PD_ITEMNAME", "商品類別", 20, T, 20},
        {"PD_CLASSID", "屬姓代號", 8, T, 5},        {"PD_CLASSNAME", "商品屬性", 10, T, 10},
        {"CR_DATE", "建檔日期", 10, T, 10},         {"PHOTO_PATH", "圖檔路徑", 200, T, 200},
        {"DESCRIPTION", "商品描述", 200, T, 200},   {"SAFE_DAY", "前置天數", 10, I, 0},
        {"SAFE_QTY", "安全庫存", 10, I, 0},         {"BEFORE_QTY", "期初數量", 10, N, 0},
        {"NEAR_INDATE", "最近進貨日", 10, T, 10},   {"NEAR_SALDATE", "最近銷貨日", 10, T, 10},
        {"ABC", "商品等級", 8, T, 5},               {"PT_CLASS", "盤點週期", 8, T, 2},
        {"BILL_CLASS", "卷別", 4, T, 1},            {"MAKE_POINT", "製作位置", 10, I, 0},
        {"CHG_DATE", "異動日期", 10, T, 10},        {"CHG_USER", "異動人員", 10, T, 10},
    };
    return columns;
}

namespace {

// Filters on the same flag as the constructor's loop, so the SELECT names exactly the columns
// CDS_PRODUCT has fields for.
std::string fieldNames() {
    std::string s;
    for (const auto& c : pickerColumns())
        if (c.field) s += (s.empty() ? "" : ",") + std::string(c.name);
    return s;
}

// Mode 3, like any value other than 1 or 2, falls to PROD_ID: it may search by three codes but
// sorts by and collects only this one.
const char* codeColumnOf(int mode) { return mode == 1 ? "PROD_ID2" : mode == 2 ? "PROD_BARCODE" : "PROD_ID"; }

}  // namespace

ProductPicker::ProductPicker(Editor& editor, int codeMode, std::string searchFields, SqlQuery firstQuery)
    : SearchWindow(editor, msg::PickerCaption, WindowKind::Picker, "SAL_PROD"),
      codeMode_(codeMode),
      searchFields_(std::move(searchFields)),
      firstQuery_(std::move(firstQuery)),
      product_(std::make_unique<RecordSet>("CDS_PRODUCT")) {
    multiSelect = true;
    keyColumns = {codeColumn()};
    // The fields are declared before the set is opened, with type and caption from the table.
    for (const auto& c : pickerColumns()) {
        if (!c.field) continue;
        Field& f = c.type == T ? product_->addText(c.name, c.size, c.caption)
                   : c.type == N ? product_->addNumber(c.name, c.caption)
                                 : product_->addInteger(c.name, c.caption);
        if (c.type == N) f.displayFormat = "#,##0.##";
    }
    controls.declare(ctl::Picked);
    controls.declare(ctl::PickedCount).text = "0";
    controls.at(ctl::PickedCount).readOnly = true;
    buttons[msg::PickerOk].run = [this] { accept(); };
    buttons[msg::PickerCancel].run = [this] { cancel(); };
    buttons[msg::PickerClear].run = [this] { clearPicked(); };
    keys["F3"] = [this] { accept(); };
    keys["Escape"] = [this] { cancel(); };
    keys["Enter"] = [this] { gridEnter(); };
    // Bound to the list alone, so Delete in the search box is not taken as a removal. The index is
    // read when the key is pressed.
    controlKeys[ctl::Picked]["Delete"] = [this] { removePicked(controls.at(ctl::Picked).index); };
    state(editor).SearchFields = searchFields_;
    // Cleared at construction, not in opening, so a picker executed twice keeps its collection.
    // PickedCode is not cleared here: after a cancel it still holds the value of an earlier
    // accept, so the result of Execute must be checked first.
    state(editor).PickedCodes.clear();
}

std::unique_ptr<ProductPicker> ProductPicker::forCodeCell(Editor& editor, int codeMode, const std::string& typed) {
    SqlQuery q{"SELECT * FROM PRODUCT WHERE FLAG = '商品'", {}};
    // An empty cell lists every product: no condition on the code, so the order's index serves.
    if (!typed.empty()) {
        // Mode 1 with "A1" typed gives AND PROD_ID2 STARTING WITH :CODE, ordered by PROD_ID2. In
        // mode 3 one bound value serves all three comparisons. The typed text is bound, never
        // joined into the SQL, so a quote in it cannot break the statement.
        q.sql += codeMode == 3 ? " AND (PROD_ID STARTING WITH :CODE OR PROD_ID2 STARTING WITH :CODE"
                                 " OR PROD_BARCODE STARTING WITH :CODE)"
                               : std::string(" AND ") + codeColumnOf(codeMode) + " STARTING WITH :CODE";
        q.params = {{"CODE", typed}};
    }
    q.sql += std::string(" ORDER BY ") + codeColumnOf(codeMode);
    auto picker = std::make_unique<ProductPicker>(editor, codeMode, "*", q);
    // Must be set before Execute, since opening copies it into the search box.
    picker->typed_ = typed;
    return picker;
}

// The first query and the later searches select the same list, so the columns do not change
// between them.
std::unique_ptr<ProductPicker> ProductPicker::forSingleSearch(Editor& editor, int codeMode) {
    const std::string fields = fieldNames();
    SqlQuery q{"SELECT " + fields + " FROM PRODUCT WHERE FLAG = '商品' ORDER BY " + codeColumnOf(codeMode), {}};
    return std::make_unique<ProductPicker>(editor, codeMode, fields, q);
}

const char* ProductPicker::codeColumn() const { return codeColumnOf(codeMode_); }

const std::vector<std::string>& ProductPicker::PickedCodes() const { return state(editor_).PickedCodes; }

bool ProductPicker::Execute() { return execute(editor_.prompter); }

void ProductPicker::opening() {
    // Closed first so that a repeated Execute runs the query again instead of showing the rows of
    // the last opening.
    product_->close();
    const SqlQuery q = firstQuery_;
    Editor& ed = editor_;
    product_->setProvider([&ed, q] { return db::Query::asRowSource(ed.read().query(q.sql, q.params)); });
    product_->setPacketRecords(kPacketRows);
    product_->open();
    std::vector<std::string> captions, names;
    for (const auto& c : pickerColumns()) {
        if (!c.field) continue;
        captions.push_back(c.caption);
        names.push_back(c.name);
    }
    setColumns(captions, names);
    readMemory(false);
    // The code begun in the cell is what the operator searches for, not the last search's text.
    if (!typed_.empty()) controls.at(ctl::Text).text = typed_;
    setIncrementalColumn("PROD_ID");
    show(product_.get());
    focus(ctl::Text);
}

bool ProductPicker::accepting() {
    // Set on every accept, even when codes were collected; with no current row, or no code column
    // in the rows shown, it becomes empty.
    state(editor_).PickedCode =
        shown_ && shown_->active() && !shown_->isEmpty() && shown_->findField(codeColumn())
            ? shown_->field(codeColumn()).text()
            : std::string();
    return true;
}

void ProductPicker::mark() {
    if (!shown_ || !shown_->active() || shown_->isEmpty()) return;
    const Field* f = shown_->findField(codeColumn());
    // No check for duplicates: marking the same row twice gives two entries, and so two bill
    // lines.
    state(editor_).PickedCodes.push_back(f ? f->text() : std::string());
    // Written before showPicked, which also sends the count's notification.
    controls.at(ctl::PickedCount).text = std::to_string(state(editor_).PickedCodes.size());
    showPicked();
}

void ProductPicker::gridEnter() {
    // Marking comes first because it reads the current row, which next then leaves. Repeated Enter
    // thus collects successive rows.
    mark();
    if (shown_ && shown_->active()) shown_->next();
    updateNavigation();
}

void ProductPicker::removePicked(int index) {
    auto& codes = state(editor_).PickedCodes;
    if (index < 0 || index >= static_cast<int>(codes.size())) return;
    codes.erase(codes.begin() + index);
    showPicked();
    // Has to follow showPicked, which selects the last entry. Removing index 2 selects 1, removing
    // index 0 selects the new first entry, and an emptied list gets -1.
    controls.at(ctl::Picked).index = codes.empty() ? -1 : std::max(0, index - 1);
}

void ProductPicker::clearPicked() {
    state(editor_).PickedCodes.clear();
    controls.at(ctl::PickedCount).text = "0";
    showPicked();
    controls.notify(ctl::PickedCount);
}

// Rebuilds the control from PickedCodes: the newest code is selected, and text holds one code per
// line without a trailing break.
void ProductPicker::showPicked() {
    auto& list = controls.at(ctl::Picked);
    list.items = state(editor_).PickedCodes;
    list.index = list.items.empty() ? -1 : static_cast<int>(list.items.size()) - 1;
    list.text.clear();
    for (size_t i = 0; i < list.items.size(); ++i) list.text += (i ? "\n" : "") + list.items[i];
    controls.notify(ctl::Picked);
    controls.notify(ctl::PickedCount);
}

// Unlike the lookup dialog's reset, this runs a new query over all merchandise, so the prefix
// typed in the code cell no longer limits the rows. They come in PROD_ID order whatever the mode.
void ProductPicker::reset() {
    controls.at(ctl::Text).text.clear();
    controls.notify(ctl::Text);
    SqlQuery tail{kResetTail, {}};
    const SqlQuery q = buildList(searchFields_, "PRODUCT", tail);
    auto result = std::make_unique<RecordSet>("CDS_Query");
    Editor& ed = editor_;
    result->setProvider([&ed, q] { return db::Query::asRowSource(ed.read().query(q.sql, q.params)); });
    result->setPacketRecords(kPacketRows);
    result->open();
    for (const auto& f : result->fields()) f->caption = captionOf(f->name());
    // The old result stays alive until the function ends, because shown_ may point at it until
    // show has switched to the new one. The new set is already open here, so a query that throws
    // leaves the old rows in place.
    auto old = std::move(query_);
    query_ = std::move(result);
    show(query_.get());
}

// The column's type is ignored, so a number such as SALE_PRICE is also compared by LIKE. The
// columns come from searchFields_, not from the editor-wide SearchFields, and LastSearchSQL is
// left alone.
SqlQuery ProductPicker::columnQuery(const std::string& column, bool, MatchMode mode, const std::string& text) {
    return buildSearch(searchFields_, "PRODUCT", column, true, mode, text, {kSqlTail, {}}, Comparison::LikeAlways);
}

// Compares names with exact case; a column that the table does not list is titled by its own name.
std::string ProductPicker::captionOf(const std::string& field) const {
    for (const auto& c : pickerColumns())
        if (field == c.name) return c.caption;
    return field;
}

}  // namespace morvel::lookup
