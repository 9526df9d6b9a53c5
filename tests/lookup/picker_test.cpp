/*
 * Drives ProductPicker, the window that lists merchandise and hands product codes back. A test
 * builds a picker with forCodeCell() or forSingleSearch(), queues the user's steps with search(),
 * commands(), accept() or cancel(), or sets fx.prompter.onWindow to act inside the window, and
 * then calls Execute(), which plays them. Results are read from rows(), from the picker's controls
 * and from lookup::state(ed()), which outlives the picker: its PickedCodes can be read after
 * closing and are emptied when the next picker is built. The column, mode and text of a search
 * pass through Search.ini to the next picker.
 */
#include "LookupFixture.h"
#include "lookup/names.h"
#include "platform/files/Ini.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;
using lookup::ProductPicker;
namespace lctl = lookup::ctl;

using Picker = LookupTest;

// ---- The first rows, by the caller.

struct CellCase {
    const char* name;
    // Chooses the code that is compared and the row order: 0 PROD_ID, 1 the second code, 2 the
    // barcode, 3 any of the codes.
    int mode;
    const char* typed;
    std::vector<std::string> ids;  // PROD_ID of the rows, in the order shown
};

class PickerCodeCell : public LookupTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(PickerCodeCell, ListsMerchandiseBeginningWithTheCellInTheModesOrder) {
    auto picker = ProductPicker::forCodeCell(ed(), GetParam().mode, GetParam().typed);
    accept();
    ASSERT_TRUE(picker->Execute());
    EXPECT_EQ(column(*picker->rows(), "PROD_ID"), GetParam().ids);
}

// P003 has no barcode, so it leads the barcode order when the cell is empty, yet drops out once
// "4710" is typed. "P%" must find nothing: passed on unescaped, the percent sign would match every
// code beginning with P and list all four products.
INSTANTIATE_TEST_SUITE_P(
    Picker, PickerCodeCell,
    ::testing::Values(CellCase{"EmptyCellListsAllMerchandise", 0, "", {"P001", "P002", "P003", "P010"}},
                      CellCase{"ByCode", 0, "P00", {"P001", "P002", "P003"}},
                      CellCase{"BySecondCodeInItsOrder", 1, "A", {"P001", "P002", "P003"}},
                      CellCase{"ByBarcodeInItsOrder", 2, "4710", {"P001", "P002", "P010"}},
                      CellCase{"EmptyCellInBarcodeOrder", 2, "", {"P003", "P001", "P002", "P010"}},
                      CellCase{"AnyCode", 3, "B1", {"P010"}},
                      CellCase{"AnyCodeByBarcode", 3, "471000", {"P001", "P002"}},
                      CellCase{"WildcardsAreLiteral", 0, "P%", {}}),
    test::ByName());

// ---- Searching.

struct PickerSearchCase {
    const char* name;
    const char* column;
    // Index into the window's match modes: 0 exact, 1 prefix, 2 contains.
    int mode;
    const char* text;
    std::vector<std::string> ids;  // empty: nothing found
};

class PickerSearch : public LookupTest, public ::testing::WithParamInterface<PickerSearchCase> {};

TEST_P(PickerSearch, ComparesEveryColumnWithLikeAndKeepsToMerchandise) {
    const auto& c = GetParam();
    auto picker = ProductPicker::forSingleSearch(ed(), 0);
    search(c.column, c.mode, c.text);
    accept();
    ASSERT_TRUE(picker->Execute());
    // An empty ids stands for a search that fails: the message must appear, and rows() must be the
    // CDS_PRODUCT() set itself, which is why addresses are compared here and not codes.
    if (c.ids.empty()) {
        EXPECT_TRUE(saw(lookup::msg::NothingFound));
        EXPECT_EQ(picker->rows(), &picker->CDS_PRODUCT());
        return;
    }
    EXPECT_EQ(column(*picker->rows(), "PROD_ID"), c.ids);
    EXPECT_EQ(picker->rows()->field("PROD_NAME").caption, "商品名稱");
}

