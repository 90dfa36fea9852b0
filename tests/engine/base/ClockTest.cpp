// The clock facade over a scripted source (every derived reading) and a sanity check of the system one.
#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "engine/base/Exception.h"
#include "engine/base/ScriptedClock.h"

namespace engine {
namespace {

// Replaces the clock's source with a scripted one and checks the readings derived from it, in
// microseconds unless a name says otherwise. Clock's source is shared static state, so each
// scripted test installs its own through ScopedSource, which puts the previous one back on leaving
// the scope. The last test uses the system clock and relies on that.
constexpr int64_t kSecond = 1'000'000;

TEST(Clock, DerivedReadingsFollowTheScriptedSource) {
    // 2024-02-29 13:05:09.5 UTC.
    const int64_t unix = 1'709'211'909 * kSecond + 500'000;
    ScriptedClock clock(unix);
    // 480 minutes are 8 hours, so 13:05:09 UTC reads as 21:05:09 local time.
    clock.set_LocalOffsetMinutes(480);
    Clock::ScopedSource scoped(clock);

    EXPECT_EQ(Clock::UnixMicros(), unix);
    EXPECT_EQ(Clock::MonotonicMicros(), 0);
    const DateTime utc = Clock::UtcNow();
    EXPECT_EQ(utc.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(utc.ToString("yyyy-MM-dd HH:mm:ss.fff"), "2024-02-29 13:05:09.500");
    const DateTime local = Clock::LocalNow();
    EXPECT_EQ(local.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(local.ToString("yyyy-MM-dd HH:mm:ss"), "2024-02-29 21:05:09");
    EXPECT_EQ(local.get_Second(), 9);
    EXPECT_EQ(Clock::Ticks100nsNow(), local.get_Ticks());
    // File time counts 100 ns steps from 1601. The constant is the distance to 1970, and each
    // microsecond adds 10 steps.
    EXPECT_EQ(Clock::FileTimeUtcNow(), 116'444'736'000'000'000 + unix * 10);

    // Advancing moves the wall clock and the monotonic clock together, while setting the wall time
    // below leaves the monotonic one at 2 s.
    clock.Advance(2 * kSecond);
    EXPECT_EQ(Clock::MonotonicMicros(), 2 * kSecond);
    EXPECT_EQ(Clock::UnixMicros(), unix + 2 * kSecond);
    clock.set_UnixMicros(unix - 3600 * kSecond);  // the wall clock goes back alone
    EXPECT_EQ(Clock::MonotonicMicros(), 2 * kSecond);
    EXPECT_EQ(Clock::UtcNow().get_Hour(), 12);
    EXPECT_THROW(clock.Advance(-1), ArgumentOutOfRangeError);
}

TEST(Clock, FileTimeOfTheUnixEpoch) {
    ScriptedClock clock(0);
    Clock::ScopedSource scoped(clock);
    EXPECT_EQ(Clock::FileTimeUtcNow(), 116'444'736'000'000'000);
    EXPECT_EQ(Clock::LocalNow().ToString(), "01/01/1970 00:00:00");
}

TEST(Clock, UptimeWrapsAt32Bits) {
    ScriptedClock clock;
    Clock::ScopedSource scoped(clock);
    clock.set_UptimeMillis(0xFFFFFFF0u);
    // The counter starts 16 ms before 2^32 and moves on by 32 ms, so it wraps and reads 16.
    clock.Advance(32'000);
    EXPECT_EQ(Clock::UptimeMillis32(), 16u);
}

TEST(Clock, ScopedSourcePutsThePreviousOneBack) {
    ScriptedClock outer(5 * kSecond);
    ScriptedClock inner(9 * kSecond);
    {
        Clock::ScopedSource first(outer);
        {
            Clock::ScopedSource second(inner);
            EXPECT_EQ(Clock::UnixMicros(), 9 * kSecond);
        }
        EXPECT_EQ(Clock::UnixMicros(), 5 * kSecond);
    }
    EXPECT_NE(&Clock::get_Source(), &outer);
    // SetSource returns the source it replaces, and null stands for the system clock.
    EXPECT_EQ(Clock::SetSource(nullptr), nullptr);  // the system clock was in use
}

TEST(Clock, SystemClockReadsTheRealTime) {
    const int64_t before = Clock::MonotonicMicros();
    const int64_t wallSeconds = Clock::UnixMicros() / kSecond;
    EXPECT_LE(before, Clock::MonotonicMicros());
    // The two clocks are read at different moments and cut to whole seconds, so a few seconds'
    // difference is allowed.
    EXPECT_NEAR(static_cast<double>(wallSeconds), static_cast<double>(std::time(nullptr)), 5.0);
    EXPECT_EQ(Clock::UtcNow().get_Year(),
              DateTime::FromTicks(DateTime::UnixEpochTicks + wallSeconds * 10'000'000).get_Year());
}

}  // namespace
}  // namespace engine
