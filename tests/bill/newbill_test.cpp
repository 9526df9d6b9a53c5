/*
 * Checks how a new bill starts, which lines may change, and what cancelling gives back. The tests
 * drive the editor through its run wrapper, whose result tells whether an action went through,
 * then read the header and line data sets and the prompts shown. Settings, controls and rows in
 * the database are put in place before the action they should affect. The second fixture stores a
 * long list of bills, so that cancelling is also checked where only part of the list has been
 * read.
 */
#include "BillFixture.h"
#include "bill/messages.h"

using namespace morvel;
using namespace morvel::test;

using NewBill = BillTest;

TEST_F(NewBill, DefaultsComeFromTheSettings) {
    ed().settings.stockid = "02";
    ed().settings.storeid = "S09";
    ed().settings.DEP_NO = "D1";
    ed().settings.ACC_SALIN = "4101";
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); })) << shownTexts();
    EXPECT_EQ(master().state(), DataSetState::Insert);
    // The user is read from the settings rather than written out, so the row holds for whichever
    // user the fixture logs in. The date is the fixture's today.
    const std::pair<const char*, const char*> expected[] = {
        {"MASTERBILLID", "WAIT"}, {"BILL_DATE", "2008/02/27"}, {"TRNIN_FLAG", "0"}, {"FLAG", "銷貨"},
        {"STOCK_ID", "02"},       {"STORE_ID", "S09"},         {"FR_FLAG", "自送"}, {"DEP_NO", "D1"},
        {"BILLAC_TYPE", "一般"},  {"AGREE", "N"},              {"SEND_YN", "N"},    {"ACC_SALIN", "4101"},
        {"CHG_USER", ed().settings.userid.c_str()}, {"TOTAL_MONEY", "0"}, {"TB_AMT", "0"},
    };
    for (const auto& [field, value] : expected) EXPECT_EQ(text(field), value) << field;
    // The date box is a control apart from the BILL_DATE field, so both have to show the default.
    EXPECT_EQ(ed().controls.at(ctl::BillDate).text, "2008/02/27");
}

TEST_F(NewBill, NewAfterSaveTakesTheDateOfTheBillJustSaved) {
    // The check box and the stored preference are set together, so they agree that saving goes
    // straight on to another new bill.
    ed().controls.at(ctl::PostInsert).checked = true;
    ed().prefs.post_insert = true;
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({});
    // The date is typed into the box only. The new bill can show 2008/02/20 only if the save took
    // the box's text and handed it on, since the default would be 2008/02/27.
    ed().controls.at(ctl::BillDate).text = "2008/02/20";
    ASSERT_TRUE(ed().run([this] { bill::saveBill(ed()); })) << shownTexts();
    // Insert state after a save means the next bill has already begun, and WAIT below shows that
    // it has no number yet.
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(text("BILL_DATE"), "2008/02/20");
    EXPECT_EQ(text("MASTERBILLID"), "WAIT");
}

TEST_F(NewBill, OpenOrdersAreOfferedAsSources) {
    auto& list = ed().controls.at(ctl::SourceId);
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_TRUE(list.items.empty());
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));

    // Each row holds the order's id, its DISABLE_FLAG and its department. O3 goes in before O1, so
    // the expected list also proves the sorting.
    const char* orders[][3] = {{"O3", "False", ""}, {"O1", "False", ""}, {"O2", "True", ""}, {"O4", "False", "D9"}};
    for (auto& o : orders)
        fx.sql().execute("INSERT INTO ORDER_MASTER (MASTERBILLID, DISABLE_FLAG, PD_DEPID) VALUES (:A, :B, :C)",
                         {{"A", o[0]}, {"B", o[1]}, {"C", o[2]}});
    fx.sql().execute("INSERT INTO ORDER_MASTER (MASTERBILLID) VALUES ('O5')");  // no flag: not offered
    // Quantity 5 with 2 delivered leaves 3 open, so quantity is no reason to leave out any of
    // these four.
    for (const char* id : {"O1", "O2", "O4", "O5"})
        fx.sql().execute("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, QTY, OUT_QTY, GIVE_QTY) VALUES (:A, '1', 5, 2, 0)",
                         {{"A", id}});
    // O3 has nothing ordered, only 2 to give away, and still counts as open.
    fx.sql().execute("INSERT INTO ORDER_SUB (MASTERBILLID, KEYINTIME, QTY, OUT_QTY, GIVE_QTY) VALUES ('O3', '1', 0, 0, 2)");
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    // O2 is missing because it is disabled and O5 because its flag is null. O4 belongs to D9 and
    // is listed all the same until a department is set below.
    EXPECT_EQ(list.items, (std::vector<std::string>{"O1", "O3", "O4"}));
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));

    ed().settings.PD_DEPID = "D9";
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_EQ(list.items, (std::vector<std::string>{"O4"}));
}

TEST_F(NewBill, SalesClosedTodayInsertsNothing) {
    // A row for today in this table closes the day's sales, so the new bill must be refused before
    // the header leaves Browse.
    fx.sql().execute("INSERT INTO X_DAYPOS_MASTER (SAL_DATE) VALUES ('2008/02/27')");
    EXPECT_FALSE(ed().run([this] { bill::newBill(ed()); }));
    EXPECT_TRUE(saw(bill::msg::kSalesClosedCreate));
    EXPECT_EQ(master().state(), DataSetState::Browse);
}

