// Trade history on a real database: the recent sales panel and its title sort, the trade history
// window's purchases and sales, the history products the trade-history library hands back, and the
// price write-back with its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../lines/LinesFixture.h"
#include "entry/ControlNames.h"
#include "entry/Window.h"
#include "platform/files/Ini.h"
#include "support/RowNames.h"
#include "views/history.h"
#include "views/messages.h"
#include "views/pricewriteback.h"

using namespace morvel;
using namespace morvel::test;

namespace {

using Texts = std::vector<std::string>;

// Checks what the editor shows and writes about past trades against rows that each test stores
// itself. The base fixture provides the database and the bill; this one adds a second customer and
// three products, and the tests save sales lines, open a bill and scan a code. From then on the
// bill's customer and the current line's product decide what the recent sales panel lists. The
// classes derived from it add purchases for the trade history window and helpers for the price
// window. Checks inside a window are handed over before the action that opens it, because they run
// while that window is open.
class History : public LinesTest {
protected:
    void SetUp() override {
        // The derived set-up replaces the base one, so the base must be called by hand, and before
        // any rows are added.
        LinesTest::SetUp();
        row("CUSTOMER", {{"CUST_ID", "C002"}, {"CUST_NAME", "客戶二"}, {"PRICE_FLAG", "0"}, {"TAX_KIND", "0"},
                         {"U_DIS", 100.0}, {"PRO_USE", 1}, {"CQ_USE", 1}});
        // The five prices all differ, so a price that lands in the wrong box or column shows up at
        // once.
        product("P001", {{"PROD_BARCODE", "4710001"}, {"SALE_PRICE", 60.0}, {"PSALE_PRICE", 50.0}, {"VIP_PRICE", 40.0},
                         {"P_PRICE", 30.0}, {"CR_PRICE", 20.0}});
        product("P002", {{"PROD_BARCODE", "4710002"}});
        product("P003", {{"PROD_BARCODE", "4710003"}});
    }

    /// A saved sales line of `prod` to `cust`; the bill number is its key.
    void sale(const std::string& bill, const std::string& date, const std::string& cust, const std::string& prod,
              double qty, double amt, const std::string& code = {}, const char* table = "SAL_SUB") {
        // The unit price is the amount divided by the quantity, so the quantity must not be 0; 30
        // for 3 gives 10. The barcode takes the product id from its fourth character on: P001
        // gives 4710001. An id shorter than three characters would make substr throw.
        row(table, {{"MASTERBILLID", Value(bill)}, {"KEYINTIME", Value(bill)}, {"BILL_DATE", Value(date)},
                    {"CUST_ID", Value(cust)}, {"PROD_ID", Value(prod)},
                    {"TEMPPRODID", Value(code.empty() ? prod : code)}, {"PROD_BARCODE", Value("471000" + prod.substr(3))},
                    {"FLAG", std::string(table) == "SAL_SUB" ? "銷貨" : "銷退"}, {"PROD_NAME", Value("品" + prod)},
                    {"V_QTY", qty}, {"V_UNIT", "個"}, {"B_PRICE", amt / qty}, {"AMT", amt}});
    }

    views::RecentSales& panel() { return views::recentSales(ed()); }
    // Reads the cells by row index from 0 and leaves the current record out of it, so a test can
    // still check recNo afterwards.
    Texts column(RecordSet& set, const char* field) {
        Texts out;
        const int f = set.field(field).index();
        for (int r = 0; r < set.recordCount(); ++r) out.push_back(set.valueAt(r, f).toText());
        return out;
    }
    // A caption's place in this list is the column number that sortRecentSales takes. The sorted
    // column carries ▲ for ascending or ▼ for descending.
    Texts captions() {
        Texts out;
        for (const auto& f : panel().rows.fields()) out.push_back(f->caption);
        return out;
    }
    void pressStar() { ed().run(ed().controls.onChange[ctl::HistoryButton]); }

