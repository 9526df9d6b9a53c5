/*
 * These tests bring the lines of an order into a bill by setting the header's SOURCEID. The
 * field's handler looks up the order, fills the customer, note and warehouse, and adds the lines
 * still open, keeping their keys in KEYINTIME. A transfer either goes through or is refused, and a
 * refusal must put header and lines back as they were; a number that matches nothing is neither,
 * as it adds no line but still clears the note. The remaining tests cover the free-key search used
 * when two orders share line keys, and the pick lists that offer source numbers by kind and
 * customer.
 */
#include "../bill/BillFixture.h"
#include "entry/ControlNames.h"
#include "header/HeaderState.h"
#include "header/customer.h"
#include "header/sources.h"
#include "lines/messages.h"
#include "support/RowNames.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Orders, picking orders and lend bills of customer C001 and C002. O1 has two open lines and one
/// delivered between them; O2 fails on its second line (an unknown product); O3 repeats O1's keys.
class SourceTransfer : public BillTest {
public:
    void arrange() override {
        auto& c = fx.sql();
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, TAX_KIND, PRICE_FLAG) VALUES ('C002', '小吃店', '0', '0')");
        // An empty stock argument means the order names no warehouse, and the bill then keeps its
        // default.
        auto order = [&](const char* id, const char* cust, const char* flag, const char* remark, const char* stock) {
            c.execute("INSERT INTO ORDER_MASTER (MASTERBILLID, CUST_ID, DISABLE_FLAG, REMARK, STOCK_ID) VALUES "
                      "(:I, :C, :F, :R, :S)",
                      {{"I", id}, {"C", cust}, {"F", flag}, {"R", remark}, {"S", stock}});
        };
        // Quantity, gift quantity and product code are each written to two columns, so the order's
        // base and entry values agree.
        auto line = [&](const char* id, const char* key, const char* prod, double qty, double out, double give,
                        double price, double dis) {
            c.execute("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID, PROD_ID, QTY, OUT_QTY, GIVE_QTY, "
                      "V_UNIT, V_QTY, B_PRICE, U_DIS, V_GIVE_QTY) VALUES (:I, :K, :P, :P, :Q, :O, :G, '個', :Q, "
                      ":B, :D, :G)",
                      {{"I", id}, {"K", key}, {"P", prod}, {"Q", qty}, {"O", out}, {"G", give}, {"B", price},
                       {"D", dis}});
        };
        order("O1", "C001", "False", "請早上送", "02");
        // Key 003 is inserted before 001 on purpose: a transfer that followed insertion order
        // would fail the key order test.
        line("O1", "080101-090000 003", "P002", 4, 0, 0, 50, 100);
        line("O1", "080101-090000 001", "P001", 5, 2, 0, 200, 85);
        line("O1", "080101-090000 002", "P001", 3, 3, 0, 100, 100);  // delivered
        // Just one of O1's open lines names its own warehouse; the other has to take it from the
        // header.
        c.execute("UPDATE ORDER_SUB SET STOCK_ID = '02' WHERE MASTERBILLID = 'O1' AND KEYINTIME = '080101-090000 001'");
        order("O2", "C001", "False", "壞單", "");
        line("O2", "080101-100000 001", "P001", 2, 0, 0, 100, 100);
        line("O2", "080101-100000 002", "NOPE", 2, 0, 0, 100, 100);
        order("O3", "C001", "False", "再訂", "");
        line("O3", "080101-090000 001", "P002", 1, 0, 0, 50, 100);
        order("O4", "C002", "False", "別家", "");
        line("O4", "080102-090000 001", "P001", 1, 0, 0, 100, 100);
        order("O5", "C001", "True", "停用", "");
        line("O5", "080103-090000 001", "P001", 1, 0, 0, 100, 100);
        // STATE 'True' marks a customer no longer dealt with. O7 itself is a normal open order, so
        // its refusal comes from the customer.
        c.execute("INSERT INTO CUSTOMER (CUST_ID, CUST_NAME, STATE) VALUES ('C003', '歇業商店', 'True')");
        order("O7", "C003", "False", "停止往來", "02");
        line("O7", "080105-090000 001", "P001", 1, 0, 0, 100, 100);
        // With quantity 0 and gift quantity 3, O6 is open through its gift alone.
        order("O6", "C001", "False", "只送贈品", "");
        line("O6", "080104-090000 001", "P001", 0, 0, 3, 100, 100);
        // Lend bills: L1 is already on a bill, L2 is not; a bill without any SOURCEID must not hide L2.
        c.execute("INSERT INTO LEND_MASTER (MASTERBILLID, CUST_ID, SOURCEID) VALUES ('L1', 'C001', 'X1')");
        c.execute("INSERT INTO LEND_MASTER (MASTERBILLID, CUST_ID, SOURCEID) VALUES ('L2', 'C001', 'X2')");
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, SOURCEID, PD_DEPID) "
                  "VALUES ('S200801010001', '2008/01/01', 'C001', 'X1', '')");
        // This row's SOURCEID is NULL. In SQL a NOT IN over a set containing NULL is true for no
        // row, which is how such a bill could hide the whole lend list.
        c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, PD_DEPID) "
                  "VALUES ('S200801010002', '2008/01/01', 'C001', '')");
    }

    // The transfer runs inside the field's change handler, so setting the number is the whole
    // operation and false means it was refused.
    bool take(const std::string& number) {
        return ed().run([&] { master().field("SOURCEID").setText(number); });
    }
    // Values are read by row number, so callers get a whole column in dataset order without
    // stepping through the rows.
    std::vector<std::string> column(const char* field) {
        std::vector<std::string> out;
        const int i = lines().field(field).index();
        for (int r = 0; r < lines().recordCount(); ++r) out.push_back(lines().valueAt(r, i).toText());
        return out;
    }
    void newBill() { ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); })); }
};