// An empty prefix becomes a pattern that matches any text but not null, so P003, without a
// barcode, is missing there, although an empty code cell in barcode order does list it.
INSTANTIATE_TEST_SUITE_P(
    Picker, PickerSearch,
    ::testing::Values(PickerSearchCase{"Exact", "PROD_NAME", 0, "紅茶", {"P001"}},
                      PickerSearchCase{"Prefix", "PROD_NAME", 1, "紅茶", {"P001", "P010"}},
                      PickerSearchCase{"Contains", "PROD_NAME", 2, "茶", {"P001", "P002", "P003", "P010"}},
                      PickerSearchCase{"EmptyPrefixListsNotNull", "PROD_BARCODE", 1, "", {"P001", "P002", "P010"}},
                      PickerSearchCase{"NoneButMerchandise", "PROD_NAME", 2, "運費", {}}),
    test::ByName());

TEST_F(Picker, ResetListsAllMerchandiseWithTheSearchColumns) {
    auto picker = ProductPicker::forCodeCell(ed(), 0, "P010");
    // The picker opens narrowed to P010 and gets a typed text as well, so Reset has both a row
    // filter and a search text to undo. The read comes after the click to catch the box as Reset
    // left it.
    commands({{"type", lctl::Text, "紅"}, {"click", lookup::msg::Reset, ""}, {"read", lctl::Text, ""}});
    accept();
    ASSERT_TRUE(picker->Execute());
    EXPECT_EQ(column(*picker->rows(), "PROD_ID"), (std::vector<std::string>{"P001", "P002", "P003", "P010"}));
    EXPECT_NE(picker->rows()->findField("STD_COST"), nullptr) << "SearchFields * brings the cost columns";
    EXPECT_EQ(picker->rows()->field("STD_COST").caption, "標準成本");
    // The answer to the "read" command is the last output; its empty text shows that the typed 紅
    // is gone.
    EXPECT_EQ(output.back(), "{\"control\":\"Edit1\",\"text\":\"\",\"enabled\":true,\"visible\":true,\"readonly\":false}");
}

// ---- Collecting.

TEST_F(Picker, CollectsCodesInOrderWithDuplicates) {
    auto picker = ProductPicker::forSingleSearch(ed(), 0);
    // Three rows are chosen by PROD_ID, P003 twice. The list keeps the order of choosing and does
    // not merge equal codes, so the count is 3 and not 2.
    windows.queueChoice({WindowChoice::Kind::Rows, {{{"", Value("P003")}}, {{"", Value("P001")}}, {{"", Value("P003")}}}, true});
    ASSERT_TRUE(picker->Execute());
    EXPECT_EQ(lookup::state(ed()).PickedCodes, (std::vector<std::string>{"P003", "P001", "P003"}));
    EXPECT_EQ(picker->controls.at(lctl::PickedCount).text, "3");
    EXPECT_EQ(picker->controls.at(lctl::Picked).items, lookup::state(ed()).PickedCodes);
    EXPECT_EQ(lookup::state(ed()).PickedCode, "P003");
}

TEST_F(Picker, BarcodeModeCollectsBarcodesAndAnEmptyOneForAProductWithout) {
    auto picker = ProductPicker::forSingleSearch(ed(), 2);
    fx.prompter.onWindow = [&](Window& w) {
        // In barcode order the rows run P003, P001, P002, P010. gridEnter() on P003 collects its
        // empty barcode and steps to P001, where mark() collects 4710001; the empty entry keeps
        // its place in the list.
        picker->rows()->locate("PROD_ID", Value("P003"));
        picker->gridEnter();  // collects, then moves on
        EXPECT_EQ(picker->ValueOf("PROD_ID").toText(), "P001") << "barcode order: the one without comes first";
        picker->mark();
        w.accept();
        return true;
    };
    ASSERT_TRUE(picker->Execute());
    EXPECT_EQ(lookup::state(ed()).PickedCodes, (std::vector<std::string>{"", "4710001"}));
}