    /// Runs `body` in the next window the editor opens; a window left open is then cancelled.
    void inWindow(std::function<void(Window&)> body) {
        // The body is copied into the handler because the window opens only after this call has
        // returned. If no window opens, the body never runs and its checks are silently skipped.
        fx.prompter.onWindow = [body](Window& w) {
            body(w);
            // Covers a body that ended early on a failed assertion as well as one that simply
            // leaves the window open.
            if (w.isOpen()) w.run([&] { w.cancel(); });
            return true;
        };
    }
};

// ---- recent sales panel ---------------------------------------------------------------------------

TEST_F(History, RecentSalesShowTheTenNewestByBillNumberDescending) {
    // Twelve earlier sales; the newer the date, the lower the bill number, so the two orders differ.
    for (int i = 0; i < 12; ++i) {
        char date[16], bill[16];
        std::snprintf(date, sizeof date, "2007/01/%02d", i + 1);
        // The first pass gives S100 on 2007/01/01 and the last S089 on 2007/01/12. The ten newest
        // dates are therefore S098 to S089, while the ten highest numbers would be S100 to S091.
        // Only choosing by date and then ordering by number gives the expected list.
        std::snprintf(bill, sizeof bill, "S%03d", 100 - i);
        sale(bill, date, "C001", "P001", 1 + i, 10.0 * (1 + i));
    }
    // This sale and the next have the latest date and the highest numbers. If the customer or the
    // product were not filtered, they would head the list.
    sale("S900", "2007/12/31", "C002", "P001", 1, 10);  // another customer
    sale("S901", "2007/12/31", "C001", "P002", 1, 10);  // another product
    openBill();
    ASSERT_TRUE(scan("P001"));  // the fill refreshes the panel: its page is in front

    EXPECT_EQ(column(panel().rows, "MASTERBILLID"),
              Texts({"S098", "S097", "S096", "S095", "S094", "S093", "S092", "S091", "S090", "S089"}));
    EXPECT_EQ(captions(), Texts({"日期", "▼單號", "單別", "品號條碼", "品名", "數量", "單位", "單價", "金額"}));
    EXPECT_EQ(panel().order, views::RecentSales::Order::NamedIndex);
}

TEST_F(History, LineWithoutProductGivesAnEmptyPanel) {
    sale("S001", "2007/01/01", "C001", "P001", 1, 10);
    openBill();
    ASSERT_TRUE(scan("P001"));
    // The panel must hold a row first, or the empty panel checked below would prove nothing.
    ASSERT_EQ(panel().rows.recordCount(), 1);
    ASSERT_TRUE(ed().run([&] { sub().append(); }));  // a new line, no code yet
    pressStar();
    EXPECT_EQ(panel().rows.recordCount(), 0);
    // The sort mark stays on the bill number even when there are no rows.
    EXPECT_EQ(captions()[1], "▼單號");
}

TEST_F(History, TitleClicksAlternateAscendingAndDescendingWhicheverColumn) {
    sale("S001", "2007/01/01", "C001", "P001", 3, 30);
    sale("S002", "2007/01/02", "C001", "P001", 1, 50);
    sale("S003", "2007/01/03", "C001", "P001", 2, 10);
    openBill();
    ASSERT_TRUE(scan("P001"));
    ASSERT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S003", "S002", "S001"}));

    // The direction is one switch shared by all columns. The fill leaves it descending, so the
    // first click sorts ascending, the next descending and the third ascending, whichever title is
    // clicked.
    ASSERT_TRUE(views::sortRecentSales(ed(), 8));  // 金額
    EXPECT_EQ(column(panel().rows, "AMT"), Texts({"10", "30", "50"}));
    EXPECT_EQ(captions()[8], "▲金額");
    EXPECT_EQ(captions()[1], "單號");

    // A different column, yet it sorts descending, because the click on the amount was ascending.
    // A direction kept per column would start ascending here.
    ASSERT_TRUE(views::sortRecentSales(ed(), 5));  // 數量
    EXPECT_EQ(column(panel().rows, "V_QTY"), Texts({"3", "2", "1"}));
    EXPECT_EQ(captions()[5], "▼數量");
    EXPECT_EQ(captions()[8], "金額");

    ASSERT_TRUE(views::sortRecentSales(ed(), 5));  // 數量 again: ascending
    EXPECT_EQ(column(panel().rows, "V_QTY"), Texts({"1", "2", "3"}));
    EXPECT_EQ(captions()[5], "▲數量");

    // A refresh starts over: by bill number, descending, whatever the sort before.
    pressStar();
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S003", "S002", "S001"}));
    EXPECT_EQ(captions()[5], "數量");
    // The refresh put the switch back to descending, so this click is ascending again.
    ASSERT_TRUE(views::sortRecentSales(ed(), 0));
    EXPECT_EQ(captions()[0], "▲日期");
    // The panel has nine columns, 0 to 8, so 9 is refused.
    EXPECT_FALSE(views::sortRecentSales(ed(), 9));
}

TEST_F(History, UpAndDownFollowTheLineEvenWhenThePageIsBehind) {
    sale("S001", "2007/01/01", "C001", "P001", 1, 10);
    sale("S002", "2007/01/02", "C001", "P002", 2, 20);
    sale("S003", "2007/01/03", "C001", "P002", 3, 30);
    openBill();
    ASSERT_TRUE(scan("P001"));
    ASSERT_TRUE(post());
    ASSERT_TRUE(scan("P002"));
    ASSERT_TRUE(post());
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S003", "S002"}));

    // Moving between lines refreshes the panel even with the page behind. Filling a line does so
    // only with the page in front, so the flag is cleared for the moves and for the first fill
    // below.
    panel().pageShown = false;
    ASSERT_TRUE(ed().key("Up"));
    EXPECT_EQ(sub().field("PROD_ID").text(), "P001");
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S001"}));
    ASSERT_TRUE(ed().key("Down"));
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S003", "S002"}));

    // A line fill refreshes only while the page is in front.
    ASSERT_TRUE(ed().run([&] { sub().append(); }));
    ASSERT_TRUE(scan("P001"));
    // The new line already holds P001, but the panel still lists P002's sales because its page is
    // behind.
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S003", "S002"}));
    panel().pageShown = true;
    ASSERT_TRUE(ed().run([&] { sub().field("TEMPPRODID").set("P003"); }));
    // P003 has no sales, so an empty list shows that the fill replaced the old rows.
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({}));
}

