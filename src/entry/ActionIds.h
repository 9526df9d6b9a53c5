#pragma once
// The editor's buttons, menu items and shortcut commands, each by an identifier of its own with the
// caption the window shows for it. The folders register them and the window and the tests press
// them by identifier; only the operator script, which names a button as the clerk reads it, finds
// one by its caption.
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvel {

enum class ActionId {
    // The record toolbar, left to right, and the bill-copy button of the header.
    New, Delete, Edit, Save, Cancel, Refresh, First, Prior, Next, Last, Search, Print, Approve, Close,
    CopyBill,
    // Menu "其他功能".
    PriceHistory, BatchCopy, DeliveryExport, FollowUp, CountOrderImport, ExportBill, PosImport, LabelAssist,
    // The search button's menu and the approve button's menu.
    HeaderSearch, LineSearch, FilterSearch, BatchApprove,
    // The line grid's menus.
    NewLine, DeleteLine, CancelLine, SingleSearch, PackageSearch, ProductHistory,
    // The note box's menu.
    CopyNote, PasteNote,
    // Buttons on the header and its pages; the invoice number's label by its double-click.
    TerminalRead, TakeInvoiceNumber, InvoiceNumber, TextOrder, PostVoucher, OpenVoucher,
    // Reached by their shortcut alone.
    PriceWriteBack, Labels, BatchResave, Maintenance,
};

/// An action and its caption.
struct ActionName {
    ActionId id;
    const char* caption;
};
inline constexpr auto actionNames = std::to_array<ActionName>({
    {ActionId::New, "新增F5"},
    {ActionId::Delete, "刪除F6"},
    {ActionId::Edit, "修改F7"},
    {ActionId::Save, "儲存F8"},
    {ActionId::Cancel, "還原F9"},
    {ActionId::Refresh, "更新"},
    {ActionId::First, "首筆"},
    {ActionId::Prior, "前筆"},
    {ActionId::Next, "次筆"},
    {ActionId::Last, "末筆"},
    {ActionId::Search, "查詢F1"},
    {ActionId::Print, "列印F2"},
    {ActionId::Approve, "覆核"},
    {ActionId::Close, "關閉"},
    {ActionId::CopyBill, "單據覆製"},
    {ActionId::PriceHistory, "歷史售價"},
    {ActionId::BatchCopy, "批次複製"},
    {ActionId::DeliveryExport, "配送單匯出"},
    {ActionId::FollowUp, "再洽事項"},
    {ActionId::CountOrderImport, "盤點訂購匯入"},
    {ActionId::ExportBill, "匯出單據"},
    {ActionId::PosImport, "前台轉入"},
    {ActionId::LabelAssist, "條碼輔助列印"},
    {ActionId::HeaderSearch, "主檔查詢"},
    {ActionId::LineSearch, "子檔查詢"},
    {ActionId::FilterSearch, "篩選查詢"},
    {ActionId::BatchApprove, "批次覆核"},
    {ActionId::NewLine, "新增明細"},
    {ActionId::DeleteLine, "刪除明細"},
    {ActionId::CancelLine, "取消編輯"},
    {ActionId::SingleSearch, "單品查詢"},
    {ActionId::PackageSearch, "包裝查詢"},
    {ActionId::ProductHistory, "歷史商品"},
    {ActionId::CopyNote, "複製"},
    {ActionId::PasteNote, "貼上"},
    {ActionId::TerminalRead, "盤點機讀取"},
    {ActionId::TakeInvoiceNumber, "取得發票號碼"},
    {ActionId::InvoiceNumber, "發票號碼"},
    {ActionId::TextOrder, "TxtTran"},
    {ActionId::PostVoucher, "傳票拋轉"},
    {ActionId::OpenVoucher, "傳票開啟"},
    {ActionId::PriceWriteBack, "價格回存"},
    {ActionId::Labels, "條碼列印"},
    {ActionId::BatchResave, "批次重新存檔"},
    {ActionId::Maintenance, "基本資料維護"},
});

/// The caption of an action ("" for one the table does not list).
constexpr const char* actionCaption(ActionId id) {
    for (const ActionName& row : actionNames)
        if (row.id == id) return row.caption;
    return "";
}

/// The action of that caption; none for a caption no action has.
constexpr std::optional<ActionId> actionNamed(std::string_view caption) {
    for (const ActionName& row : actionNames)
        if (caption == row.caption) return row.id;
    return std::nullopt;
}

/// The action of a caption a table of this system gives (a sibling's menu item); a caption no
/// action has is a fault of that table.
inline ActionId captionedAction(std::string_view caption) {
    if (const auto id = actionNamed(caption)) return *id;
    throw std::logic_error("no action has the caption " + std::string(caption));
}

/// One row per action in the order of ActionId, and no caption twice (the script finds an action
/// by its caption).
constexpr bool actionTableIsWhole() {
    for (std::size_t i = 0; i < actionNames.size(); ++i) {
        if (static_cast<std::size_t>(actionNames[i].id) != i) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (std::string_view(actionNames[i].caption) == actionNames[j].caption) return false;
    }
    return true;
}
static_assert(actionTableIsWhole(), "one row per action in the order of ActionId, and no caption twice");

}  // namespace morvel
