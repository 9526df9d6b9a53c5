#pragma once
// Names of the window's controls that are not bound to a field (or whose view state the editor sets):
// the keys of Editor::controls. The Qt window, the folders and the operator script use these names.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "entry/ActionIds.h"
#include "entry/domain.h"

namespace morvel::ctl {

// Header panel.
inline constexpr const char* BillDate = "Ed_BillDate";          // typed bill date (mask "!0000/99/99;1;_")
inline constexpr const char* BillDateBox = "Dtp_BillDate";      // calendar date box bound to BILL_DATE
inline constexpr const char* SourceId = "Cmb_SourceId";         // "訂購單號" source numbers
inline constexpr const char* CustomerBox = "Cmb_Cust";          // customer lookup combo (CUST_ID)
inline constexpr const char* Stock = "Cmb_Stock";               // "出貨倉庫" warehouse box (STOCK_ID)
inline constexpr const char* CloseDay = "Lbl_CloseDay";         // the customer's closing day
inline constexpr const char* ProjName = "Ed_ProjName";          // project name beside PROJ_ID
inline constexpr const char* DepName = "Ed_DepName";            // accounting department name beside DEP_NO
inline constexpr const char* FreshCode = "Ed_FreshCode";        // fresh-goods entry box ("生鮮模式")
inline constexpr const char* InfoMemo = "Memo_Info";            // customer, product and project facts
// Top bar and status line.
inline constexpr const char* PrintDirect = "Chk_PrintDirect";   // "直接印表"
inline constexpr const char* StateLine = "Lbl_State";           // state of the header record set
/// The page controls: the index of each is the page shown, its text that page's caption. Showing a
/// page runs the control's onChange handler (the follow-up list is read afresh).
inline constexpr const char* MainPages = "Pg_Main";
inline constexpr std::array<const char*, 3> mainPageCaptions = {"基本模式(&X)", "傳票資料", "再洽資料"};
inline constexpr int FollowUpPage = 2;
inline constexpr const char* LowerPages = "Pg_Lower";
inline constexpr std::array<const char*, 3> lowerPageCaptions = {"基本資料", "介面設定", "歷史資料"};
// Lower page "基本資料".
inline constexpr const char* AccDatePicker = "Dtp_AccDate";     // calendar picker beside ACC_DATE
// Lower page "介面設定".
inline constexpr const char* PidClass = "Rg_PidClass";          // "商品選擇" (Bill.ini PID_CLASS)
inline constexpr const char* ViewMode = "Rg_ViewMode";          // "輸入模式" (Bill.ini VIEW_MODE)
inline constexpr const char* TitleLock = "Chk_TitleLock";       // "TitleLock" (Bill.ini title_check)
inline constexpr const char* PostInsert = "Chk_PostInsert";     // "存檔後新增" (Bill.ini post_insert)
inline constexpr const char* SubGridIndex = "Cmb_SubGridIndex"; // "終止輸入欄" (Bill.ini SUBGRID_INDEX)
inline constexpr const char* AccLink = "Chk_AccLink";           // "會計系統連結" (Bill.ini acc_check)
// Page "傳票資料".
inline constexpr const char* VoucherId = "Ed_VoucherId";        // "傳票編號"
inline constexpr const char* VoucherSummary = "Ed_VoucherSummary";  // "傳票摘要"
inline constexpr const char* VoucherDep = "Ed_VoucherDep";      // "傳輸部門"
inline constexpr const char* VoucherDate = "Ed_VoucherDate";    // "傳輸日期"
// Page "再洽資料".
inline constexpr const char* NextDate = "Ed_NextDate";          // "再洽日期" (mask "!0000/99/99;1;_")
inline constexpr const char* FollowUpList = "Lst_NextProce";    // the follow-up list

/// Check boxes the operator ticks by their caption (the script's "button" command).
struct CaptionedBox {
    const char* caption;
    const char* control;
};
inline constexpr auto checkBoxes = std::to_array<CaptionedBox>({
    {"存檔後新增", PostInsert},
    {"TitleLock", TitleLock},
    {"會計系統連結", AccLink},
    {"直接印表", PrintDirect},
});

/// Every name above, for listings (`morvel script --help`).
inline constexpr std::array<const char*, 27> all = {
    BillDate, BillDateBox, SourceId, CustomerBox, Stock, CloseDay, ProjName, DepName, FreshCode,
    InfoMemo, PrintDirect, StateLine, AccDatePicker, PidClass, ViewMode, TitleLock, PostInsert,
    SubGridIndex, AccLink, VoucherId, VoucherSummary, VoucherDep, VoucherDate, NextDate,
    FollowUpList, MainPages, LowerPages};

/// A page control by name and its pages' captions.
struct PageControl {
    const char* control;
    const std::array<const char*, 3>* captions;
};
inline constexpr auto pageControls = std::to_array<PageControl>({
    {MainPages, &mainPageCaptions},
    {LowerPages, &lowerPageCaptions},
});

// Buttons and labels without a caption of their own, and double-clicks: their handlers are
// editor.controls.onChange[name]; the window disables a button that has no handler.
inline constexpr const char* BillIdEdit = "Ed_MasterBillId";    // double-click searches by number
inline constexpr const char* BillIdButton = "Btn_BillIdSearch";  // small button beside the number
inline constexpr const char* CustLabel = "Lbl_Cust";            // double-click opens customer maintenance
inline constexpr const char* ProjButton = "Btn_Proj";           // button of the project box
inline constexpr const char* SubGridButton = "Btn_SubGrid";     // hint "終止輸入欄"
inline constexpr const char* HistoryButton = "Btn_History";     // narrow "*" of the history page
inline constexpr const char* HistoryGrid = "Grid_History";      // the customer's recent sales
inline constexpr const char* LineGrid = "bsSkinDBGrid1";        // the line grid (a read lists its rows)

// Header boxes bound to a field of CDS_SaleMaster, by name: typing into one assigns its field (its
// validation runs) as the window's box does when it is left.
inline constexpr const char* CustName = "Ed_CustName";          // CUST_NAME beside the customer box
inline constexpr const char* Sales = "Cmb_Sales";               // "業務人員" (SALES_ID)
inline constexpr const char* SalesName = "Ed_SalesName";        // SALES_NAME beside it
inline constexpr const char* ChgUser = "Cmb_ChgUser";           // "打單人員" (CHG_USER)
inline constexpr const char* Carter = "Cmb_Carter";             // "配送司機" (CARTER_ID)
inline constexpr const char* DepNo = "Cmb_DepNo";               // "部門代號" (DEP_NO)
inline constexpr const char* AccSalin = "Cmb_AccSalin";         // "銷貨收入" (ACC_SALIN)
inline constexpr const char* ProjId = "Ed_ProjId";              // "專案代號" (PROJ_ID)
inline constexpr const char* BusinessNum = "Ed_BusinessNum";    // "統一編號" (BUSINESS_NUM)
inline constexpr const char* InvoiceClass = "Cmb_InvoiceClass"; // invoice class (INVOICE_CLASS)
inline constexpr const char* InvoiceDate = "Ed_InvoiceDate";    // invoice date (INVOICE_DATE)
inline constexpr const char* FrFlag = "Rg_FrFlag";              // "到貨方式" (FR_FLAG; type takes the caption)
inline constexpr const char* TrninFlag = "Rg_TrninFlag";        // "轉入單別" (TRNIN_FLAG; type takes "0"-"3")
inline constexpr const char* TaxKind = "Rg_TaxKind";            // "稅別" (TAX_KIND; type takes "0"-"3")
inline constexpr const char* PriceFlag = "Rg_PriceFlag";        // "價格取用" (PRICE_FLAG; type takes "0"-"8")
inline constexpr const char* RecMem = "Ed_RecMem";              // "收貨人" (REC_MEM)
inline constexpr const char* RecPhone = "Ed_RecPhone";          // "電話" (REC_PHONE)
inline constexpr const char* RecAdd = "Ed_RecAdd";              // "收貨地址" (REC_ADD)
inline constexpr const char* BillacType = "Cmb_BillacType";     // "結帳方式" (BILLAC_TYPE)
inline constexpr const char* HomeBillId = "Ed_HomeBillId";      // "宅配單號" (HOME_BILLID)
// Header controls of their own.
inline constexpr const char* ShipTo = "Chk_ShipTo";             // the tick of the "指定寄貨" group
/// The note box (NOTE). Its control text is the operator's selection in it, which "複製" copies.
inline constexpr const char* Note = "Memo_Note";

struct BoundBox {
    const char* control;
    const char* field;  // of CDS_SaleMaster
    bool upperCase;     // the box writes what is typed in upper case
};
inline constexpr auto boundBoxes = std::to_array<BoundBox>({
    {CustomerBox, "CUST_ID", true},  {CustName, "CUST_NAME", false},   {Sales, "SALES_ID", false},
    {SalesName, "SALES_NAME", false}, {ChgUser, "CHG_USER", false},     {Carter, "CARTER_ID", false},
    {DepNo, "DEP_NO", false},         {AccSalin, "ACC_SALIN", false},   {ProjId, "PROJ_ID", false},
    {BusinessNum, "BUSINESS_NUM", false}, {InvoiceClass, "INVOICE_CLASS", false},
    {InvoiceDate, "INVOICE_DATE", false}, {FrFlag, "FR_FLAG", false},   {RecMem, "REC_MEM", false},
    {RecPhone, "REC_PHONE", false},   {RecAdd, "REC_ADD", false},       {BillacType, "BILLAC_TYPE", false},
    {HomeBillId, "HOME_BILLID", false}, {Stock, "STOCK_ID", false},
    {SourceId, "SOURCEID", false},   {TrninFlag, "TRNIN_FLAG", false}, {TaxKind, "TAX_KIND", false},
    {PriceFlag, "PRICE_FLAG", false},
});
inline const BoundBox* findBoundBox(std::string_view control) {
    for (const auto& b : boundBoxes)
        if (control == b.control) return &b;
    return nullptr;
}

/// A radio group bound to a field: its buttons' captions and the value each stores, in order.
struct BoundRadio {
    const char* control;
    std::array<const char*, 9> captions;  // nullptr past the last
    std::array<const char*, 9> values;
};
/// The radio group of a stored code: one button per row of its table, in the table's order.
template <class E, std::size_t N>
constexpr BoundRadio codeRadio(const char* control, const std::array<Code<E>, N>& table) {
    static_assert(N <= 9, "a radio group has room for nine buttons");
    BoundRadio radio{control, {}, {}};
    for (std::size_t i = 0; i < N; ++i) {
        radio.captions[i] = table[i].caption;
        radio.values[i] = table[i].stored;
    }
    return radio;
}
inline constexpr auto boundRadios = std::to_array<BoundRadio>({
    codeRadio(TrninFlag, transferKinds),
    codeRadio(FrFlag, freightKinds),
    codeRadio(TaxKind, taxKinds),
    codeRadio(PriceFlag, pricingRules),
});
inline const BoundRadio* findBoundRadio(std::string_view control) {
    for (const auto& r : boundRadios)
        if (control == r.control) return &r;
    return nullptr;
}
/// The radio group of that control; one not in boundRadios is a fault of the caller.
inline const BoundRadio& boundRadio(std::string_view control) {
    if (const BoundRadio* radio = findBoundRadio(control)) return *radio;
    throw std::logic_error("no radio group " + std::string(control));
}

/// The fixed entries of the header's editable drop-downs (the stored value is the entry's text):
/// the invoice classes as "digit,caption", then the ways of settling.
inline std::vector<std::string> invoiceClassItems() {
    std::vector<std::string> items;
    for (const auto& row : invoiceClasses) items.push_back(invoiceClassEntry(row));
    return items;
}
inline constexpr std::array<const char*, 5> billacTypeItems = {"一般", "月結現金", "現收", "寄賣", "押趟"};

/// The handler (editor.controls.onChange) of a double-click on a named box whose click has a
/// handler of its own (the customer box: a click refreshes the information, a double-click picks).
inline std::string doubleClick(const std::string& name) { return name + ".DblClick"; }

/// The handler (editor.controls.onChange) of the edit button in a line-grid column.
inline std::string gridButton(const std::string& field) { return "Grid." + field + ".Button"; }

/// The unit menu of the line grid's unit column, in menu order: the base unit, the inner pack, the
/// outer pack. Each item's text is the product's unit name for that level.
inline constexpr std::array<const char*, 3> unitItems = {"N11", "N21", "N31"};
enum UnitItem { UnitBase = 0, UnitPack1 = 1, UnitPack2 = 2 };

/// Every control the editor holds: the listed ones, the boxes bound to a field, the ship-to tick,
/// the note box and the unit menu. The editor declares each of them once, as it is created; a name
/// outside this list is no control of the editor.
inline std::vector<const char*> declared() {
    std::vector<const char*> out(all.begin(), all.end());
    auto listed = [&out](std::string_view name) {
        for (const char* n : out)
            if (name == n) return true;
        return false;
    };
    for (const auto& box : boundBoxes)
        if (!listed(box.control)) out.push_back(box.control);
    for (const char* name : {ShipTo, Note}) out.push_back(name);
    out.insert(out.end(), unitItems.begin(), unitItems.end());
    return out;
}

}  // namespace morvel::ctl