TEST_F(History, ChangingTheCustomerShowsTheNewCustomersSales) {
    sale("S001", "2007/01/01", "C001", "P001", 1, 10);
    sale("S002", "2007/01/02", "C002", "P001", 2, 20);
    openBill();
    ASSERT_TRUE(scan("P001"));
    ASSERT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S001"}));
    // Setting the customer field is enough for the panel to change; no key or button is needed.
    ASSERT_TRUE(ed().run([&] { ed().CDS_SaleMaster.field("CUST_ID").set("C002"); }));
    EXPECT_EQ(column(panel().rows, "MASTERBILLID"), Texts({"S002"}));
}

// ---- trade history window -------------------------------------------------------------------------

class TradeHistory : public History {
protected:
    void SetUp() override {
        History::SetUp();
        row("PROVIDER", {{"PROVIDER_ID", "V1"}, {"PROVIDER_NAME", "甲廠"}});
        row("PROVIDER", {{"PROVIDER_ID", "V2"}, {"PROVIDER_NAME", "乙廠"}});
        // Two suppliers on one day (the later supplier code first), a return, a pack barcode, and a
        // supplier whose row is gone.
        purchase("INSTORAGE_SUB", "I1", "2007/03/01", "V1", "P001", "P001");
        purchase("INSTORAGE_SUB", "I2", "2007/03/01", "V2", "P001", "P001");
        purchase("INSTORAGEBK_SUB", "R1", "2007/03/05", "V1", "P001", "P001");
        // V9 has no PROVIDER row. The purchase must still be listed, with an empty supplier name.
        purchase("INSTORAGE_SUB", "I3", "2007/02/01", "V9", "P001", "4710001-6");
        purchase("INSTORAGE_SUB", "I4", "2007/02/01", "V1", "P002", "P002");
        sale("S001", "2007/04/01", "C001", "P001", 1, 10);
        // The product is P001 but the typed code is the pack barcode, so this sale can be found
        // under either.
        sale("S002", "2007/04/02", "C001", "P001", 6, 60, "4710001-6");
        sale("B001", "2007/04/03", "C001", "P001", 1, 10, {}, "SALBK_SUB");
        sale("S003", "2007/04/01", "C002", "P001", 1, 10);  // another customer
        sale("S004", "2007/04/01", "C001", "P002", 1, 10);  // another product
    }
    void purchase(const char* table, const char* bill, const char* date, const char* provider, const char* prod,
                  const char* code) {
        row(table, {{"MASTERBILLID", bill}, {"KEYINTIME", bill}, {"BILL_DATE", date},
                    {"FLAG", std::string(table) == "INSTORAGE_SUB" ? "進貨" : "進退"}, {"PROVIDER_ID", provider},
                    {"PROD_ID", prod}, {"PROD_BARCODE", Value("471000" + std::string(prod).substr(3))},
                    {"TEMPPRODID", code}, {"V_QTY", 1.0}, {"B_PRICE", 5.0}, {"V_PRICE", 5.0}, {"AMT", 5.0}});
    }
    /// Opens "歷史售價", types `code` (when given), presses "查詢" and hands over the window.
    void search(const std::string& code, std::function<void(views::TradeHistoryWindow&)> check) {
        inWindow([&](Window& w) {
            // Casting to a reference throws if some other window opens, so the checks cannot run
            // against the wrong one.
            auto& h = dynamic_cast<views::TradeHistoryWindow&>(w);
            // With no code given, the box keeps what the window filled in from the current line.
            if (!code.empty()) w.type(views::TradeHistoryWindow::ProdCode, code);
            ASSERT_TRUE(w.click(views::msg::kHistorySearch));
            check(h);
        });
        ASSERT_TRUE(ed().press(ActionId::PriceHistory));
    }
};

