#pragma once
// An editor on a fresh embedded database with the few rows a bill needs: two products, a customer,
// a salesperson. Bills are made through the toolbar's actions as an operator would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/EditorFixture.h"
#include "bill/Bill.h"
#include "entry/ControlNames.h"

namespace morvel::test {

struct LineSpec {
    std::string prod = "P001";
    double qty = 1;
    double price = 100;
};

/// Adds a line with a product to the bill being edited, as entered and posted in the grid.
inline void addLine(Editor& ed, const LineSpec& l) {
    // Lines are keyed by their entry time: a clock standing still would give them one key.
    if (auto* fixed = dynamic_cast<FixedClock*>(&ed.clock)) fixed->advanceMs(1);
    auto& s = ed.CDS_SaleSub;
    s.append();
    s.field("TEMPPRODID").setText(l.prod);
    s.field("V_QTY").setNumber(l.qty);
    s.field("V_PRICE").setNumber(l.price);
    s.post();
}

/// The header fields every save needs; tests refusing one of them blank it afterwards.
inline void fillHeader(Editor& ed) {
    auto& m = ed.CDS_SaleMaster;
    m.field("SALES_ID").setText("A001");
    m.field("SALES_NAME").setText("王小明");
    m.field("TAX_KIND").setText("0");
}

/// The two warehouses and two products the bill tests use.
inline void addProducts(db::Connection& c) {
    c.execute("UPDATE OR INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('01', '總倉') MATCHING (STOCK_ID)");
    c.execute("UPDATE OR INSERT INTO STOCK_ITEM (STOCK_ID, STOCK_NAME) VALUES ('02', '分倉') MATCHING (STOCK_ID)");
    c.execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, SALE_PRICE, PACK1_QTY, PACK1, FLAG, STOCK_QTY, IN_PACK, SAL_PACK) "
              "VALUES ('P001', '蘋果', '個', 100, 12, '箱', '商品', 'N', '個', '個')");
    c.execute("INSERT INTO PRODUCT (PROD_ID, PROD_NAME, UNITNAME, SALE_PRICE, PACK1_QTY, PACK1, FLAG, STOCK_QTY, IN_PACK, SAL_PACK) "
              "VALUES ('P002', '香蕉', '串', 50, 1, '', '商品', 'N', '串', '串')");
}

/// The customer the bill tests put on their bills: taxed, priced by rule 0, nothing of its own beyond.
inline void addCustomer(db::Connection& c) {
    c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG) VALUES ('C001', '大同商行', '0', '0')");
}

class BillTest : public ::testing::Test {
public:
    EditorFixture fx;

    void SetUp() override {
        addProducts(fx.sql());
        addCustomer(fx.sql());
        arrange();
        fx.open();
        ed().settings.SAL_WORD = "S";
        ed().settings.SAL_ID = 0;
    }
    /// Rows a test needs before the editor opens.
    virtual void arrange() {}

    Editor& ed() { return fx.ed(); }
    RecordSet& master() { return ed().CDS_SaleMaster; }
    RecordSet& lines() { return ed().CDS_SaleSub; }
    std::string text(const char* f) { return master().field(f).text(); }

    /// One query value on the fixture's own connection ("" for no row).
    std::string one(const std::string& sql, const db::Params& p = {}) {
        auto q = fx.sql().query(sql, p);
        return q->eof() ? std::string() : q->value(0).toText();
    }
    int64_t count(const std::string& sql, const db::Params& p = {}) {
        auto q = fx.sql().query(sql, p);
        return q->eof() ? 0 : q->value(0).toInteger();
    }

    void addLine(const LineSpec& l) { test::addLine(ed(), l); }
    void fillHeader() { test::fillHeader(ed()); }

    /// A new bill with these lines, saved; returns its number.
    std::string saveNewBill(const std::vector<LineSpec>& specs = {LineSpec{}}) {
        EXPECT_TRUE(ed().run([this] { bill::newBill(ed()); }));
        fillHeader();
        for (const auto& l : specs) addLine(l);
        EXPECT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
        return text("MASTERBILLID");
    }

    std::string shownTexts() {
        std::string out;
        for (const auto& p : fx.prompter.shown) out += std::string(promptKindName(p.kind)) + ": " + p.text + "\n";
        return out;
    }
    bool saw(const std::string& text) { return fx.prompter.sawText(text); }
};

}  // namespace morvel::test