TEST_F(SourceTransfer, OpenLinesArriveInKeyOrderWithTheOrdersKeysAndPrices) {
    newBill();
    ASSERT_TRUE(take("O1")) << shownTexts();
    EXPECT_EQ(text("CUST_ID"), "C001");  // taken from the order, with the customer's defaults
    EXPECT_EQ(text("CUST_NAME"), "大同商行");
    EXPECT_EQ(text("NOTE"), "請早上送");
    EXPECT_EQ(text("STOCK_ID"), "02");
    ASSERT_TRUE(ed().run([this] { lines().post(); }));
    EXPECT_EQ(column("KEYINTIME"), (std::vector<std::string>{"080101-090000 001", "080101-090000 003"}));
    EXPECT_EQ(column("TEMPPRODID"), (std::vector<std::string>{"P001", "P002"}));
    EXPECT_EQ(column("SOURCEID"), (std::vector<std::string>{"O1", "O1"}));
    EXPECT_EQ(column("STOCK_ID"), (std::vector<std::string>{"02", "02"}));  // the header's warehouse, now the order's
    lines().first();
    // The price is the order's 200 at 85 percent, so 170. The quantity is the ordered 5, even
    // though 2 of them are already delivered.
    EXPECT_DOUBLE_EQ(lines().field("V_PRICE").number(), 170);
    EXPECT_DOUBLE_EQ(lines().field("V_QTY").number(), 5);
}

TEST_F(SourceTransfer, WithoutAProductLookupOnlyTheCodesAndKeysArrive) {
    ed().settings.PROD_CODE = 2;  // codes are taken as typed
    newBill();
    ASSERT_TRUE(take("O1")) << shownTexts();
    ASSERT_TRUE(ed().run([this] { lines().post(); }));
    EXPECT_EQ(column("KEYINTIME"), (std::vector<std::string>{"080101-090000 001", "080101-090000 003"}));
    EXPECT_EQ(column("TEMPPRODID"), (std::vector<std::string>{"P001", "P002"}));
    EXPECT_EQ(column("V_UNIT"), (std::vector<std::string>{"", ""})) << "the order's unit stays behind";
    EXPECT_EQ(column("B_PRICE"), (std::vector<std::string>{"", ""})) << "and its price";
    EXPECT_EQ(column("STOCK_ID"), (std::vector<std::string>{"02", "02"}));
}

TEST_F(SourceTransfer, GiftOnlyLineIsTransferred) {
    newBill();
    ASSERT_TRUE(take("O6")) << shownTexts();
    EXPECT_EQ(column("KEYINTIME"), (std::vector<std::string>{"080104-090000 001"}));
    EXPECT_DOUBLE_EQ(lines().field("V_GIVE_QTY").number(), 3);
}

