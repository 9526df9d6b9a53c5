// The totals strip's figures: the line being typed counts at once, and they are the header's totals
// by every tax kind, as the post of that line makes them.
#include <gtest/gtest.h>

#include "lines/LineFields.h"
#include "support/EditorFixture.h"
#include "support/RowNames.h"
#include "views/totals.h"

using namespace morvel;
using namespace morvel::test;

namespace {

struct KindCase {
    const char* name;
    const char* taxKind;
};

class RunningTotalsByKind : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        fx.open();
        ASSERT_TRUE(ed().key("F5"));
        ASSERT_TRUE(ed().run([&] {
            ed().CDS_SaleMaster.field("CUST_ID").setText("C001");
            ed().CDS_SaleMaster.field("TAX_KIND").setText(GetParam().taxKind);
        }));
        fx.prompter.take();
    }
    Editor& ed() { return fx.ed(); }
    RecordSet& lines() { return ed().CDS_SaleSub; }
    void typeLine(const char* code, double qty) {
        ASSERT_TRUE(ed().run([&] {
            lines().append();
            lines().field("TEMPPRODID").setText(code);
            lines().field("V_QTY").setNumber(qty);
        }));
    }

    EditorFixture fx{[] {
        InitOptions o;
        o.demo = true;
        return o;
    }()};
};

TEST_P(RunningTotalsByKind, TypedLineCountsAtOnceAsItsPostWillMakeTheTotals) {
    const lines::HeadFields& h = lines::headFields(ed());
    typeLine("D0001", 3);
    typeLine("F0002", 7);  // the first line is stored, this one still typed
    ASSERT_EQ(lines().state(), DataSetState::Insert);
    const views::RunningTotals typed = views::runningTotals(ed());
    EXPECT_EQ(typed.lines, 2);
    EXPECT_GT(typed.total, 0);
    ASSERT_TRUE(ed().run([&] { lines().post(); }));
    const views::RunningTotals posted = views::runningTotals(ed());
    EXPECT_EQ(posted.lines, 2);
    // 小計 is the bill before its tax, on a tax-exempt bill too (whose taxable subtotal is 0).
    EXPECT_GT(posted.subtotal, 0);
    EXPECT_DOUBLE_EQ(posted.subtotal,
                     h.TOTAL_MONEY.value().toNumberOr(0) - h.TOTAL_TAX.value().toNumberOr(0));
    EXPECT_DOUBLE_EQ(posted.tax, h.TOTAL_TAX.value().toNumberOr(0));
    EXPECT_DOUBLE_EQ(posted.total, h.TOTAL_MONEY.value().toNumberOr(0));
    EXPECT_DOUBLE_EQ(typed.subtotal, posted.subtotal);
    EXPECT_DOUBLE_EQ(typed.tax, posted.tax);
    EXPECT_DOUBLE_EQ(typed.total, posted.total);
    EXPECT_EQ(typed.words, posted.words);
    // A line edited again counts with its new quantity before its post, the header's with the old.
    ASSERT_TRUE(ed().run([&] {
        lines().first();
        lines().edit();
        lines().field("V_QTY").setNumber(5);
    }));
    const views::RunningTotals edited = views::runningTotals(ed());
    EXPECT_GT(edited.total, posted.total);
    EXPECT_DOUBLE_EQ(h.TOTAL_MONEY.value().toNumberOr(0), posted.total);
    ASSERT_TRUE(ed().run([&] { lines().post(); }));
    EXPECT_DOUBLE_EQ(views::runningTotals(ed()).total, h.TOTAL_MONEY.value().toNumberOr(0));
    EXPECT_DOUBLE_EQ(edited.total, h.TOTAL_MONEY.value().toNumberOr(0));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunningTotalsByKind,
                         ::testing::Values(KindCase{"taxAdded", "0"}, KindCase{"taxIncluded", "1"},
                                           KindCase{"exempt", "2"}, KindCase{"zeroRated", "3"}),
                         test::ByName());

}  // namespace