/// Captions of the buttons and menu items outside the record toolbar, by the names the folders
/// use for them as texts (a window's title, a message); the captions themselves are in
/// entry/ActionIds.h. The menu "其他功能" is a menu, not an action: its caption is its own.
namespace morvel::caption {
inline constexpr const char* OtherFunctions = "其他功能";
inline constexpr const char* PriceHistory = actionCaption(ActionId::PriceHistory);
inline constexpr const char* BatchCopy = actionCaption(ActionId::BatchCopy);
inline constexpr const char* DeliveryExport = actionCaption(ActionId::DeliveryExport);
inline constexpr const char* FollowUp = actionCaption(ActionId::FollowUp);
inline constexpr const char* CountOrderImport = actionCaption(ActionId::CountOrderImport);
inline constexpr const char* ExportBill = actionCaption(ActionId::ExportBill);
inline constexpr const char* PosImport = actionCaption(ActionId::PosImport);
inline constexpr const char* LabelAssist = actionCaption(ActionId::LabelAssist);
inline constexpr const char* HeaderSearch = actionCaption(ActionId::HeaderSearch);
inline constexpr const char* LineSearch = actionCaption(ActionId::LineSearch);
inline constexpr const char* FilterSearch = actionCaption(ActionId::FilterSearch);
inline constexpr const char* BatchApprove = actionCaption(ActionId::BatchApprove);
inline constexpr const char* NewLine = actionCaption(ActionId::NewLine);
inline constexpr const char* DeleteLine = actionCaption(ActionId::DeleteLine);
inline constexpr const char* CancelLine = actionCaption(ActionId::CancelLine);
inline constexpr const char* SingleSearch = actionCaption(ActionId::SingleSearch);
inline constexpr const char* PackageSearch = actionCaption(ActionId::PackageSearch);
inline constexpr const char* ProductHistory = actionCaption(ActionId::ProductHistory);
inline constexpr const char* CopyNote = actionCaption(ActionId::CopyNote);
inline constexpr const char* PasteNote = actionCaption(ActionId::PasteNote);
inline constexpr const char* TerminalRead = actionCaption(ActionId::TerminalRead);
inline constexpr const char* TakeInvoiceNumber = actionCaption(ActionId::TakeInvoiceNumber);
inline constexpr const char* InvoiceNumber = actionCaption(ActionId::InvoiceNumber);
inline constexpr const char* TextOrder = actionCaption(ActionId::TextOrder);
inline constexpr const char* PostVoucher = actionCaption(ActionId::PostVoucher);
inline constexpr const char* OpenVoucher = actionCaption(ActionId::OpenVoucher);
}  // namespace morvel::caption

