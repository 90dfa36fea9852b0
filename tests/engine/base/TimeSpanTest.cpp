// TimeSpan: its text (hours keep counting past a day), components, rounding and overflow.
#include "engine/base/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks a signed 64-bit count of ticks, 100 ns each, through its text, parts, conversions and
// limits. The constructors differ by argument count: one takes ticks, three take hours, minutes
// and seconds, four put days in front, and five add milliseconds. Arithmetic past the 64-bit range
// raises instead of wrapping.
TEST(TimeSpan, TextCountsEveryHour) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    // The smallest value has a magnitude that does not fit in int64_t, so the text cannot be made
    // by negating first. Its 922337203685.4775808 seconds are 256204778 hours, 48 minutes and
    // 5.4775808 seconds. The fraction is either left out or written with all seven digits.
    const Case cases[] = {
        {TimeSpan(), "00:00:00"},
        {TimeSpan(0, 0, 59), "00:00:59"},
        {TimeSpan::FromSeconds(1.5), "00:00:01.5000000"},
        {TimeSpan(1), "00:00:00.0000001"},
        {TimeSpan(23, 59, 59), "23:59:59"},
        {TimeSpan(1, 12, 0, 0), "36:00:00"},
        {TimeSpan(100, 2, 3), "100:02:03"},
        {TimeSpan(0, 0, -90), "-00:01:30"},
        {TimeSpan(std::numeric_limits<int64_t>::min()), "-256204778:48:05.4775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.span.ToString(), c.text) << c.span.get_Ticks();
    }
}

TEST(TimeSpan, ComponentsCarryTheSign) {
    const TimeSpan span(1, 2, 3, 4, 5);
    EXPECT_EQ(span.get_Days(), 1);
    EXPECT_EQ(span.get_Hours(), 2);
    EXPECT_EQ(span.get_Minutes(), 3);
    EXPECT_EQ(span.get_Seconds(), 4);
    EXPECT_EQ(span.get_Milliseconds(), 5);
    // One day and two hours make the 26; the 5 ms appear in the 4.005 seconds.
    EXPECT_DOUBLE_EQ(span.get_TotalHours(), 26.0 + 3.0 / 60 + 4.005 / 3600);
    const TimeSpan negative = -span;
    EXPECT_EQ(negative.get_Days(), -1);
    EXPECT_EQ(negative.get_Hours(), -2);
    EXPECT_EQ(negative.get_Milliseconds(), -5);
    EXPECT_EQ(TimeSpan(0, 90, 0).get_Hours(), 1);  // minutes carry into hours
    EXPECT_LT(negative, span);
}

TEST(TimeSpan, FromUnitsRoundsToMilliseconds) {
    struct Case {
        double seconds;
        int64_t ticks;
    };
    // 1.0005 s is 1000.5 ms, which rounds to 1001 ms or 10,010,000 ticks; the negative row shows
    // that halves go away from zero. 0.0001 s is a tenth of a millisecond and becomes 0.
    const Case cases[] = {
        {1.0005, 10'010'000}, {1.0004, 10'000'000}, {-1.0005, -10'010'000}, {0.0001, 0}, {2.5, 25'000'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeSpan::FromSeconds(c.seconds).get_Ticks(), c.ticks) << c.seconds;
    }
    EXPECT_EQ(TimeSpan::FromMinutes(1.5).get_Ticks(), 90 * TimeSpan::TicksPerSecond);
    EXPECT_EQ(TimeSpan::FromDays(0.5).get_Hours(), 12);
}

TEST(TimeSpan, OutOfRangeRaises) {
    // NaN is reported as a bad argument, apart from the values that are merely too large.
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), ArgumentError);
    EXPECT_THROW(TimeSpan::FromDays(1e300), OverflowError);
    EXPECT_THROW(TimeSpan::FromHours(-std::numeric_limits<double>::infinity()), OverflowError);
    const TimeSpan max(std::numeric_limits<int64_t>::max());
    EXPECT_THROW(max + TimeSpan(1), OverflowError);
    EXPECT_THROW(TimeSpan(std::numeric_limits<int64_t>::min()) - TimeSpan(1), OverflowError);
    // The positive counterpart of the minimum is one more than the maximum, so even a negation can
    // overflow.
    EXPECT_THROW(-TimeSpan(std::numeric_limits<int64_t>::min()), OverflowError);
    // The argument fits its int32_t, but 2147483647 days at 864,000,000,000 ticks each do not fit
    // in 64 bits.
    EXPECT_THROW(TimeSpan(std::numeric_limits<int32_t>::max(), 0, 0, 0), OverflowError);
}

}  // namespace
}  // namespace engine