TEST_F(Picker, AcceptingWithAnEmptyListHandsBackOnlyTheCurrentCode) {
    auto picker = ProductPicker::forSingleSearch(ed(), 1);
    fx.prompter.onWindow = [&](Window& w) {
        picker->rows()->locate("PROD_ID", Value("P002"));
        picker->mark();
        // Removing the last entry leaves nothing to select, hence index -1. F3 then accepts the
        // window, and PickedCode comes from the current row instead of the list: A2, the second
        // code of P002.
        picker->removePicked(0);  // the only entry
        EXPECT_EQ(picker->controls.at(lctl::Picked).index, -1);
        w.key("F3");
        return true;
    };
    ASSERT_TRUE(picker->Execute());
    EXPECT_TRUE(lookup::state(ed()).PickedCodes.empty());
    EXPECT_EQ(lookup::state(ed()).PickedCode, "A2");
}

TEST_F(Picker, ListEditsAndANewPickerStartsEmpty) {
    auto picker = ProductPicker::forSingleSearch(ed(), 0);
    fx.prompter.onWindow = [&](Window& w) {
        for (const char* id : {"P001", "P002", "P003"}) {
            picker->rows()->locate("PROD_ID", Value(id));
            picker->mark();
        }
        // Positions count from 0, so this takes out P002, the middle one of three.
        picker->removePicked(1);
        EXPECT_EQ(picker->controls.at(lctl::Picked).items, (std::vector<std::string>{"P001", "P003"}));
        EXPECT_EQ(picker->controls.at(lctl::Picked).index, 0) << "the selection moves to the entry above";
        w.click(lookup::msg::PickerClear);
        EXPECT_EQ(picker->controls.at(lctl::PickedCount).text, "0");
        // mark() does not move the cursor: it still stands on P003 from the loop, so P003 is the
        // one entry after clearing. Escape makes Execute() return false but leaves the collected
        // codes in the state.
        picker->mark();
        w.key("Escape");
        return true;
    };
    EXPECT_FALSE(picker->Execute());
    EXPECT_EQ(lookup::state(ed()).PickedCodes, (std::vector<std::string>{"P003"})) << "readable after closing";
    // Building the picker is enough to empty the list; Execute() is not called on it.
    auto next = ProductPicker::forSingleSearch(ed(), 0);
    EXPECT_TRUE(lookup::state(ed()).PickedCodes.empty());
}

// ---- Search.ini.

TEST_F(Picker, RemembersItsSectionAndDefaultsToExactWithoutAFile) {
    // Without the file nothing is remembered, so the first picker must show its defaults.
    std::filesystem::remove(fx.file("Search.ini"));
    {
        auto picker = ProductPicker::forSingleSearch(ed(), 0);
        cancel();
        picker->Execute();
        EXPECT_EQ(picker->controls.at(lctl::Mode).index, 0);
        EXPECT_EQ(picker->controls.at(lctl::Column).index, 0);
        EXPECT_EQ(picker->focusTarget, lctl::Text) << "the search box has the cursor when it opens";
    }
    {
        // The search is stored even though the window is cancelled. The block ends the picker's
        // life before the file is read below.
        auto picker = ProductPicker::forCodeCell(ed(), 0, "");
        search("PROD_NAME", 2, "茶");
        cancel();
        picker->Execute();
    }
    IniFile ini(fx.file("Search.ini"));
    // The fallback -9 is no valid index, so a missing key fails the check instead of passing for a
    // stored value.
    EXPECT_EQ(ini.readInteger("SAL_PROD", "Combo", -9), 2);
    EXPECT_EQ(ini.readInteger("SAL_PROD", "Radio", -9), 2);
    EXPECT_EQ(ini.readString("SAL_PROD", "Edit"), "茶");
    // Opened by the other factory function, this picker still finds what the code cell's picker
    // stored: both use the section SAL_PROD.
    auto again = ProductPicker::forSingleSearch(ed(), 0);
    fx.prompter.onWindow = [&](Window& w) {
        again->textEnter();  // Enter in the box searches with what it remembered
        w.cancel();
        return true;
    };
    again->Execute();
    EXPECT_EQ(column(*again->rows(), "PROD_ID"), (std::vector<std::string>{"P001", "P002", "P003", "P010"}));
}