namespace morvel {

/// The window's menus, each by an identifier of its own; in the window each keeps the object name it
/// has always had (the "其他功能" menu is named by its caption).
enum class Menu { OtherFunctions, Search, Approve, Grid, Code, Unit, Note, Edit };

/// An entry of a menu: an action, or (none) the line between two groups of entries.
using MenuEntry = std::optional<ActionId>;
inline constexpr MenuEntry menuSeparator = std::nullopt;

namespace menu {
inline constexpr MenuEntry otherFunctions[] = {
    ActionId::PriceHistory,     ActionId::BatchCopy,  menuSeparator,      ActionId::DeliveryExport,
    ActionId::FollowUp,         menuSeparator,        ActionId::CountOrderImport, ActionId::ExportBill,
    ActionId::PosImport,        menuSeparator,        ActionId::LabelAssist};
inline constexpr MenuEntry search[] = {ActionId::HeaderSearch, ActionId::LineSearch, ActionId::FilterSearch};
inline constexpr MenuEntry approve[] = {ActionId::BatchApprove};
inline constexpr MenuEntry grid[] = {ActionId::NewLine, ActionId::DeleteLine, ActionId::CancelLine};
inline constexpr MenuEntry code[] = {ActionId::SingleSearch, ActionId::PackageSearch, ActionId::ProductHistory};
inline constexpr MenuEntry note[] = {ActionId::CopyNote, ActionId::PasteNote};
}  // namespace menu

/// A menu and its entries in order. The unit menu's items are the unit controls (ctl::unitItems),
/// the edit menu's the window's own edit actions.
struct MenuLayout {
    Menu menu;
    const char* objectName;
    std::span<const MenuEntry> items;
};
inline constexpr auto menuLayouts = std::to_array<MenuLayout>({
    {Menu::OtherFunctions, caption::OtherFunctions, menu::otherFunctions},
    {Menu::Search, "search", menu::search},
    {Menu::Approve, "approve", menu::approve},
    {Menu::Grid, "grid", menu::grid},
    {Menu::Code, "code", menu::code},
    {Menu::Unit, "unit", {}},
    {Menu::Note, "note", menu::note},
    {Menu::Edit, "edit", {}},
});

}  // namespace morvel