TEST_F(SourceTransfer, RefusedHalfWayLeavesTheBillAsItWas) {
    // O2's first line is good and its second has an unknown product, so the refusal comes after
    // something has already been brought over.
    ed().settings.PROD_CODE = 1;  // an unknown code is refused rather than looked up
    newBill();
    fillHeader();
    addLine({"P002", 1, 50});
    master().field("NOTE").setText("原本的備註");
    // The keys are noted before the attempt, so the comparison shows that the hand-typed line
    // survived and that O2's good line was taken out again.
    const auto keysBefore = column("KEYINTIME");
    ASSERT_FALSE(take("O2"));
    EXPECT_EQ(column("KEYINTIME"), keysBefore);
    EXPECT_EQ(text("NOTE"), "原本的備註");
    EXPECT_EQ(text("CUST_ID"), "");
    EXPECT_EQ(text("STOCK_ID"), ed().settings.stockid);
    // No half-filled line may stay open after the refusal.
    EXPECT_FALSE(lines().isEditing());
}

// An order line whose quantity or price takes its amount or the bill out of ±2,147,483,647 stops the
// transfer with the range message: none of the order's lines comes over.
struct RangeCase {
    const char* name;
    double qty, price;
};

class SourceBeyondTheRange : public SourceTransfer, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SourceBeyondTheRange, StopsTheTransfer) {
    const RangeCase& c = GetParam();
    const std::string id = "R1";
    fx.sql().execute("INSERT INTO ORDER_MASTER (MASTERBILLID, CUST_ID, DISABLE_FLAG, REMARK, STOCK_ID) VALUES "
                     "(:I, 'C001', 'False', '大單', '')", {{"I", id}});
    // An ordinary line comes first, so the transfer has something to undo when the next one goes
    // out of range.
    fx.sql().execute("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID, PROD_ID, QTY, OUT_QTY, GIVE_QTY, "
                     "V_UNIT, V_QTY, B_PRICE, U_DIS, V_GIVE_QTY) VALUES (:I, '090101-090000 001', 'P002', 'P002', 1, "
                     "0, 0, '串', 1, 50, 100, 0)", {{"I", id}});
    fx.sql().execute("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, TEMPPRODID, PROD_ID, QTY, OUT_QTY, GIVE_QTY, "
                     "V_UNIT, V_QTY, B_PRICE, U_DIS, V_GIVE_QTY) VALUES (:I, '090101-090000 002', 'P001', 'P001', :Q, "
                     "0, 0, '個', :Q, :P, 100, 0)", {{"I", id}, {"Q", c.qty}, {"P", c.price}});
    newBill();
    fillHeader();
    addLine({"P002", 1, 50});
    fx.prompter.take();
    const auto keysBefore = column("KEYINTIME");
    EXPECT_FALSE(take(id));
    EXPECT_TRUE(saw(lines::msg::kOutOfRange)) << shownTexts();
    EXPECT_EQ(column("KEYINTIME"), keysBefore);
    EXPECT_LE(master().field("TOTAL_MONEY").number(), 2147483647.0);
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
}

// The amounts are 1e12 × 100 = 1e14 and 3 × 1e9 = 3,000,000,000, both over the limit by
// themselves. The last line, 2,100,000,000, fits, and so does the bill with its two lines of 50;
// the tax takes the total over.
INSTANTIATE_TEST_SUITE_P(SourceTransfer, SourceBeyondTheRange,
                         ::testing::Values(RangeCase{"Quantity", 1e12, 100}, RangeCase{"Price", 3, 1e9},
                                           RangeCase{"TheBillsTotalWithTax", 1, 2.1e9}),
                         test::ByName());

TEST_F(SourceTransfer, RefusedCustomerLeavesTheHeaderAsItWas) {
    newBill();
    master().field("NOTE").setText("原本的備註");
    // O7 names warehouse "02", so a header changed before the customer check and not restored
    // would show up in STOCK_ID.
    ASSERT_FALSE(take("O7"));
    EXPECT_TRUE(saw("客戶已列入停止往來..!"));
    EXPECT_EQ(text("NOTE"), "原本的備註");
    EXPECT_EQ(text("CUST_ID"), "");
    EXPECT_EQ(text("STOCK_ID"), ed().settings.stockid);
    EXPECT_EQ(lines().recordCount(), 0);
}

