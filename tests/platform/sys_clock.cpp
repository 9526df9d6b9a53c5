/*
 * Checks the text form of dates and the clocks that supply them. A DateTime goes through
 * formatDateTime to become text, and parseDateText and isValidDateText cover the way back.
 * FixedClock holds a moment that tests set and advance, while SystemClock reads the real one and
 * so is checked by range.
 */
#include <gtest/gtest.h>

#include "platform/sys/Clock.h"

using namespace morvel;

namespace {
// Month, day, hour, minute and second have one digit, so padded and unpadded tokens give different
// text.
const DateTime kMoment{2008, 2, 7, 9, 5, 3, 45};
}

TEST(ClockFormat, TokensAndLiterals) {
    // Minutes are written n because m stands for the month. Quoted text is copied without its
    // quotes, so the seventh format yields S, 08, yy and the unknown letter x.
    struct Case { const char* format; const char* expected; } cases[] = {
        {"yyyy/mm/dd", "2008/02/07"},
        {"YYYY/MM/DD", "2008/02/07"},
        {"YYYYMMDD-hhnnss", "20080207-090503"},
        {"yymmdd-hhnnss zzz", "080207-090503 045"},
        {"hh:nn:ss.zz", "09:05:03.45"},
        {"d/m/yy h:n:s z", "7/2/08 9:5:3 45"},
        {"'S'yy\"yy\"x", "S08yyx"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDateTime(kMoment, c.format), c.expected) << c.format;
}

TEST(ClockFormat, TodayIsTheClocksDate) {
    FixedClock clock(kMoment);
    EXPECT_EQ(clock.today(), "2008/02/07");
}

TEST(DateText, ValidityTable) {
    // Every part needs its full width. 1900 fails as a leap year and 2000 passes, by the Gregorian
    // century rule.
    struct Case { const char* text; bool valid; } cases[] = {
        {"2008/02/29", true},  {"2007/02/29", false}, {"1900/02/29", false}, {"2000/02/29", true},
        {"2008/02/30", false}, {"2008/04/31", false}, {"2008/12/31", true},  {"2008/13/01", false},
        {"2008/00/10", false}, {"2008/01/00", false}, {"0000/01/01", false}, {"2008/1/01", false},
        {"2008-01-01", false}, {"2008/01/01 ", false}, {" 2008/01/01", false}, {"2008/0a/01", false},
        {"", false},           {"____/__/__", false}, {"9999/12/31", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidDateText(c.text), c.valid) << c.text;

    DateTime t;
    ASSERT_TRUE(parseDateText("2008/02/29", t));
    EXPECT_EQ(t.year, 2008);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour + t.minute + t.second + t.millisecond, 0);
}

TEST(DateText, AddDaysCrossesMonthsYearsAndLeapDays) {
    // Day 27 + 6 is 33; minus the 29 days of this February that leaves 4 March, and 5 March in
    // 2007.
    EXPECT_EQ(formatDateTime(addDays({2008, 2, 27}, 6), "yyyy/mm/dd"), "2008/03/04");
    EXPECT_EQ(formatDateTime(addDays({2007, 2, 27}, 6), "yyyy/mm/dd"), "2007/03/05");
    EXPECT_EQ(formatDateTime(addDays({2008, 12, 31}, 1), "yyyy/mm/dd"), "2009/01/01");
    EXPECT_EQ(formatDateTime(addDays({2008, 3, 1}, -1), "yyyy/mm/dd"), "2008/02/29");
}

TEST(FixedClockTest, SetFromTextAndAdvance) {
    FixedClock clock;
    ASSERT_TRUE(clock.set("2008/02/28 23:59:59.999"));
    // From .999, two milliseconds carry through every unit into the leap day.
    clock.advanceMs(2);
    EXPECT_EQ(formatDateTime(clock.now(), "yyyy/mm/dd hh:nn:ss.zzz"), "2008/02/29 00:00:00.001");
    clock.advanceMs(-2);
    EXPECT_EQ(formatDateTime(clock.now(), "yyyy/mm/dd hh:nn:ss.zzz"), "2008/02/28 23:59:59.999");

    ASSERT_TRUE(clock.set("2008/02/27"));
    EXPECT_EQ(formatDateTime(clock.now(), "yyyy/mm/dd hh:nn:ss.zzz"), "2008/02/27 00:00:00.000");
    // They fail on a day outside the month, an hour above 23, missing seconds and the wrong
    // separator.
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
