/*
 * Checks the ways to reach a stored bill from the editor: by a typed number and through the lookup
 * searches. The fixture stores three bills of two departments. A test queues the typed number in
 * the prompter, or sets onWindow to act in the dialog, before it starts the search, and afterwards
 * looks at the messages, the current bill and the loaded list. The searches work only while
 * browsing; during entry they must be refused and leave the pending bill alone.
 */
#include "../bill/BillFixture.h"
#include "views/billsearch.h"
#include "views/messages.h"
#include "entry/Window.h"

using namespace morvel;
using namespace morvel::test;

namespace {

/// Three bills: two of department D01, one of D02. The user works in D01.
class NumberSearch : public BillTest {
public:
    void arrange() override {
        auto& c = fx.sql();
        for (auto [id, dep] : {std::pair{"S200801010001", "D01"}, std::pair{"S200801010002", "D02"},
                               std::pair{"S200801010003", "D01"}})
            c.execute("INSERT INTO SAL_MASTER (MASTERBILLID, BILL_DATE, CUST_ID, PD_DEPID) VALUES "
                      "(:I, '2008/01/01', 'C001', :D)",
                      {{"I", id}, {"D", dep}});
    }
    void SetUp() override {
        BillTest::SetUp();
        // The search by department number uses this: with D01, typing S200801010002 finds nothing
        // although that bill exists.
        ed().settings.PD_DEPID = "D01";
    }
    // Fetches everything first so that the count covers all rows. It reads by row index and leaves
    // the current bill where it is, which tests that compare the current bill after calling it
    // rely on.
    std::vector<std::string> loaded() {
        master().fetchAll();
        std::vector<std::string> out;
        const int i = master().field("MASTERBILLID").index();
        for (int r = 0; r < master().recordCount(); ++r) out.push_back(master().valueAt(r, i).toText());
        return out;
    }
};

// The cases share one editor, so each starts from the list the one before it left. The second
// leaves S200801010003 alone; the third then fails and must bring back all three, which shows that
// a miss reloads the list.
TEST_F(NumberSearch, FindsTheBillAloneOrLoadsEveryBill) {
    const std::vector<std::string> all{"S200801010001", "S200801010002", "S200801010003"};
    struct Case {
        const char* name;
        bool ownDepartment;
        // Without a value nothing is queued, and the input box then counts as cancelled.
        std::optional<std::string> typed;
        std::vector<std::string> after;
        bool notFound;
    };
    const Case cases[] = {
        {"a bill of another department by plain number", false, "S200801010002", {"S200801010002"}, false},
        {"a bill of the own department", true, "S200801010003", {"S200801010003"}, false},
        {"another department's bill by department number", true, "S200801010002", all, true},
        {"no such number", false, "S999", all, true},
        {"the input box cancelled", false, std::nullopt, all, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of earlier cases would otherwise satisfy saw() for this one.
        fx.prompter.shown.clear();
        if (c.typed) fx.prompter.queue(*c.typed);
        ed().run([&] { views::numberSearch(ed(), c.ownDepartment); });
        EXPECT_EQ(loaded(), c.after);
        EXPECT_EQ(saw(views::msg::kNoSuchBill), c.notFound);
    }
}

// Unlike an ordinary miss, a number that is too long must not touch the list or the current bill.
// The first text begins with the existing number S200801010003, so a search that cut the text
// short could wrongly find a bill.
TEST_F(NumberSearch, NumberLongerThanItsColumnIsNotFoundAndTheListStays) {
    // Stands on the last bill, so a reload that went back to the first row would be noticed.
    ASSERT_TRUE(master().locate("MASTERBILLID", Value("S200801010003")));
    const std::vector<std::string> before = loaded();
    for (const std::string typed : {std::string("S20080101000312345678"), std::string(10000, '9'),
                                    std::string("單號單號單號單號單號單號單號單號單號單號單")}) {
        // Keeps the 10000 nines out of the failure output.
        SCOPED_TRACE(typed.substr(0, 30));
        fx.prompter.shown.clear();
        fx.prompter.queue(typed);
        EXPECT_FALSE(ed().run([this] { views::numberSearch(ed(), false); }));
        EXPECT_EQ(fx.prompter.shown.size(), 2u) << shownTexts();  // the input box, then the refusal alone
        if (fx.prompter.shown.size() > 1) EXPECT_EQ(fx.prompter.shown[1].text, views::msg::kNoSuchBill);
        EXPECT_TRUE(master().active());
        EXPECT_EQ(text("MASTERBILLID"), "S200801010003");
        EXPECT_EQ(loaded(), before);
    }
}

TEST_F(NumberSearch, RefusedWhileABillIsEnteredOrEdited) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({});
    // The number of a stored bill, so the refusal comes from the pending entry and not from a
    // miss.
    fx.prompter.queue("S200801010002");
    EXPECT_FALSE(ed().run([this] { views::numberSearch(ed(), false); }));
    EXPECT_TRUE(saw(views::msg::kNotBrowsing));
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(lines().recordCount(), 1);
    // The header entered so far is still there, as is its one line.
    EXPECT_EQ(text("SALES_ID"), "A001");
}

}  // namespace

namespace {

class LookupSearches : public NumberSearch {};

TEST_F(LookupSearches, AcceptedBillIsShownAndTheFilterKeepsOnlyTheFound) {
    // The header search: the dialog lists the loaded bills of the department; the accepted one is shown.
    fx.prompter.onWindow = [&](Window& w) {
        EXPECT_TRUE(w.locate({{"MASTERBILLID", Value("S200801010003")}}));
        w.accept();
        return true;
    };
    ASSERT_TRUE(ed().run([this] { ed().press(ActionId::HeaderSearch); }));
    EXPECT_EQ(text("MASTERBILLID"), "S200801010003");
    // The filter search accepted without searching keeps the loaded bills.
    fx.prompter.onWindow = [&](Window& w) {
        // A different bill from the one the header search left current, so the move to it is
        // visible.
        EXPECT_TRUE(w.locate({{"MASTERBILLID", Value("S200801010001")}}));
        w.accept();
        return true;
    };
    const auto before = loaded();
    ASSERT_TRUE(ed().run([this] { ed().press(ActionId::FilterSearch); }));
    EXPECT_EQ(text("MASTERBILLID"), "S200801010001");
    EXPECT_EQ(loaded(), before);
}

TEST_F(LookupSearches, EveryLookupSearchIsRefusedWhileABillIsEntered) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    // Counts the dialogs that open. It must stay 0, since the refusal has to come before any
    // window.
    int opened = 0;
    fx.prompter.onWindow = [&](Window&) {
        ++opened;
        return false;
    };
    for (const char* caption : {"主檔查詢", "子檔查詢", "篩選查詢"}) {
        SCOPED_TRACE(caption);
        fx.prompter.shown.clear();
        ed().press(captionedAction(caption));
        EXPECT_TRUE(saw(views::msg::kNotBrowsing));
        EXPECT_EQ(master().state(), DataSetState::Insert);
    }
    fx.prompter.shown.clear();
    // The toolbar reaches its search through a hook and not through a menu caption, so its refusal
    // is checked separately.
    ed().run([this] { ed().toolbarHooks.search(); });
    EXPECT_TRUE(saw(views::msg::kNotBrowsing));
    EXPECT_EQ(opened, 0);
}

}  // namespace
