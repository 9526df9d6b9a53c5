#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <cstdint>
#include <limits>
#include <string>

#include "lines/Lines.h"

using namespace morvel::lines;

TEST(Rounding, IntegerHalfAwayFromZeroIn64Bits) {
    struct Case { double x; int64_t want; } cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.5, 1}, {-0.5, -1}, {0.49999999999999994, 0}, {1.4999, 1},
        {3000000000.0, 3000000000LL}, {-3000000000.4, -3000000000LL}, {0, 0}, {99.5, 100},
    };
    for (auto c : cases) EXPECT_EQ(roundInt(c.x), c.want) << c.x;
}

// A value no rounding can hold reaches it only through a fault upstream: it throws, naming the
// value, instead of passing on as a 0 amount.
TEST(Rounding, ImpossibleValuesThrowNamingThem) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    auto message = [](auto round) {
        try {
            round();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    EXPECT_THROW(roundInt(1e19), std::out_of_range);
    EXPECT_THROW(roundInt(-9.3e18), std::out_of_range);
    EXPECT_THAT(message([] { roundInt(1e19); }), testing::HasSubstr("1e+19"));
    EXPECT_THROW(roundInt(inf), std::domain_error);
    EXPECT_THROW(roundInt(nan), std::domain_error);
    EXPECT_THAT(message([&] { roundInt(-inf); }), testing::HasSubstr("-inf"));
    EXPECT_THROW(roundTo(nan, 2), std::domain_error);
    EXPECT_THROW(roundTotalDot(2, inf), std::domain_error);
    EXPECT_EQ(roundInt(9.1e18), 9100000000000000000LL);  // the largest still held
}

TEST(Rounding, DecimalsFollowTheDecimalExpansion) {
    struct Case { double x; int n; double want; } cases[] = {
        {1.005, 2, 1.00},      // stored just below 1.005
        {10.125, 2, 10.13},    // exactly representable: away from zero
        {-10.125, 2, -10.13},
        {10.124999, 2, 10.12},
        {2.5, 0, 3},
        {1.23456, 4, 1.235},   // counts outside 0..3 round to three decimals
        {1.23456, -1, 1.235},
        {0.05, 1, 0.1},
        {999.95, 1, 1000.0},
        {0.0004, 3, 0.0},
    };
    for (auto c : cases) EXPECT_DOUBLE_EQ(roundTo(c.x, c.n), c.want) << c.x << " to " << c.n;
}

TEST(Rounding, TotalDecimalsClampToTheirRange) {
    EXPECT_DOUBLE_EQ(roundTotalDot(2, 10.125), 10.13);
    EXPECT_DOUBLE_EQ(roundTotalDot(2, 10.124999), 10.12);
    EXPECT_DOUBLE_EQ(roundTotalDot(0, 1000.4), 1000);
    EXPECT_DOUBLE_EQ(roundTotalDot(-1, 1000.5), 1001);     // below the range: as 0
    EXPECT_DOUBLE_EQ(roundTotalDot(7, 1.23456), 1.235);    // above the range: as 3
}

TEST(ChineseNumerals, WorkedExamples) {
    struct Case { double x; const char* want; } cases[] = {
        {0, "零"},
        {10, "壹拾"},
        {105, "壹佰零伍"},
        {1010, "壹仟零壹拾"},
        {10005, "壹萬零伍"},
        {20000, "貳萬"},
        {100500, "壹拾萬零伍佰"},
        {1000010, "壹佰萬零壹拾"},
        {10000100, "壹仟萬零壹佰"},
        {100001234, "壹億零壹仟貳佰參拾肆"},
        {100010000, "壹億零壹萬"},
        {12.34, "壹拾貳點參肆"},
        {0.5, "零點伍"},
        {-12.5, "負壹拾貳點伍"},
        {100000005, "壹億零伍"},
        {1000000, "壹佰萬"},
        {1000000000000, "壹兆"},
        {1050, "壹仟零伍拾"},
        {123456789012, "壹仟貳佰參拾肆億伍仟陸佰柒拾捌萬玖仟零壹拾貳"},
    };
    for (auto c : cases) EXPECT_EQ(chineseMoney(c.x), c.want) << c.x;
}

TEST(LineTexts, MarginAndPackRemark) {
    EXPECT_EQ(marginText(45, 60), "75%");
    EXPECT_EQ(marginText(1, 3), "33%");
    EXPECT_EQ(marginText(5, 0), "100%");
    EXPECT_EQ(formatWhole(0.4), "");
    EXPECT_EQ(formatWhole(2.5), "3");
    EXPECT_EQ(packBreakdown(30, 12, "箱", "個"), "2箱6個");
    EXPECT_EQ(packBreakdown(24, 12, "箱", "個"), "2箱");
    EXPECT_EQ(packBreakdown(25, 12, "箱", "個"), "2箱1個");
    EXPECT_EQ(packBreakdown(5, 12, "箱", "個"), "");
}

TEST(ExactDecimal, ReadsADoubleAsTheDecimalItStandsFor) {
    struct Case { const char* name; double x; const char* want; } cases[] = {
        {"a tenth", 0.1, "0.1"},
        {"a typed price", 102.07, "102.07"},
        {"negative", -12.5, "-12.5"},
        {"large", 2147483647.0, "2147483647"},
        {"below the twelfth decimal rounds away", 1e-13, "0"},
        {"a half at the twelfth decimal", 5e-13, "0.000000000001"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (auto c : cases) EXPECT_EQ(Decimal::of(c.x).text(), c.want) << c.name;
}

TEST(ExactDecimal, ProductsSumsAndRoundingAreExact) {
    EXPECT_EQ(Decimal::product(3, 0.1).text(), "0.3");
    EXPECT_EQ(Decimal::product(3, 100.0 / 3).text(), "100");  // 33.333333333333336: the 17th digit rounds off
    EXPECT_EQ(Decimal::product(0.7, 321).text(), "224.7");
    // 204.14 + 198.51 + 18.15 + 224.7 in binary is 645.4999… in some orders.
    EXPECT_EQ((Decimal::of(18.15) + Decimal::of(224.7) + Decimal::of(204.14) + Decimal::of(198.51)).text(), "645.5");
    struct Case { const char* name; double x; int decimals; const char* want; } rounding[] = {
        {"half up", 645.5, 0, "646"}, {"half down", -2.5, 0, "-3"}, {"two decimals", 10.125, 2, "10.13"},
        {"1.005 is taken as typed", 1.005, 2, "1.01"}, {"below the half", 10.124999, 2, "10.12"},
    };
    for (auto c : rounding) EXPECT_EQ(Decimal::of(c.x).rounded(c.decimals).text(), c.want) << c.name;
    EXPECT_EQ(Decimal::of(1050).dividedBy(Decimal::of(1.05), 0).text(), "1000");
    EXPECT_EQ(Decimal::of(100).dividedBy(Decimal::of(1.05), 0).text(), "95");
    EXPECT_EQ(Decimal::of(1).dividedBy(Decimal(), 2).text(), "0");
    // Far beyond any amount: saturates instead of wrapping round to a small or negative number.
    EXPECT_GT(Decimal::product(1e15, 4e16), Decimal::ofWhole(kAmountLimit));
    EXPECT_LT(Decimal::product(-1e300, 1e300), -Decimal::ofWhole(kAmountLimit));
    EXPECT_GT(Decimal::of(1e30) * Decimal::of(1e30), Decimal::ofWhole(kAmountLimit));
}

TEST(ExactDecimal, BillTotalsByTaxKind) {
    BillSums sums{Decimal::of(645.5), Decimal(), Decimal::of(645.5), Decimal()};
    struct Case { const char* kind; const char* amt; const char* tax; const char* money; } cases[] = {
        {"0", "646", "32", "678"}, {"1", "615", "31", "646"}, {"2", "0", "0", "646"}, {"3", "646", "0", "646"},
    };
    for (auto c : cases) {
        const BillTotals t = billTotals(sums, c.kind, 0.05, 0);
        EXPECT_EQ(t.TOTAL_AMT.text(), c.amt) << c.kind;
        EXPECT_EQ(t.TOTAL_TAX.text(), c.tax) << c.kind;
        EXPECT_EQ(t.TOTAL_MONEY.text(), c.money) << c.kind;
    }
    EXPECT_FALSE(billTotals(sums, "9", 0.05, 0).taxKindKnown);
}
