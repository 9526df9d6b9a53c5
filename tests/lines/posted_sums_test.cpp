// The bill's sums as its lines are posted, edited, deleted, cancelled and put back: the totals and
// the range check see the lines as they stand, whatever happened to them before.
#include <functional>

#include "LinesFixture.h"
#include "support/RowNames.h"
#include "transfer/snapshot.h"

using namespace morvel;
using namespace morvel::test;

namespace {

class PostedSums : public LinesTest {
public:
    using LinesTest::ed;
    using LinesTest::post;
    using LinesTest::sub;
    /// A bill exempt from tax, codes taken as typed: its total is the sum of its line amounts.
    void start() {
        openBill();
        ed().settings.PROD_CODE = 2;
        setHead("TAX_KIND", "2");
    }
    /// Enters a line of one at `price`; false when refused.
    bool enter(double price) { return scan("X") && set("U_DIS", 100.0) && set("V_QTY", 1.0) && set("B_PRICE", price); }
    void line(double price) {
        ASSERT_TRUE(enter(price));
        ASSERT_TRUE(post());
    }
    /// Line `n` (1-based) made the current one.
    void go(int n) { ASSERT_TRUE(ed().run([&] { sub().setRecNo(n); })); }
    void reprice(int n, double price) {
        go(n);
        ASSERT_TRUE(set("B_PRICE", price));
    }
    void remove(int n) {
        go(n);
        ASSERT_TRUE(ed().run([&] { sub().deleteRecord(); }));
    }
    void cancel() { ASSERT_TRUE(ed().run([&] { sub().cancel(); })); }
    /// The lines' amounts added up here, one by one.
    double linesAmount() {
        double total = 0;
        for (int row = 0; row < sub().recordCount(); ++row)
            total += sub().valueAt(row, sub().field("AMT").index()).toNumberOr(0);
        return total;
    }
};

struct SumsCase {
    const char* name;
    std::function<void(PostedSums&)> steps;  // on a bill just started
    double probe;                            // then a new line at this price
    bool accepted;                           // stays within the range
    double total;                            // the bill's total after it
};

class PostedSumsCases : public PostedSums, public ::testing::WithParamInterface<SumsCase> {};

}  // namespace

TEST_P(PostedSumsCases, FollowTheLinesAsTheyStand) {
    const SumsCase& c = GetParam();
    start();
    ASSERT_NO_FATAL_FAILURE(c.steps(*this));
    ASSERT_TRUE(!sub().isEditing() || post());
    fx.prompter.take();
    EXPECT_EQ(enter(c.probe), c.accepted);
    if (c.accepted)
        EXPECT_TRUE(post());
    else
        cancel();
    EXPECT_EQ(lines::billFigures(ed(), lines::PendingLine::AsPosted).TOTAL_MONEY.toDouble(), c.total);
    EXPECT_EQ(linesAmount(), c.total);
    if (c.accepted) EXPECT_EQ(head("TOTAL_MONEY"), c.total);
}

const SumsCase kSumsCases[] = {
    {"EditedLine", [](PostedSums& t) { t.line(100), t.line(200), t.reprice(1, 150); }, 10, true, 360},
    {"LineEditedTwice",
     [](PostedSums& t) {
         t.line(100);
         t.reprice(1, 150);
         ASSERT_TRUE(t.post());
         t.reprice(1, 170);
     },
     10, true, 180},
    {"DeletedLine", [](PostedSums& t) { t.line(100), t.line(200), t.line(300), t.remove(2); }, 10, true, 410},
    {"LineDeletedWhileEdited", [](PostedSums& t) { t.line(100), t.line(200), t.reprice(2, 999), t.remove(2); }, 10,
     true, 110},
    {"CancelledEdit", [](PostedSums& t) { t.line(100), t.line(200), t.reprice(1, 999), t.cancel(); }, 10, true, 310},
    {"CancelledNewLine",
     [](PostedSums& t) {
         t.line(100);
         ASSERT_TRUE(t.enter(500));
         t.cancel();
     },
     10, true, 110},
    {"SavedBillEditedAgain",
     [](PostedSums& t) {
         t.line(100), t.line(200);
         t.sub().mergeChangeLog();
         t.reprice(1, 50);
     },
     10, true, 260},
    {"LinesPutBackAfterARefusal",
     [](PostedSums& t) {
         t.line(100), t.line(200);
         EXPECT_THROW(transfer::allOrNothing(t.ed(),
                                             [&] {
                                                 t.line(300);
                                                 t.remove(1);
                                                 throw Abort{};
                                             }),
                      Abort);
     },
     10, true, 310},
    // Near the limit the check must count each line as it now stands.
    {"DeletedLineLeavesRoom", [](PostedSums& t) { t.line(2e9), t.remove(1); }, 2e9, true, 2e9},
    {"EditedLineLeavesRoom", [](PostedSums& t) { t.line(2e9), t.reprice(1, 1e8); }, 2e9, true, 2.1e9},
    {"EditedLineTakesTheRoom", [](PostedSums& t) { t.line(1e8), t.reprice(1, 2e9); }, 2e8, false, 2e9},
    {"CancelledEditGivesBackNoRoom", [](PostedSums& t) { t.line(2e9), t.reprice(1, 1), t.cancel(); }, 2e8, false,
     2e9},
    {"LinePutBackTakesTheRoom",
     [](PostedSums& t) {
         t.line(2e9);
         EXPECT_THROW(transfer::allOrNothing(t.ed(),
                                             [&] {
                                                 t.remove(1);
                                                 throw Abort{};
                                             }),
                      Abort);
     },
     2e8, false, 2e9},
};

INSTANTIATE_TEST_SUITE_P(Lines, PostedSumsCases, ::testing::ValuesIn(kSumsCases),
                         test::ByName());
