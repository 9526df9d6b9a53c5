// The buttons and menu items by identifier: every one has a folder behind it, and the operator
// script, which names them by caption or by button name, reaches the one of that identifier.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <sstream>

#include "assembly/Script.h"
#include "entry/ActionIds.h"
#include "entry/Editor.h"
#include "entry/Json.h"
#include "entry/Toolbar.h"
#include "support/EditorFixture.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Replaces every action's work by a count of its presses in `presses`, each one shown and enabled.
void countPresses(Editor& ed, std::map<ActionId, int>& presses) {
    for (const ActionName& row : actionNames) presses[row.id] = 0;
    for (const ActionName& row : actionNames) {
        Action& a = ed.action(row.id);
        a.enabled = a.visible = true;
        a.run = [&presses, id = row.id] { ++presses.at(id); };
    }
}

/// The actions pressed at least once.
std::vector<ActionId> pressed(const std::map<ActionId, int>& presses) {
    std::vector<ActionId> out;
    for (const auto& [id, n] : presses)
        if (n) out.push_back(id);
    return out;
}

}  // namespace

// An identifier in the table that no folder registers would be a button that does nothing.
TEST(Actions, TheAssembledEditorRegistersEveryAction) {
    EditorFixture f;
    f.open();
    for (const ActionName& row : actionNames) {
        SCOPED_TRACE(row.caption);
        ASSERT_TRUE(f.ed().hasAction(row.id));
        EXPECT_TRUE(f.ed().actions().at(row.id).run);
    }
}

TEST(Actions, TheScriptPressesEachActionByItsCaptionAndEachButtonByItsName) {
    EditorFixture f;
    std::ostringstream out;
    script::connectOutput(f.prompter, f.launcher, out);
    f.open();
    script::Runner runner(f.ed(), f.prompter, f.clock, out);
    std::map<ActionId, int> presses;
    countPresses(f.ed(), presses);
    for (const ActionName& row : actionNames) {
        SCOPED_TRACE(row.caption);
        for (auto& [id, n] : presses) n = 0;
        runner.run(R"({"button":)" + json::quote(row.caption) + "}");
        EXPECT_EQ(pressed(presses), std::vector<ActionId>{row.id});
    }
    // The window's buttons by the names the script knows them by, and the caption each one shows.
    const std::pair<const char*, const char*> buttons[] = {
        {"Btn_New", "新增F5"},      {"Btn_Delete", "刪除F6"},  {"Btn_Edit", "修改F7"},
        {"Btn_Save", "儲存F8"},     {"Btn_Cancel", "還原F9"},  {"Btn_Refresh", "更新"},
        {"Btn_First", "首筆"},      {"Btn_Prior", "前筆"},     {"Btn_Next", "次筆"},
        {"Btn_Last", "末筆"},       {"Btn_Search", "查詢F1"},  {"Btn_Print", "列印F2"},
        {"Btn_Approve", "覆核"},    {"Btn_Close", "關閉"},     {"Btn_CopyBill", "單據覆製"},
        {"Btn_TerminalRead", "盤點機讀取"}, {"Btn_TakeInvoiceNumber", "取得發票號碼"},
        {"Btn_TxtTran", "TxtTran"}, {"Btn_PostVoucher", "傳票拋轉"}, {"Btn_OpenVoucher", "傳票開啟"},
    };
    EXPECT_EQ(std::size(buttons), toolbar::namedButtons().size());
    for (const auto& [control, caption] : buttons) {
        SCOPED_TRACE(control);
        for (auto& [id, n] : presses) n = 0;
        runner.run(R"({"click":")" + std::string(control) + "\"}");
        EXPECT_EQ(pressed(presses), std::vector<ActionId>{captionedAction(caption)});
    }
    EXPECT_EQ(out.str(), "");
}
