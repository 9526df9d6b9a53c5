#include "../bill/BillFixture.h"
#include "views/billsearch.h"
#include "views/messages.h"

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
        ed().settings.PD_DEPID = "D01";
    }
    std::vector<std::string> loaded() {
        master().fetchAll();
        std::vector<std::string> out;
        const int i = master().field("MASTERBILLID").index();
        for (int r = 0; r < master().recordCount(); ++r) out.push_back(master().valueAt(r, i).toText());
        return out;
    }
};

TEST_F(NumberSearch, FindsTheBillAloneOrLoadsEveryBill) {
    const std::vector<std::string> all{"S200801010001", "S200801010002", "S200801010003"};
    struct Case {
        const char* name;
        bool ownDepartment;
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
        fx.prompter.shown.clear();
        if (c.typed) fx.prompter.queue(*c.typed);
        ed().run([&] { views::numberSearch(ed(), c.ownDepartment); });
        EXPECT_EQ(loaded(), c.after);
        EXPECT_EQ(saw(views::msg::kNoSuchBill), c.notFound);
    }
}

TEST_F(NumberSearch, RefusedWhileABillIsEnteredOrEdited) {
    ASSERT_TRUE(ed().run([this] { bill::newBill(ed()); }));
    fillHeader();
    addLine({});
    fx.prompter.queue("S200801010002");
    EXPECT_FALSE(ed().run([this] { views::numberSearch(ed(), false); }));
    EXPECT_TRUE(saw(views::msg::kNotBrowsing));
    EXPECT_EQ(master().state(), DataSetState::Insert);
    EXPECT_EQ(lines().recordCount(), 1);
    EXPECT_EQ(text("SALES_ID"), "A001");
}

}  // namespace