TEST_F(TradeHistory, OpensOnTheBillsCustomerAndTheLinesCode) {
    openBill();
    ASSERT_TRUE(scan("P001"));
    // The checks sit in a callback. Without this flag the test would pass even if no window had
    // opened.
    bool opened = false;
    inWindow([&](Window& w) {
        opened = true;
        EXPECT_EQ(w.caption(), "歷史交易查詢");
        EXPECT_EQ(w.controls.at("Ed_HistCustId").text, "C001");
        EXPECT_EQ(w.controls.at("Ed_HistCustName").text, "客戶一");
        EXPECT_EQ(w.controls.at("Ed_HistProdCode").text, "P001");
        EXPECT_TRUE(w.controls.at("Ed_HistCustId").readOnly);
        EXPECT_FALSE(w.controls.at("Ed_HistProdCode").readOnly);
        EXPECT_EQ(w.rows()->recordCount(), 0);  // nothing looked up before "查詢"
        ASSERT_TRUE(w.click(views::msg::kHistoryLeave));
        EXPECT_FALSE(w.isOpen());
    });
    ASSERT_TRUE(ed().press(ActionId::PriceHistory));
    EXPECT_TRUE(opened);
}

TEST_F(TradeHistory, PurchasesOfEverySupplierInDateFlagAndSupplierOrderEndingOnTheLast) {
    openBill();
    ASSERT_TRUE(scan("P001"));
    search("", [&](views::TradeHistoryWindow& h) {
        RecordSet& p = *h.detailRows();
        // Dates rise, but within one day the higher supplier code comes first: on 2007/03/01 V2
        // stands before V1.
        EXPECT_EQ(column(p, "PROVIDER_ID"), Texts({"V9", "V2", "V1", "V1"}));
        EXPECT_EQ(column(p, "BILL_DATE"), Texts({"2007/02/01", "2007/03/01", "2007/03/01", "2007/03/05"}));
        EXPECT_EQ(column(p, "PROVIDER_NAME"), Texts({"", "乙廠", "甲廠", "甲廠"}));
        EXPECT_EQ(column(p, "FLAG"), Texts({"進貨", "進貨", "進貨", "進退"}));
        // The cursor rests on the last row, which in this order is the latest purchase.
        EXPECT_EQ(p.recNo(), p.recordCount());
        RecordSet& s = *h.rows();
        // Sales and returns come from different tables and are merged by date. S003 belongs to
        // another customer and S004 to another product, so neither appears.
        EXPECT_EQ(column(s, "MASTERBILLID"), Texts({"S001", "S002", "B001"}));
        EXPECT_EQ(column(s, "FLAG"), Texts({"銷貨", "銷貨", "銷退"}));
    });
}