TEST_F(NewBill, LinesChangeOnlyWhileTheHeaderIsEdited) {
    saveNewBill({{"P001", 1, 10}, {"P002", 2, 10}});
    // Drops the prompts of the save, so that the loop counts just the one message of each refused
    // act.
    fx.prompter.take();
    const std::pair<const char*, std::function<void()>> acts[] = {{"append", [this] { lines().append(); }},
                                                                  {"edit", [this] { lines().edit(); }},
                                                                  {"delete", [this] { lines().deleteRecord(); }}};
    for (const auto& [name, act] : acts) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ed().run(act));
        const auto shown = fx.prompter.take();
        EXPECT_EQ(shown.size(), 1u);
        // EXPECT_EQ does not end the test, so the guard keeps shown[0] from being read when no
        // prompt came.
        if (!shown.empty()) EXPECT_EQ(shown[0].text, bill::msg::kPressEditOrNew);
    }
    EXPECT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(lines().state(), DataSetState::Browse);
}

TEST_F(NewBill, CancelBringsBackTheLinesAsLoaded) {
    // The lines share one product and differ by quantity, so 1, 2, 3 at the end identifies both
    // the lines and their order.
    saveNewBill({{"P001", 1, 10}, {"P001", 2, 10}, {"P001", 3, 10}});
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); }));
    addLine({"P002", 7, 1});
    addLine({"P002", 8, 1});
    addLine({"P002", 9, 1});
    lines().first();
    // Cancel has to undo a deletion as well as the three added lines.
    lines().deleteRecord();
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); }));
    std::vector<double> qty;
    for (lines().first(); !lines().eof(); lines().next()) qty.push_back(lines().field("QTY").number());
    EXPECT_EQ(qty, (std::vector<double>{1, 2, 3}));
}


// 1,200 stored bills, read in packets of 500: a new bill begins after the bills read so far. Each
// bill has one line of its own, so the lines shown tell which bill is current.
class NewBillOnAPacketedList : public BillTest {
public:
    // The number is padded to four digits, so ids sort as text in the order of n: 37 gives
    // S200801010037 and 1200 gives S200801011200.
    static std::string billId(int n) {
        char id[32];
        std::snprintf(id, sizeof id, "S20080101%04d", n);
        return id;
    }
    void arrange() override {
        for (int n = 1; n <= 1200; ++n) {
            fx.sql().execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, PD_DEPID, AGREE, STOCK_ID) "
                             "VALUES (:ID, '2008/01/01', 'C001', '', 'N', '01')", {{"ID", billId(n)}});
            // The bill's number goes into both quantity columns of its line, which lets shownBill
            // tell whose line is on screen.
            fx.sql().execute("INSERT INTO SAL_SUB (MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, V_QTY, QTY) "
                             "VALUES (:ID, '080101-090000 001', 'P001', 'P001', :Q, :Q)",
                             {{"ID", billId(n)}, {"Q", static_cast<double>(n)}});
        }
    }
    /// The current bill and the quantity of the line shown with it (its own number).
    std::pair<std::string, double> shownBill() {
        // The stored quantities run from 1 to 1200, so -1 for a bill without lines can match none
        // of them.
        return {text("MASTERBILLID"), lines().isEmpty() ? -1 : lines().field("V_QTY").number()};
    }
};

TEST_F(NewBillOnAPacketedList, CancelGivesBackTheBillShownBefore) {
    // Bill 500 is the edge case: the new bill is inserted right behind it, at the end of what has
    // been read.
    struct Case { const char* name; int bill; } cases[] = {
        {"the first bill", 1}, {"inside the first packet", 37}, {"the last bill read so far", 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(master().locate("MASTERBILLID", billId(c.bill)));
        const auto before = shownBill();
        EXPECT_EQ(before, std::make_pair(billId(c.bill), static_cast<double>(c.bill)));
        EXPECT_TRUE(ed().run([this] { bill::newBill(ed()); })) << shownTexts();
        fillHeader();
        // Quantity 9 matches none of the three bills, so a line left behind by the cancel would
        // show in the quantity or in the record count.
        EXPECT_TRUE(ed().run([this] { addLine({"P002", 9, 50}); })) << shownTexts();
        EXPECT_TRUE(ed().run([this] { bill::cancelBill(ed()); })) << shownTexts();
        EXPECT_EQ(master().state(), DataSetState::Browse);
        EXPECT_EQ(shownBill(), before);
        EXPECT_EQ(lines().recordCount(), 1);
    }
    // An edited bill stays current when its edit is cancelled, with its lines as stored.
    ASSERT_TRUE(master().locate("MASTERBILLID", billId(42)));
    ASSERT_TRUE(ed().run([this] { bill::editBill(ed()); })) << shownTexts();
    ASSERT_TRUE(ed().run([this] { addLine({"P002", 9, 50}); })) << shownTexts();
    ASSERT_TRUE(ed().run([this] { bill::cancelBill(ed()); })) << shownTexts();
    // Bill 42 must show its own line of quantity 42, not the added one of 9.
    EXPECT_EQ(shownBill(), std::make_pair(billId(42), 42.0));
    EXPECT_EQ(lines().recordCount(), 1);
}
