// DateTime: the calendar, the invariant patterns (the same under a comma-decimal locale), and range errors.
#include "engine/base/DateTime.h"

#include <gtest/gtest.h>

#include <clocale>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks a calendar type that holds a moment as ticks counted from 0001-01-01, in both directions.
// Fields enter through the constructor and ticks through FromTicks, and the getters or ToString
// must then give back matching fields or text. Reference days come first, then a sweep over years,
// then text, arithmetic and failures. The C locale is process-wide state that one test changes and
// sets back.
TEST(DateTime, CalendarFieldsAtKnownDays) {
    struct Case {
        int64_t ticks;
        int32_t year, month, day, dayOfWeek;
    };
    // Weekdays count from 0 for Sunday, so the 4 for 1970-01-01 is a Thursday. The last day of a
    // cycle is delicate: dividing its day number by the length of a common year gives one year too
    // many unless the result is capped. 2100 is no leap year, so 1 March directly follows 28
    // February.
    const Case cases[] = {
        {0, 1, 1, 1, 1},  // 0001-01-01 was a Monday
        {DateTime::UnixEpochTicks, 1970, 1, 1, 4},
        {DateTime::FileTimeEpochTicks, 1601, 1, 1, 1},
        {DateTime(2000, 2, 29).get_Ticks(), 2000, 2, 29, 2},
        {DateTime(2000, 12, 31).get_Ticks(), 2000, 12, 31, 0},  // the last day of a 400-year cycle
        {DateTime(2100, 3, 1).get_Ticks(), 2100, 3, 1, 1},
        {DateTime(2024, 12, 31).get_Ticks(), 2024, 12, 31, 2},  // the last day of a leap year
        {DateTime::MaxTicks, 9999, 12, 31, 5},
    };
    for (const Case& c : cases) {
        const DateTime date = DateTime::FromTicks(c.ticks);
        EXPECT_EQ(date.get_Year(), c.year) << c.ticks;
        EXPECT_EQ(date.get_Month(), c.month) << c.ticks;
        EXPECT_EQ(date.get_Day(), c.day) << c.ticks;
        EXPECT_EQ(date.get_DayOfWeek(), c.dayOfWeek) << c.ticks;
    }
    const DateTime last = DateTime::FromTicks(DateTime::MaxTicks);
    EXPECT_EQ(last.get_Hour(), 23);
    EXPECT_EQ(last.get_Second(), 59);
    EXPECT_EQ(last.get_Millisecond(), 999);
}

TEST(DateTime, EveryDayMapsBackToItsFields) {
    int64_t expectedDays = 0;
    // Years up to 2200 are visited one by one, then in steps of 97: 2297, 2394 and on to 9960.
    // Those steps still land on changing places in the four-year leap pattern.
    for (int32_t year = 1; year <= 9999; year += year < 2200 ? 1 : 97) {
        for (int32_t month = 1; month <= 12; ++month) {
            for (int32_t day = 1; day <= DateTime::DaysInMonth(year, month); ++day) {
                const DateTime date(year, month, day);
                // The running day count is right only while no year is skipped; past that point
                // just the fields are compared.
                if (year < 2200) {
                    ASSERT_EQ(date.get_Ticks(), expectedDays * TimeSpan::TicksPerDay) << year << "-" << month;
                    ++expectedDays;
                }
                ASSERT_EQ(date.get_Year(), year);
                ASSERT_EQ(date.get_Month(), month);
                ASSERT_EQ(date.get_Day(), day);
            }
        }
    }
}

