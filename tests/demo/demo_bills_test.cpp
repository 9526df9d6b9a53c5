// The demo bills are what the editor makes of their header and lines: entered again through the
// editor's own rules and saved with F8, a generated bill comes out with the same stored amounts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bill/Bill.h"
#include "entry/ControlNames.h"
#include "entry/Editor.h"
#include "lines/Lines.h"
#include "support/EditorFixture.h"
#include "support/RowNames.h"

namespace morvel {
namespace {

using Row = std::map<std::string, std::string>;

// Every stored price, quantity, amount, tax and total of a bill, and the texts made from them.
const char* const kHeaderFields[] = {"CUST_ID",     "TAX_KIND",        "PRICE_FLAG", "U_DIS",     "TOTAL_AMT",
                                     "TOTAL_TAX",   "TOTAL_MONEY",     "NOW_REC",    "SURPLUS",   "RECED_AMT",
                                     "TFREE_AMT",   "TB_AMT",          "THEA_AMT",   "FR_AMT",    "TOTAL_DISCOUNT",
                                     "TOTAL_DISCOUNT2", "CMONEY",      "ACC_DATE"};
// Used twice, to build the SELECT and to drive the comparison, so a name added here is both read
// and compared.
const char* const kLineFields[] = {
    "PROD_ID",   "TEMPPRODID", "V_UNIT",    "V_QTY",    "QTY",      "V_GIVE_QTY", "GIVE_QTY",   "B_PRICE",
    "U_DIS",     "V_PRICE",    "U_PRICE",   "AMT",      "B_AMT",    "SALE_PRICE", "PSALE_PRICE", "STD_COST",
    "AVG_COST",  "FREE_TAX",   "FREE_AMT",  "HEA_TAX",  "HEA_AMT",  "TAX_PLUS",   "DIS1_MILUS", "DIS2_MILUS",
    "TAMT",      "DISCOUNT",   "REMARK",    "PACK_REMARK", "PACK_QTY", "PACK1_QTY", "PACK2_QTY"};

// Puts the comma before each name but the first, so A and B give "A, B". The count is passed along
// because an array handed over as a pointer no longer knows its size.
std::string columns(const char* const* names, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += (i ? ", " : "") + std::string(names[i]);
    return s;
}

// Returns the rows in the order of the query, keyed by the column names it reports, with values as
// text so that amounts are compared as they print. A bill without rows gives an empty vector.
std::vector<Row> read(db::Connection& c, const std::string& sql, const std::string& bill) {
    std::vector<Row> rows;
    for (auto q = c.query(sql, {{"ID", bill}}); !q->eof(); q->next()) {
        Row r;
        const auto& cols = q->columns();
        for (size_t i = 0; i < cols.size(); ++i) r[cols[i].name] = q->value(static_cast<int>(i)).toText();
        rows.push_back(std::move(r));
    }
    return rows;
}

// BILL_DATE, STOCK_ID and PD_DEPID are read only as input for the new bill; they are not in
// kHeaderFields and so are not compared.
std::vector<Row> header(db::Connection& c, const std::string& bill) {
    return read(c,
                "SELECT " + columns(kHeaderFields, std::size(kHeaderFields)) +
                    ", BILL_DATE, STOCK_ID, PD_DEPID FROM SAL_MASTER WHERE MASTERBILLID = :ID",
                bill);
}

// Sorting by entry time lets line i of the demo bill be paired with line i of the new one.
// UNITNAME and PACK1_NAME serve only to find the unit to choose.
std::vector<Row> lines(db::Connection& c, const std::string& bill) {
    return read(c,
                "SELECT " + columns(kLineFields, std::size(kLineFields)) +
                    ", UNITNAME, PACK1_NAME FROM SAL_SUB WHERE MASTERBILLID = :ID ORDER BY KEYINTIME",
                bill);
}

struct Case {
    const char* name;
    const char* customer;  // the demo bill of this customer is entered again
};

class DemoBill : public ::testing::TestWithParam<Case> {};

// Copies only what an operator would enter: date, customer, STOCK_ID, PD_DEPID, products, units,
// quantities and NOW_REC. Prices, discounts, taxes and totals are left to the editor, so a
// difference in them means its rules and the demo data disagree.
TEST_P(DemoBill, EnteredAgainThroughTheEditorStoresTheSameAmounts) {
    const Case& c = GetParam();
    InitOptions o;
    o.demo = true;
    test::EditorFixture fx(o);
    fx.open();
    Editor& e = fx.ed();
    db::Connection& sql = fx.sql();
    auto q = sql.query("SELECT FIRST 1 MASTERBILLID FROM SAL_MASTER WHERE CUST_ID = :C", {{"C", c.customer}});
    ASSERT_FALSE(q->eof()) << "no demo bill of " << c.customer;
    const std::string demoBill = q->text(0);
    // The number is already copied, so the query can be released before other statements run on
    // the same connection.
    q.reset();
    const std::vector<Row> demoHeader = header(sql, demoBill);
    const std::vector<Row> demoLines = lines(sql, demoBill);
    ASSERT_EQ(demoHeader.size(), 1u);
    ASSERT_FALSE(demoLines.empty());
    const Row& h = demoHeader[0];

    // Set before newBill, so that whatever the editor takes from the clock falls on the demo
    // bill's own day.
    fx.clock.set(h.at("BILL_DATE") + " 16:00:00.000");
    ASSERT_TRUE(e.run([&] { bill::newBill(e); }));
    auto& m = e.CDS_SaleMaster;
    auto& s = e.CDS_SaleSub;
    ASSERT_TRUE(e.run([&] {
        e.controls.at(ctl::BillDate).text = h.at("BILL_DATE");
        m.field("CUST_ID").setText(h.at("CUST_ID"));
        m.field("STOCK_ID").setText(h.at("STOCK_ID"));
        m.field("PD_DEPID").setText(h.at("PD_DEPID"));
    }));
    for (const Row& l : demoLines) {
        // Gives every line its own entry time, 16:00:00.010 for the first and .020 for the second.
        // Equal times would break the line key and the pairing by KEYINTIME.
        fx.clock.advanceMs(10);
        ASSERT_TRUE(e.run([&] {
            s.append();
            s.field("TEMPPRODID").setText(l.at("TEMPPRODID"));
            const std::string& unit = l.at("V_UNIT");
            // Chooses a unit only if the product did not already bring the right one: 0 for
            // UNITNAME, 1 for PACK1_NAME, 2 for anything else. This comes before the quantities,
            // so they are entered with the unit settled.
            if (s.field("V_UNIT").text() != unit)
                lines::chooseUnit(e, unit == l.at("UNITNAME") ? 0 : (unit == l.at("PACK1_NAME") ? 1 : 2));
            s.field("V_QTY").setText(l.at("V_QTY"));
            s.field("V_GIVE_QTY").setText(l.at("V_GIVE_QTY"));
            s.post();
        })) << l.at("TEMPPRODID");
    }
    // Entered after the last line is posted, when the lines that make up the total are complete.
    ASSERT_TRUE(e.run([&] { m.field("NOW_REC").setText(h.at("NOW_REC")); }));
    ASSERT_TRUE(e.run([&] { bill::saveBill(e); }));
    EXPECT_TRUE(fx.prompter.take().empty());
    const std::string again = m.field("MASTERBILLID").text();
    // With the same number the demo bill would be compared with itself and every check below would
    // pass.
    ASSERT_NE(again, demoBill);

    // Reads the new bill back from the tables instead of the data sets, so both sides are stored
    // values.
    const std::vector<Row> savedHeader = header(sql, again);
    const std::vector<Row> savedLines = lines(sql, again);
    ASSERT_EQ(savedHeader.size(), 1u);
    for (const char* f : kHeaderFields) EXPECT_EQ(savedHeader[0].at(f), h.at(f)) << f;
    // Must stop the test on a mismatch, because the loop below uses one index for both vectors.
    ASSERT_EQ(savedLines.size(), demoLines.size());
    for (size_t i = 0; i < demoLines.size(); ++i)
        for (const char* f : kLineFields)
            EXPECT_EQ(savedLines[i].at(f), demoLines[i].at(f)) << "line " << i + 1 << " " << f;
}

// Customers whose bills meet the pricing rules and tax kinds that compute differently.
INSTANTIATE_TEST_SUITE_P(
    DemoBills, DemoBill,
    ::testing::Values(Case{"ClassMarginOnTheStandardCostTaxFree", "C023"},  // pricing rule 4, tax-free kind
                      Case{"BillDiscountOnEveryLineTaxOnTop", "C906"},
                      Case{"PricesIncludeTheTax", "C006"},
                      Case{"ZeroRatedAtBulkPrice2", "C008"},
                      Case{"ClassDiscount", "C012"},  // pricing rule 2
                      Case{"LastCostPaidAtOnce", "C013"}),  // pricing rule 3
    test::ByName());

}  // namespace
}  // namespace morvel
