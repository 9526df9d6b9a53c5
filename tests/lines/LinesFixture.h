#pragma once
// An editor on a fresh embedded database with one customer, one warehouse and a new bill in insert
// state, ready for lines. Rows are arranged with row(), settings changed on the editor directly.
#include <gtest/gtest.h>

#include <string>

#include "support/EditorFixture.h"
#include "support/Rows.h"
#include "lines/LineState.h"
#include "lines/Lines.h"

namespace morvel::test {

class LinesTest : public ::testing::Test {
protected:
    EditorFixture fx;

    void SetUp() override {
        row("STOCK_ITEM", {{"STOCK_ID", "02"}, {"STOCK_NAME", "分倉"}});
        row("CUSTOMER", {{"CUST_ID", "C001"}, {"CUST_NAME", "客戶一"}, {"CUST_CLASSID", "K1"},
                         {"PRICE_FLAG", "0"}, {"TAX_KIND", "0"}, {"U_DIS", 100.0}, {"PRO_USE", 1}, {"CQ_USE", 1}});
        row("PROJ_ITEM", {{"PROJ_ID", "J1"}, {"PROJ_NAME", "專案一"}});
        row("PROJ_ITEM", {{"PROJ_ID", "J2"}, {"PROJ_NAME", "專案二"}});
    }

    /// Inserts one row into a table of the fixture's database.
    void row(const std::string& table, Cols cols) { test::row(fx.sql(), table, cols); }

    /// A plain product: base unit 個, inner pack 盒 of 12, outer pack 箱 of 10 inner packs.
    void product(const std::string& id, Cols extra = {}) {
        db::Params cols = {
            {"PROD_ID", id}, {"PROD_NAME", "品" + id}, {"UNITNAME", "個"}, {"IN_PACK", "個"},
            {"PACK1", "盒"}, {"PACK1_QTY", 12.0}, {"PACK2", "箱"}, {"PACK2_QTY", 10.0},
            {"PSALE_PRICE", 5.0}, {"SALE_PRICE", 6.0}, {"U_DIS", 100.0}, {"STOCK_QTY", "N"},
            {"STD_COST", 1.0}, {"AVG_COST", 1.0}};
        for (const auto& [name, value] : extra) {
            bool replaced = false;
            for (auto& c : cols)
                if (c.first == name) c.second = value, replaced = true;
            if (!replaced) cols.emplace_back(name, value);
        }
        test::row(fx.sql(), "PRODUCT", cols);
    }

    /// Opens the editor and starts a new bill for customer C001 with pricing rule 0, tax added,
    /// no bill discount, quotations and promotions off.
    Editor& openBill() {
        fx.open();
        Editor& e = fx.ed();
        auto& s = e.settings;
        s.PROD_CODE = 0;
        s.TOTAL_KINDS = 0;
        s.TOTAL_DOT = 0;
        s.TAX_SAL = 0.05;
        s.SAL_CACUFREE = 0;
        s.LOWER_QTY = s.LOWER_SQTY = s.LOWER_COST = s.SAL_ECOST_WARM = s.COST_KIND = 0;
        s.SBKS_PERS_WORM = 0;
        e.prefs.PID_CLASS = 0;
        e.shared.quotationSwitch = 1;
        e.shared.promotionSwitch = 1;
        fx.prompter.answers.clear();
        RecordSet& m = e.CDS_SaleMaster;
        if (!m.isEditing()) m.append();
        m.field("CUST_ID").set("C001");
        setHead("MASTERBILLID", "WAIT");
        setHead("BILL_DATE", "2008/02/27");
        setHead("STOCK_ID", "01");
        setHead("PRICE_FLAG", "0");
        setHead("TAX_KIND", "0");
        setHead("U_DIS", 100.0);
        setHead("PROJ_ID", "");
        e.shared.quotationSwitch = 1;
        e.shared.promotionSwitch = 1;
        fx.prompter.take();
        return e;
    }

    Editor& ed() { return fx.ed(); }
    RecordSet& sub() { return fx.ed().CDS_SaleSub; }
    lines::LineState& state() { return fx.ed().part<lines::LineState>(); }
    void setHead(const char* f, const Value& v) { fx.ed().CDS_SaleMaster.field(f).set(v); }
    double head(const char* f) { return fx.ed().CDS_SaleMaster.field(f).value().toNumberOr(0); }
    double num(const char* f) { return sub().field(f).value().toNumberOr(0); }
    std::string text(const char* f) { return sub().field(f).text(); }

    /// Appends a line and types a code into it, as the grid does; false when refused.
    bool scan(const std::string& code) {
        return ed().run([&] {
            if (!sub().isEditing()) sub().append();
            sub().field("TEMPPRODID").set(code);
        });
    }
    bool set(const char* f, const Value& v) {
        return ed().run([&] {
            if (!sub().isEditing()) sub().edit();
            sub().field(f).set(v);
        });
    }
    bool post() {
        return ed().run([&] { sub().post(); });
    }
    /// The line's prices as a rule made them: the base price, the discount, the net price they give,
    /// and no message shown.
    void expectPriced(double bPrice, double uDis) {
        EXPECT_DOUBLE_EQ(num("B_PRICE"), bPrice);
        EXPECT_DOUBLE_EQ(num("U_DIS"), uDis);
        EXPECT_DOUBLE_EQ(num("V_PRICE"), bPrice * uDis / 100);
        EXPECT_TRUE(shown().empty());
    }
    /// The texts shown since the last call.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (auto& r : fx.prompter.take()) out.push_back(r.text);
        return out;
    }
};

}  // namespace morvel::test