struct CodeCase {
    const char* name;
    const char* code;
    Texts purchases;  // MASTERBILLID... of the purchases, in grid order (by supplier here)
    Texts sales;
};

class TradeHistoryCodes : public TradeHistory, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(TradeHistoryCodes, FindsTheProductByAnyOfItsThreeCodes) {
    const CodeCase& c = GetParam();
    openBill();
    // The line holds P002, so a search that used the line's code instead of the typed one would
    // find I4 and S004.
    ASSERT_TRUE(scan("P002"));  // the line's code is replaced by the one typed
    search(c.code, [&](views::TradeHistoryWindow& h) {
        // Purchases are recognized here by the code they were entered under, sales by their bill
        // number.
        EXPECT_EQ(column(*h.detailRows(), "TEMPPRODID"), c.purchases);
        EXPECT_EQ(column(*h.rows(), "MASTERBILLID"), c.sales);
    });
}

// The product id and the barcode both find all four purchases of P001, the pack line included. The
// pack code matches only lines entered under it: one purchase and one sale. An unknown code gives
// two empty lists, not an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, TradeHistoryCodes,
    ::testing::Values(CodeCase{"productId", "P001", {"4710001-6", "P001", "P001", "P001"}, {"S001", "S002", "B001"}},
                      CodeCase{"barcode", "4710001", {"4710001-6", "P001", "P001", "P001"}, {"S001", "S002", "B001"}},
                      CodeCase{"typedPackCode", "4710001-6", {"4710001-6"}, {"S002"}},
                      CodeCase{"unknownCode", "X999", {}, {}}),
    test::ByName());

// ---- history products -----------------------------------------------------------------------------

constexpr const char* kStorySale =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"chk\" fieldtype=\"string\" WIDTH=\"1\"/>"
    "<FIELD attrname=\"TEMPPRODID\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW chk=\"Y\" TEMPPRODID=\"P003\"/><ROW chk=\"N\" TEMPPRODID=\"P002\"/><ROW chk=\"Y\" TEMPPRODID=\"P001\"/>"
    "</ROWDATA></DATAPACKET>";

TEST_F(History, HistoryProductsAddTheChosenRowsAsLinesInFileOrder) {
    openBill();
    fx.launcher.writeDir = fx.dir;
    fx.launcher.libraryWrites["Tradlog.dll"]["STORYSALE.CDS"] = kStorySale;
    ASSERT_TRUE(ed().press(ActionId::ProductHistory));

    // The customer is handed to the library through this file, not as an argument; the only
    // argument is ShowSearch.
    EXPECT_EQ(IniFile(fx.file("FormTradlog.ini")).readString("PUB", "CUST_ID"), "C001");
    ASSERT_EQ(fx.launcher.launches.size(), 1u);
    EXPECT_EQ(fx.launcher.launches[0].name, "Tradlog.dll");
    EXPECT_EQ(fx.launcher.launches[0].args, Texts({"ShowSearch"}));
    ASSERT_EQ(sub().recordCount(), 2);
    // File order, not code order: P003 comes before P001, and the row marked N is left out.
    EXPECT_EQ(column(sub(), "PROD_ID"), Texts({"P003", "P001"}));
    EXPECT_EQ(sub().state(), DataSetState::Insert);  // the last line stays open
    EXPECT_EQ(sub().field("PROD_ID").text(), "P001");
}