struct NoMatchCase {
    const char* name;
    const char* number;
};

class SourceNotMatching : public SourceTransfer, public ::testing::WithParamInterface<NoMatchCase> {};

TEST_P(SourceNotMatching, AddsNoLine) {
    const NoMatchCase& c = GetParam();
    newBill();
    // The customer must be on the bill beforehand. With an empty one the order's customer is
    // adopted, as with O1, and O4 would match.
    ASSERT_TRUE(ed().run([this] { master().field("CUST_ID").setText("C001"); }));
    master().field("NOTE").setText("舊");
    // No match is not a refusal: the entry is accepted and the old note is replaced by an empty
    // one.
    EXPECT_TRUE(take(c.number));
    EXPECT_EQ(lines().recordCount(), 0);
    EXPECT_EQ(text("NOTE"), "");
    ASSERT_TRUE(ed().run([this] { master().cancel(); }));
}

INSTANTIATE_TEST_SUITE_P(SourceTransfer, SourceNotMatching,
                         ::testing::Values(NoMatchCase{"AnotherCustomersOrder", "O4"},
                                           NoMatchCase{"DisabledOrder", "O5"}, NoMatchCase{"NoSuchOrder", "ZZ"}),
                         test::ByName());

TEST_F(SourceTransfer, EqualLineKeysOfTwoOrdersGetTheNextFreeKey) {
    newBill();
    ASSERT_TRUE(take("O1"));
    ASSERT_TRUE(take("O3")) << shownTexts();
    ASSERT_TRUE(ed().run([this] { lines().post(); }));
    // O1 brings keys 001 and 003. O3's line also has key 001, so it moves to 002, the first gap,
    // and therefore sorts between O1's two lines.
    EXPECT_EQ(column("KEYINTIME"),
              (std::vector<std::string>{"080101-090000 001", "080101-090000 002", "080101-090000 003"}));
    EXPECT_EQ(column("SOURCEID"), (std::vector<std::string>{"O1", "O3", "O1"}));
}

TEST(FreeLineKey, CountsUpPastTakenKeys) {
    using header::freeLineKey;
    EXPECT_EQ(freeLineKey("080101-090000 001", {}), "080101-090000 001");
    EXPECT_EQ(freeLineKey("080101-090000 001", {"080101-090000 001", "080101-090000 002"}), "080101-090000 003");
    // A full counter carries into the time part, so 090000 999 becomes 090001 000. When nothing
    // but nines is left, as in "99", the key grows by a digit to "990", which still sorts after
    // it.
    EXPECT_EQ(freeLineKey("080101-090000 999", {"080101-090000 999"}), "080101-090001 000");
    EXPECT_EQ(freeLineKey("99", {"99"}), "990");
}

TEST_F(SourceTransfer, PickListsPerKindAndCustomer) {
    newBill();
    // New bill: every enabled order with an open line, a gift-only one included.
    EXPECT_EQ(ed().controls.at(ctl::SourceId).items, (std::vector<std::string>{"O1", "O2", "O3", "O4", "O6", "O7"}));
    ASSERT_TRUE(ed().run([this] { master().field("CUST_ID").setText("C001"); }));
    // The list is rebuilt when the customer box is left, so the exit is called after the field is
    // set. O4 and O7 drop out as other customers' orders.
    header::customerBoxExit(ed());
    EXPECT_EQ(ed().controls.at(ctl::SourceId).items, (std::vector<std::string>{"O1", "O2", "O3", "O6"}));
    // Changing the kind: gift-only orders do not count; the lend list is not emptied by a bill
    // without a source number.
    ASSERT_TRUE(ed().run([this] { master().field("TRNIN_FLAG").setText("0"); }));
    EXPECT_EQ(ed().controls.at(ctl::SourceId).items, (std::vector<std::string>{"O1", "O2", "O3"}));
    ASSERT_TRUE(ed().run([this] { master().field("TRNIN_FLAG").setText("3"); }));
    header::customerBoxExit(ed());
    // L1 is absent because its source number X1 is already on a saved bill.
    EXPECT_EQ(ed().controls.at(ctl::SourceId).items, (std::vector<std::string>{"L2"}));
}

}  // namespace
