/*
 * Pins date formatting, date-text parsing, day arithmetic and the two clocks to known values. Two
 * tables feed one parameterised assertion each, with the test names built from the row's own text.
 * The remaining tests check parsed fields, month and year carries, and a FixedClock that is set
 * from text and stepped by milliseconds. Only the system clock's test depends on the real time, so
 * it checks ranges instead of exact values.
 */
#include <gtest/gtest.h>

#include "platform/sys/Clock.h"
#include "support/RowNames.h"

using namespace morvel;
using morvel::test::rowName;

namespace {
// Month, day, hour, minute and second are single digits, so padded and unpadded tokens give
// different text. The 45 milliseconds tell "zzz" (045) from "zz" and "z" (both 45).
const DateTime kMoment{2008, 2, 7, 9, 5, 3, 45};
}

struct FormatCase {
    const char* format;
    const char* expected;
};

class ClockFormatTokens : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ClockFormatTokens, TokensAndLiterals) {
    EXPECT_EQ(formatDateTime(kMoment, GetParam().format), GetParam().expected);
}

// Minutes are "n", because "m" is the month. Quoted text of either kind is copied without its
// quotes and an unknown letter passes through: 'S'yy"yy"x gives S, 08, yy, x. GoogleTest needs a
// distinct, non-empty name per row, even for the empty format.
INSTANTIATE_TEST_SUITE_P(ClockFormat, ClockFormatTokens,
                         ::testing::Values(FormatCase{"yyyy/mm/dd", "2008/02/07"},
                                           FormatCase{"YYYY/MM/DD", "2008/02/07"},
                                           FormatCase{"YYYYMMDD-hhnnss", "20080207-090503"},
                                           FormatCase{"yymmdd-hhnnss zzz", "080207-090503 045"},
                                           FormatCase{"hh:nn:ss.zz", "09:05:03.45"},
                                           FormatCase{"d/m/yy h:n:s z", "7/2/08 9:5:3 45"},
                                           FormatCase{"'S'yy\"yy\"x", "S08yyx"},
                                           FormatCase{"", ""}),
                         [](const auto& info) { return rowName(info.param.format); });

TEST(ClockFormat, TodayIsTheClocksDate) {
    FixedClock clock(kMoment);
    EXPECT_EQ(clock.today(), "2008/02/07");
}

struct DateTextCase {
    const char* text;
    bool valid;
};

class DateTextValidity : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateTextValidity, ValidityTable) { EXPECT_EQ(isValidDateText(GetParam().text), GetParam().valid); }

// 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. The form
// is fixed at ten characters with slashes: a one-digit month or a blank at either end is refused.
INSTANTIATE_TEST_SUITE_P(
    DateText, DateTextValidity,
    ::testing::Values(DateTextCase{"2008/02/29", true}, DateTextCase{"2007/02/29", false},
                      DateTextCase{"1900/02/29", false}, DateTextCase{"2000/02/29", true},
                      DateTextCase{"2008/02/30", false}, DateTextCase{"2008/04/31", false},
                      DateTextCase{"2008/12/31", true}, DateTextCase{"2008/13/01", false},
                      DateTextCase{"2008/00/10", false}, DateTextCase{"2008/01/00", false},
                      DateTextCase{"0000/01/01", false}, DateTextCase{"2008/1/01", false},
                      DateTextCase{"2008-01-01", false}, DateTextCase{"2008/01/01 ", false},
                      DateTextCase{" 2008/01/01", false}, DateTextCase{"2008/0a/01", false},
                      DateTextCase{"", false}, DateTextCase{"____/__/__", false},
                      DateTextCase{"9999/12/31", true}),
    [](const auto& info) { return rowName(info.param.text); });

TEST(DateText, ParsedIntoItsParts) {
    DateTime t;
    ASSERT_TRUE(parseDateText("2008/02/29", t));
    EXPECT_EQ(t.year, 2008);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour + t.minute + t.second + t.millisecond, 0);
}

TEST(DateText, AddDaysCrossesMonthsYearsAndLeapDays) {
    // 27 + 6 = 33, less the 29 days of February 2008, is 4 March; the 28 days of 2007 leave 5
    // March.
    EXPECT_EQ(formatDateTime(addDays({2008, 2, 27}, 6), "yyyy/mm/dd"), "2008/03/04");
    EXPECT_EQ(formatDateTime(addDays({2007, 2, 27}, 6), "yyyy/mm/dd"), "2007/03/05");
    EXPECT_EQ(formatDateTime(addDays({2008, 12, 31}, 1), "yyyy/mm/dd"), "2009/01/01");
    EXPECT_EQ(formatDateTime(addDays({2008, 3, 1}, -1), "yyyy/mm/dd"), "2008/02/29");
}

TEST(FixedClockTest, SetFromTextAndAdvance) {
    FixedClock clock;
    ASSERT_TRUE(clock.set("2008/02/28 23:59:59.999"));
    // Two milliseconds from 23:59:59.999 carry through every time field into the leap day, and the
    // step back must undo it exactly.
    clock.advanceMs(2);
    EXPECT_EQ(formatDateTime(clock.now(), "yyyy/mm/dd hh:nn:ss.zzz"), "2008/02/29 00:00:00.001");
    clock.advanceMs(-2);
    EXPECT_EQ(formatDateTime(clock.now(), "yyyy/mm/dd hh:nn:ss.zzz"), "2008/02/28 23:59:59.999");

    // A text without a time sets midnight. If a time is given it needs its seconds and a blank
    // before it, as the refused texts below show.
    ASSERT_TRUE(clock.set("2008/02/27"));
    EXPECT_EQ(formatDateTime(clock.now(), "yyyy/mm/dd hh:nn:ss.zzz"), "2008/02/27 00:00:00.000");
    for (const char* bad : {"2008/02/30", "2008/02/27 25:00:00", "2008/02/27 10:11", "2008/02/27T10:11:12"})
        EXPECT_FALSE(clock.set(bad)) << bad;
    EXPECT_EQ(clock.today(), "2008/02/27");  // a refused text leaves the clock alone
}

TEST(SystemClockTest, NowIsAValidLocalMoment) {
    const DateTime t = SystemClock().now();
    EXPECT_TRUE(isValidDateText(formatDateTime(t, "yyyy/mm/dd")));
    EXPECT_GE(t.year, 2020);
    EXPECT_LT(t.millisecond, 1000);
    EXPECT_LT(t.hour, 24);
}
