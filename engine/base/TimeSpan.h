// A signed length of time in 100-ns ticks.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    /// Zero.
    constexpr TimeSpan() = default;
    /// A span of `ticks` 100-ns units.
    constexpr explicit TimeSpan(int64_t ticks) : spanTicks(ticks) {}
    /// hours:minutes:seconds (each may be negative or large; the total must fit, else `OverflowError`).
    TimeSpan(int32_t hours, int32_t minutes, int32_t seconds);
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0);

    /// A span of `ticks` 100-ns units.
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    /// Rounded to the nearest millisecond (halves away from zero); NaN raises `ArgumentError`, a value
    /// out of range `OverflowError`.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    /// The length in 100-ns ticks.
    constexpr int64_t get_Ticks() const { return spanTicks; }
    /// Whole components, each with the sign of the span.
    int32_t get_Days() const { return static_cast<int32_t>(spanTicks / TicksPerDay); }
    int32_t get_Hours() const { return static_cast<int32_t>(spanTicks / TicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(spanTicks / TicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(spanTicks / TicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return static_cast<int32_t>(spanTicks / TicksPerMillisecond % 1000); }
    /// The whole span in the unit, with the fraction.
    double get_TotalDays() const { return static_cast<double>(spanTicks) / TicksPerDay; }
    double get_TotalHours() const { return static_cast<double>(spanTicks) / TicksPerHour; }
    double get_TotalMinutes() const { return static_cast<double>(spanTicks) / TicksPerMinute; }
    double get_TotalSeconds() const { return static_cast<double>(spanTicks) / TicksPerSecond; }
    double get_TotalMilliseconds() const { return static_cast<double>(spanTicks) / TicksPerMillisecond; }

    /// "[-]hh:mm:ss[.fffffff]" with every whole hour counted, so a day and a half is "36:00:00"; the
    /// seven fraction digits appear only when the span is not whole seconds.
    std::string ToString() const;

    /// Sums and differences raise `OverflowError` past the tick range.
    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan operator-() const;
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    int64_t spanTicks = 0;
};

}  // namespace engine