TEST_F(History, HistoryProductsNeverReadAFileLeftFromAnEarlierCall) {
    openBill();
    { std::ofstream(fx.file("STORYSALE.CDS")) << kStorySale; }
    // The old file holds two chosen rows, so reading it would add two lines. It must be gone after
    // the call and must not have been read.
    ASSERT_TRUE(ed().press(ActionId::ProductHistory));  // the library writes nothing this time
    EXPECT_FALSE(std::filesystem::exists(fx.file("STORYSALE.CDS")));
    EXPECT_EQ(sub().recordCount(), 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(History, HistoryProductsWithoutTheLibraryAddNothing) {
    openBill();
    fx.launcher.missing.push_back("Tradlog.dll");
    fx.launcher.writeDir = fx.dir;
    // The file is prepared although the library is missing. If the failed load were taken for a
    // success, lines would appear.
    fx.launcher.libraryWrites["Tradlog.dll"]["STORYSALE.CDS"] = kStorySale;
    ASSERT_TRUE(ed().press(ActionId::ProductHistory));
    EXPECT_EQ(shown(), Texts({"Unable to Load DLL"}));
    EXPECT_EQ(sub().recordCount(), 0);
}

// ---- price write-back -----------------------------------------------------------------------------

class PriceWriteBack : public History {
protected:
    // Reads the database rather than the window, so it shows what was really written. The change
    // time is at index 5, and a column without a value reads as empty text.
    Texts stored(const std::string& prod = "P001") {
        auto q = fx.sql().query(
            "SELECT SALE_PRICE, PSALE_PRICE, VIP_PRICE, P_PRICE, CR_PRICE, CHG_TIME FROM PRODUCT WHERE PROD_ID = :P",
            {{"P", prod}});
        Texts out;
        for (int c = 0; c < 6; ++c) out.push_back(q->value(c).toText());
        return out;
    }
    // Follows the order of priceBoxes, the same order in which stored lists the five prices.
    Texts boxes(Window& w) {
        Texts out;
        for (const auto& b : views::priceBoxes) out.push_back(w.controls.at(b.control).text);
        return out;
    }
    void ctrlW(std::function<void(Window&)> body) {
        inWindow(std::move(body));
        ASSERT_TRUE(ed().key("Ctrl+W"));
    }
};

TEST_F(PriceWriteBack, ConfirmingUnchangedWritesThePricesAsLoadedAndTheTime) {
    openBill();
    ASSERT_TRUE(scan("P001"));
    ctrlW([&](Window& w) {
        EXPECT_EQ(w.caption(), "價格回存");
        // Loading runs the copies too, in box order, so each box still ends with its own price.
        EXPECT_EQ(boxes(w), Texts({"60", "50", "40", "30", "20"}));
        EXPECT_EQ(w.controls.at("Ed_PriceProdId").text, "P001");
        EXPECT_EQ(w.controls.at("Ed_PriceProdBarcode").text, "4710001");
        fx.prompter.queue("Yes");
        ASSERT_TRUE(w.click(views::msg::kPriceConfirm));
        EXPECT_FALSE(w.isOpen());
    });
    EXPECT_EQ(shown(), Texts({"確認更新單品價格.."}));
    // Confirming writes even when no price was changed, and the change time is set along with the
    // prices.
    EXPECT_EQ(stored(), Texts({"60", "50", "40", "30", "20", "10:11:12"}));
}

TEST_F(PriceWriteBack, MarketPriceCarriesIntoStoreAndMemberPricesAndLeavingTheLastBoxAsks) {
    openBill();
    ASSERT_TRUE(scan("P001"));
    ctrlW([&](Window& w) {
        // Typing in the first box overwrites the next two. The last two keep 30 and 20.
        w.type("Ed_SalePrice", "70");
        EXPECT_EQ(boxes(w), Texts({"70", "70", "70", "30", "20"}));
        // The copy runs only towards later boxes: the second box changes the third, and the first
        // keeps 70. The text is copied as typed, spaces included, and is turned into the number
        // 65.5 only when it is stored.
        w.type("Ed_PsalePrice", " 65.5 ");
        EXPECT_EQ(boxes(w), Texts({"70", " 65.5 ", " 65.5 ", "30", "20"}));
        w.type("Ed_PPrice", "");  // blank counts as 0
        fx.prompter.queue("Yes");
        // Leaving this box starts the confirmation by itself, so the answer has to be queued
        // beforehand and no click follows.
        w.type("Ed_CrPrice", "25");
        EXPECT_FALSE(w.isOpen());
    });
    EXPECT_EQ(stored(), Texts({"70", "65.5", "65.5", "0", "25", "10:11:12"}));
    EXPECT_EQ(stored("P002"), Texts({"6", "5", "", "", "", ""}));  // no other product touched
}

TEST_F(PriceWriteBack, AnsweringNoWritesNothingAndCloses) {
    openBill();
    ASSERT_TRUE(scan("P001"));
    ctrlW([&](Window& w) {
        w.type("Ed_SalePrice", "99");
        fx.prompter.queue("No");
        ASSERT_TRUE(w.click(views::msg::kPriceConfirm));
        EXPECT_FALSE(w.isOpen());
    });
    // The change time is still empty as well, so the row was not touched at all.
    EXPECT_EQ(stored(), Texts({"60", "50", "40", "30", "20", ""}));
}

TEST_F(PriceWriteBack, DiscardClosesWithoutAsking) {
    openBill();
    ASSERT_TRUE(scan("P001"));
    ctrlW([&](Window& w) {
        w.type("Ed_SalePrice", "99");
        ASSERT_TRUE(w.click(views::msg::kPriceDiscard));
        EXPECT_FALSE(w.isOpen());
    });
    // No question was shown, which is what sets discarding apart from answering No.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(stored()[0], "60");
}

TEST_F(PriceWriteBack, ALineWithoutAKnownProductShowsZeros) {
    openBill();
    ASSERT_TRUE(ed().run([&] { sub().append(); }));
    // The new line has no code, so there is no product to load from, and each box shows 0 instead
    // of staying blank.
    ctrlW([&](Window& w) { EXPECT_EQ(boxes(w), Texts({"0", "0", "0", "0", "0"})); });
}

struct BadPrice {
    const char* name;
    const char* box;
    const char* text;
};

class PriceRefused : public PriceWriteBack, public ::testing::WithParamInterface<BadPrice> {};

TEST_P(PriceRefused, IsRefusedBeforeAskingAndTheBoxGetsTheCursor) {
    const BadPrice& c = GetParam();
    openBill();
    ASSERT_TRUE(scan("P001"));
    ctrlW([&](Window& w) {
        // Queued although this first confirmation must not ask. The refusal leaves the answer
        // unused, and the corrected confirmation further down takes it.
        fx.prompter.queue("Yes");
        w.type(c.box, c.text);  // leaving the last box confirms by itself
        // For the last box, typing has already started the confirmation; a click as well would
        // show the error twice.
        if (std::string(c.box) != "Ed_CrPrice") {
            EXPECT_TRUE(w.click(views::msg::kPriceConfirm));
        }
        EXPECT_TRUE(w.isOpen());
        EXPECT_EQ(w.focusTarget, c.box);
        // Exactly one message, the error. The question is not among them, so the check comes
        // before asking.
        EXPECT_EQ(shown(), Texts({"價格資料錯誤,請重新輸入..!"}));
        EXPECT_EQ(stored(), Texts({"60", "50", "40", "30", "20", ""}));
        // Put right, the same confirmation writes.
        w.type(c.box, "12");
        // With Ed_CrPrice the corrected value has already confirmed and closed the window, so
        // there is nothing left to click.
        if (w.isOpen()) {
            EXPECT_TRUE(w.click(views::msg::kPriceConfirm));
        }
        EXPECT_FALSE(w.isOpen());
    });
    // The change time proves that the second confirmation reached the database, as it was still
    // empty after the refusal.
    EXPECT_EQ(stored()[5], "10:11:12");
}

// The rows cover a letter O after digits, a negative number, a sign without digits, two decimal
// points and a thousands comma. Each of the five boxes is used once. Blank text is not among them,
// because it counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, PriceRefused,
                         ::testing::Values(BadPrice{"letterForDigit", "Ed_SalePrice", "12O"},
                                           BadPrice{"negative", "Ed_VipPrice", "-1"},
                                           BadPrice{"signAlone", "Ed_PPrice", "-"},
                                           BadPrice{"twoPoints", "Ed_CrPrice", "1.2.3"},
                                           BadPrice{"thousandsComma", "Ed_PsalePrice", "1,200"}),
                         test::ByName());

}  // namespace