TEST(DateTime, PatternTable) {
    const DateTime date(2024, 2, 29, 13, 5, 9, 45);
    const DateTime night(2024, 3, 1, 0, 7, 0, 500);
    struct Case {
        const DateTime& date;
        const char* pattern;
        const char* text;
    };
    // A lone letter is a standard format, so d alone gives a whole date, while a leading % or a
    // longer pattern makes the letter a single field. Hour 13 prints as 01 with hh, and midnight
    // as 12. F drops trailing zeros but keeps leading ones: 45 ms gives 045, 500 ms gives 5.
    const Case cases[] = {
        {date, "", "02/29/2024 13:05:09"},
        {date, "yyyy-MM-dd HH:mm:ss.fff", "2024-02-29 13:05:09.045"},
        {date, "hh:mm tt", "01:05 PM"},
        {date, "h:m:s t", "1:5:9 P"},
        {night, "hh:mm tt", "12:07 AM"},
        {night, "HH:mm:ss", "00:07:00"},
        {date, "yy/M/d", "24/2/29"},
        {date, "y", "2024 February"},  // one letter: a standard format
        {date, "%y", "24"},
        {date, "dddd, MMMM dd", "Thursday, February 29"},
        {date, "ddd MMM", "Thu Feb"},
        {date, "'Day' d", "Day 29"},
        {date, "\"at\" H\\h", "at 13h"},
        {date, "FFF", "045"},
        {night, "FFF", "5"},
        {night, "fffffff", "5000000"},
        {date, "ss.FFFFFFF", "09.045"},
        {date, "d", "02/29/2024"},
        {date, "s", "2024-02-29T13:05:09"},
        {date, "u", "2024-02-29 13:05:09Z"},
        {date, "T", "13:05:09"},
        {date, "yyyyy", "02024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.date.ToString(c.pattern), c.text) << c.pattern;
    }
    EXPECT_EQ(date.ToString(), "02/29/2024 13:05:09");
    EXPECT_EQ(DateTime::FromTicks(0).ToString(), "01/01/0001 00:00:00");
}

TEST(DateTime, PlayTimeShownAsATimeOfDayWrapsAtADay) {
    // A total play time turned into the date-time that many seconds after the zero date-time.
    const DateTime played = DateTime::FromTicks(int64_t{90061} * TimeSpan::TicksPerSecond);
    // 90061 seconds are 86400 + 3600 + 60 + 1, so the date moves on to 0001-01-02 and HH shows
    // just the hour within that day.
    EXPECT_EQ(played.ToString("HH:mm:ss"), "01:01:01");
    EXPECT_EQ(TimeSpan(int64_t{90061} * TimeSpan::TicksPerSecond).ToString(), "25:01:01");
}

TEST(DateTime, TextDoesNotDependOnTheLocale) {
    const DateTime date(2024, 2, 29, 13, 5, 9, 45);
    const std::string before = date.ToString("dddd dd MMMM yyyy HH:mm:ss.fff tt");
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::string under = date.ToString("dddd dd MMMM yyyy HH:mm:ss.fff tt");
    // Set back before the comparisons, since the locale would otherwise carry over into later
    // tests in the process.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(under, before);
    EXPECT_EQ(before, "Thursday 29 February 2024 13:05:09.045 PM");
}

TEST(DateTime, ArithmeticRoundsToMillisecondsAndKeepsTheKind) {
    const DateTime start(2023, 12, 31, 23, 59, 59, 0, DateTimeKind::Utc);
    // 1.0005 s is 1000.5 ms, which rounds up to 1001 ms and carries past midnight into the new
    // year.
    const DateTime next = start.AddSeconds(1.0005);
    EXPECT_EQ(next.ToString("yyyy-MM-dd HH:mm:ss.fff"), "2024-01-01 00:00:00.001");
    EXPECT_EQ(next.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(start.AddDays(-365).ToString("yyyy-MM-dd"), "2022-12-31");
    EXPECT_EQ(start.AddMilliseconds(0.4999), start);
    EXPECT_EQ((next - start).get_Ticks(), 1'001 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(start + TimeSpan(0, 0, 1), DateTime(2024, 1, 1));  // equality ignores the kind
    EXPECT_LT(start, next);
}

TEST(DateTime, OutOfRangeRaises) {
    // Each row spoils one field of an otherwise valid date. 1900 divides by 100 but not by 400, so
    // it has no 29 February.
    const int32_t invalid[][7] = {
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},   {2024, 13, 1, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},    {0, 1, 1, 0, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},   {2024, 1, 1, 0, 60, 0, 0},
        {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
    };
    for (const auto& f : invalid) {
        EXPECT_THROW(DateTime(f[0], f[1], f[2], f[3], f[4], f[5], f[6]), ArgumentOutOfRangeError)
            << f[0] << "-" << f[1] << "-" << f[2] << " " << f[3] << ":" << f[4] << ":" << f[5] << "." << f[6];
    }
    EXPECT_THROW(DateTime::FromTicks(-1), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks + 1), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks).AddTicks(1), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime().AddSeconds(-1), ArgumentOutOfRangeError);
    // This count is far beyond a 64-bit integer, so the range must be tested before the double is
    // converted.
    EXPECT_THROW(DateTime().AddDays(1e300), ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime() - TimeSpan(1), ArgumentOutOfRangeError);
}

TEST(DateTime, BadPatternsRaise) {
    const DateTime date(2024, 1, 1);
    for (const char* pattern : {"ffffffff", "HH zz", "K", "Q", "'open", "gg", "HH\\"}) {
        EXPECT_THROW(date.ToString(pattern), FormatError) << pattern;
    }
}

}  // namespace
}  // namespace engine
