/*
 * Pins down the arithmetic and the texts behind a bill's lines: rounding, amounts in Chinese
 * numerals, margin and pack texts, exact decimals and the bill totals by tax kind. The functions
 * are called directly, with no editor or database, mostly from tables of worked cases. Two kinds
 * of rounding are kept apart. The functions on doubles round the value as stored, so 1.005 to two
 * decimals gives 1.00, while Decimal takes the number as typed and gives 1.01. They also treat bad
 * input differently: the former throw on NaN, where Decimal reads it as 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <cstdint>
#include <limits>
#include <string>

#include "lines/Lines.h"
#include "support/RowNames.h"

using namespace morvel::lines;
using morvel::test::ByName;

// `want` is 64 bits wide because some cases lie beyond the 32-bit range, such as 3,000,000,000.
struct IntegerCase {
    const char* name;
    double x;
    int64_t want;
};

class RoundingToInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(RoundingToInteger, IntegerHalfAwayFromZeroIn64Bits) {
    EXPECT_EQ(roundInt(GetParam().x), GetParam().want) << GetParam().x;
}

// Halves move away from zero on both sides, 2.5 to 3 and -2.5 to -3. The case just below a half
// catches rounding done as floor(x + 0.5): in binary that sum comes out as 1, although the value
// is under a half and must give 0.
INSTANTIATE_TEST_SUITE_P(Rounding, RoundingToInteger,
                         ::testing::Values(IntegerCase{"Half", 2.5, 3}, IntegerCase{"NegativeHalf", -2.5, -3},
                                           IntegerCase{"HalfOfOne", 0.5, 1}, IntegerCase{"NegativeHalfOfOne", -0.5, -1},
                                           IntegerCase{"JustBelowAHalf", 0.49999999999999994, 0},
                                           IntegerCase{"BelowTheHalf", 1.4999, 1},
                                           IntegerCase{"Beyond32Bits", 3000000000.0, 3000000000LL},
                                           IntegerCase{"NegativeBeyond32Bits", -3000000000.4, -3000000000LL},
                                           IntegerCase{"Zero", 0, 0}, IntegerCase{"HalfToAHundred", 99.5, 100}),
                         ByName());

// A value no rounding can hold reaches it only through a fault upstream: it throws, naming the
// value, instead of passing on as a 0 amount.
TEST(Rounding, ImpossibleValuesThrowNamingThem) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Gives back the exception's text, or a fixed phrase when nothing was thrown, so a missing
    // throw fails the substring match with a readable message. The parameter is `auto` because
    // each lambda passed in has a type of its own.
    auto message = [](auto round) {
        try {
            round();
        } catch (const std::exception& e) {
            // Copied into a string because the pointer from what() is good only as long as the
            // exception object lives.
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // A 64-bit integer ends near ±9.22e18, so both values are finite but too large and give
    // out_of_range. Infinity and NaN, which are no amounts at all, give domain_error.
    EXPECT_THROW(roundInt(1e19), std::out_of_range);
    EXPECT_THROW(roundInt(-9.3e18), std::out_of_range);
    EXPECT_THAT(message([] { roundInt(1e19); }), testing::HasSubstr("1e+19"));
    EXPECT_THROW(roundInt(inf), std::domain_error);
    EXPECT_THROW(roundInt(nan), std::domain_error);
    EXPECT_THAT(message([&] { roundInt(-inf); }), testing::HasSubstr("-inf"));
    EXPECT_THROW(roundTo(nan, 2), std::domain_error);
    // The number of decimals comes first here and the value second, the reverse of roundTo, so
    // infinity is the value being rounded.
    EXPECT_THROW(roundTotalDot(2, inf), std::domain_error);
    EXPECT_EQ(roundInt(9.1e18), 9100000000000000000LL);  // the largest still held
}

// `n` is the number of decimals asked for and may lie outside 0..3 on purpose.
struct DecimalsCase {
    const char* name;
    double x;
    int n;
    double want;
};

class RoundingToDecimals : public ::testing::TestWithParam<DecimalsCase> {};

TEST_P(RoundingToDecimals, DecimalsFollowTheDecimalExpansion) {
    const DecimalsCase& c = GetParam();
    EXPECT_DOUBLE_EQ(roundTo(c.x, c.n), c.want) << c.x << " to " << c.n;
}

// 10.125 is held exactly in binary, so it is a true half and goes to 10.13. 1.005 is stored
// slightly under its half and stays at 1.00, while 0.05 is stored slightly over and rises to 0.1.
INSTANTIATE_TEST_SUITE_P(
    Rounding, RoundingToDecimals,
    ::testing::Values(DecimalsCase{"StoredJustBelowAHalf", 1.005, 2, 1.00},
                      DecimalsCase{"ExactHalfAwayFromZero", 10.125, 2, 10.13},
                      DecimalsCase{"NegativeExactHalfAwayFromZero", -10.125, 2, -10.13},
                      DecimalsCase{"BelowTheHalf", 10.124999, 2, 10.12},
                      DecimalsCase{"NoDecimals", 2.5, 0, 3},
                      DecimalsCase{"CountAboveThreeAsThree", 1.23456, 4, 1.235},  // outside 0..3: three decimals
                      DecimalsCase{"CountBelowZeroAsThree", 1.23456, -1, 1.235},
                      DecimalsCase{"OneDecimal", 0.05, 1, 0.1},
                      DecimalsCase{"CarriesIntoTheThousand", 999.95, 1, 1000.0},
                      DecimalsCase{"BelowTheLastDecimal", 0.0004, 3, 0.0}),
    ByName());

// A count below the range is handled differently from roundTo: -1 means no decimals here, so
// 1000.5 gives 1001, whereas roundTo takes -1 as three decimals. Counts above the range mean three
// decimals in both.
TEST(Rounding, TotalDecimalsClampToTheirRange) {
    EXPECT_DOUBLE_EQ(roundTotalDot(2, 10.125), 10.13);
    EXPECT_DOUBLE_EQ(roundTotalDot(2, 10.124999), 10.12);
    EXPECT_DOUBLE_EQ(roundTotalDot(0, 1000.4), 1000);
    EXPECT_DOUBLE_EQ(roundTotalDot(-1, 1000.5), 1001);     // below the range: as 0
    EXPECT_DOUBLE_EQ(roundTotalDot(7, 1.23456), 1.235);    // above the range: as 3
}

struct NumeralCase {
    const char* name;
    double x;
    const char* want;
};

class ChineseNumerals : public ::testing::TestWithParam<NumeralCase> {};

TEST_P(ChineseNumerals, WorkedExamples) { EXPECT_EQ(chineseMoney(GetParam().x), GetParam().want) << GetParam().x; }

// Digits are read in groups of four, marked 萬, 億 and 兆. A run of empty places inside the number
// gives a single 零, so 100000005 is 壹億零伍, and trailing zeros give none, so 20000 is 貳萬. Ten keeps
// its leading 壹. Decimals follow 點 digit by digit: 12.34 ends in 點參肆.
INSTANTIATE_TEST_SUITE_P(
    Money, ChineseNumerals,
    ::testing::Values(NumeralCase{"Zero", 0, "零"}, NumeralCase{"Ten", 10, "壹拾"},
                      NumeralCase{"ZeroBetweenHundredsAndUnits", 105, "壹佰零伍"},
                      NumeralCase{"ZeroBetweenThousandsAndTens", 1010, "壹仟零壹拾"},
                      NumeralCase{"ZeroAfterTenThousand", 10005, "壹萬零伍"}, NumeralCase{"WholeTenThousands", 20000, "貳萬"},
                      NumeralCase{"ZeroAfterAGroupOfTenThousands", 100500, "壹拾萬零伍佰"},
                      NumeralCase{"ZeroAfterAMillion", 1000010, "壹佰萬零壹拾"},
                      NumeralCase{"ZeroAfterTenMillion", 10000100, "壹仟萬零壹佰"},
                      NumeralCase{"ZeroAfterAHundredMillion", 100001234, "壹億零壹仟貳佰參拾肆"},
                      NumeralCase{"ZeroBeforeTenThousand", 100010000, "壹億零壹萬"},
                      NumeralCase{"Decimals", 12.34, "壹拾貳點參肆"}, NumeralCase{"BelowOne", 0.5, "零點伍"},
                      NumeralCase{"Negative", -12.5, "負壹拾貳點伍"},
                      NumeralCase{"OneZeroForManyAfterAHundredMillion", 100000005, "壹億零伍"},
                      NumeralCase{"WholeMillion", 1000000, "壹佰萬"}, NumeralCase{"Trillion", 1000000000000, "壹兆"},
                      NumeralCase{"ZeroBetweenThousandsAndFifty", 1050, "壹仟零伍拾"},
                      NumeralCase{"TwelveDigits", 123456789012, "壹仟貳佰參拾肆億伍仟陸佰柒拾捌萬玖仟零壹拾貳"}),
    ByName());

// The margin is the first number as a whole percentage of the second: 45 of 60 is 75%, and 1 of 3
// rounds to 33%.
TEST(LineTexts, MarginAndPackRemark) {
    EXPECT_EQ(marginText(45, 60), "75%");
    EXPECT_EQ(marginText(1, 3), "33%");
    // A zero divisor is answered with 100% instead of being divided by.
    EXPECT_EQ(marginText(5, 0), "100%");
    // What rounds to 0 prints as nothing, not as "0".
    EXPECT_EQ(formatWhole(0.4), "");
    EXPECT_EQ(formatWhole(2.5), "3");
    EXPECT_EQ(packBreakdown(30, 12, "箱", "個"), "2箱6個");
    EXPECT_EQ(packBreakdown(24, 12, "箱", "個"), "2箱");
    EXPECT_EQ(packBreakdown(25, 12, "箱", "個"), "2箱1個");
    // Less than one pack gives an empty text, though a posted line's remark for 5 units reads 5個;
    // a caller must supply that wording itself.
    EXPECT_EQ(packBreakdown(5, 12, "箱", "個"), "");
}

// `want` is the shortest decimal text, without trailing zeros or an exponent.
struct ExactCase {
    const char* name;
    double x;
    const char* want;
};

class ExactDecimalOf : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactDecimalOf, ReadsADoubleAsTheDecimalItStandsFor) {
    EXPECT_EQ(Decimal::of(GetParam().x).text(), GetParam().want);
}

// Twelve decimals are kept. 5e-13 is half of the last one and rounds up to 0.000000000001, while
// 1e-13 falls away to 0.
INSTANTIATE_TEST_SUITE_P(ExactDecimal, ExactDecimalOf,
                         ::testing::Values(ExactCase{"a tenth", 0.1, "0.1"},
                                           ExactCase{"a typed price", 102.07, "102.07"},
                                           ExactCase{"negative", -12.5, "-12.5"},
                                           ExactCase{"large", 2147483647.0, "2147483647"},
                                           ExactCase{"below the twelfth decimal rounds away", 1e-13, "0"},
                                           ExactCase{"a half at the twelfth decimal", 5e-13, "0.000000000001"},
                                           ExactCase{"not a number", std::numeric_limits<double>::quiet_NaN(), "0"}),
                         ByName());

TEST(ExactDecimal, ProductsSumsAndRoundingAreExact) {
    // In binary doubles 3 × 0.1 is 0.30000000000000004; the exact product has no such tail.
    EXPECT_EQ(Decimal::product(3, 0.1).text(), "0.3");
    EXPECT_EQ(Decimal::product(3, 100.0 / 3).text(), "100");  // 33.333333333333336: the 17th digit rounds off
    EXPECT_EQ(Decimal::product(0.7, 321).text(), "224.7");
    // 204.14 + 198.51 + 18.15 + 224.7 in binary is 645.4999… in some orders.
    EXPECT_EQ((Decimal::of(18.15) + Decimal::of(224.7) + Decimal::of(204.14) + Decimal::of(198.51)).text(), "645.5");
    // Taking 5% tax out of a price: 1050 / 1.05 is exactly 1000, and 100 / 1.05 = 95.238… rounds
    // to 95 at no decimals.
    EXPECT_EQ(Decimal::of(1050).dividedBy(Decimal::of(1.05), 0).text(), "1000");
    EXPECT_EQ(Decimal::of(100).dividedBy(Decimal::of(1.05), 0).text(), "95");
    // A default Decimal is zero, and dividing by it yields 0 rather than throwing.
    EXPECT_EQ(Decimal::of(1).dividedBy(Decimal(), 2).text(), "0");
    // Far beyond any amount: saturates instead of wrapping round to a small or negative number.
    EXPECT_GT(Decimal::product(1e15, 4e16), Decimal::ofWhole(kAmountLimit));
    // Saturation keeps the sign, and operator* follows the same rule as product(), so comparing
    // with kAmountLimit still gives the right answer after an overflow.
    EXPECT_LT(Decimal::product(-1e300, 1e300), -Decimal::ofWhole(kAmountLimit));
    EXPECT_GT(Decimal::of(1e30) * Decimal::of(1e30), Decimal::ofWhole(kAmountLimit));
}

// `want` is a text so that the comparison is exact, with none of the tolerance of
// EXPECT_DOUBLE_EQ.
struct ExactRoundingCase {
    const char* name;
    double x;
    int decimals;
    const char* want;
};

class ExactDecimalRounding : public ::testing::TestWithParam<ExactRoundingCase> {};

TEST_P(ExactDecimalRounding, RoundsAsTheDecimalItStandsFor) {
    const ExactRoundingCase& c = GetParam();
    EXPECT_EQ(Decimal::of(c.x).rounded(c.decimals).text(), c.want);
}

// Ties go away from zero, as they do for doubles: "half down" means -2.5 moving down to -3, not
// towards zero.
INSTANTIATE_TEST_SUITE_P(ExactDecimal, ExactDecimalRounding,
                         ::testing::Values(ExactRoundingCase{"half up", 645.5, 0, "646"},
                                           ExactRoundingCase{"half down", -2.5, 0, "-3"},
                                           ExactRoundingCase{"two decimals", 10.125, 2, "10.13"},
                                           ExactRoundingCase{"1.005 is taken as typed", 1.005, 2, "1.01"},
                                           ExactRoundingCase{"below the half", 10.124999, 2, "10.12"}),
                         ByName());

// One sum of 645.5 at 5% and no decimals, under each tax kind. Kind 0 adds the tax: 646 + 32 =
// 678. Kind 1 has it inside the total: 646 / 1.05 gives 615, leaving 31. Kinds 2 and 3 charge none
// and both come to 646, but kind 2 reports an amount of 0 where kind 3 reports 646.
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
    // An unknown kind is reported through this flag and not by an exception, so a caller has to
    // look at it before using the totals.
    EXPECT_FALSE(billTotals(sums, "9", 0.05, 0).taxKindKnown);
}
