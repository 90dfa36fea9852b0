// A calendar date and time of day in 100-ns ticks since 0001-01-01 00:00, with invariant text forms.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/TimeSpan.h"

namespace engine {

/// Whether a date-time is local time, UTC or neither (the runtime's numbers).
enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    /// Ticks from 0001-01-01 to the Unix epoch and to the file-time epoch (1601-01-01).
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr int64_t FileTimeEpochTicks = 504'911'232'000'000'000;

    /// 0001-01-01 00:00:00, unspecified kind.
    constexpr DateTime() = default;
    /// A calendar date and time; any field out of range (month 13, February 30, hour 24, ...) raises
    /// `ArgumentOutOfRangeError`.
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
             int32_t second = 0, int32_t millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

    /// The date-time `ticks` after 0001-01-01; outside [0, MaxTicks] raises `ArgumentOutOfRangeError`.
    static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    /// Whether `year` (1-9999) is a Gregorian leap year.
    static bool IsLeapYear(int32_t year);
    /// Days in `month` of `year`.
    static int32_t DaysInMonth(int32_t year, int32_t month);

    /// 100-ns ticks since 0001-01-01 00:00, and the kind given at creation.
    int64_t get_Ticks() const { return ticks; }
    DateTimeKind get_Kind() const { return kind; }
    /// The calendar fields.
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerHour % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerMinute % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(ticks / TimeSpan::TicksPerSecond % 60); }
    int32_t get_Millisecond() const {
        return static_cast<int32_t>(ticks / TimeSpan::TicksPerMillisecond % 1000);
    }
    /// 0 Sunday to 6 Saturday.
    int32_t get_DayOfWeek() const { return static_cast<int32_t>((ticks / TimeSpan::TicksPerDay + 1) % 7); }
    /// The time since midnight.
    TimeSpan get_TimeOfDay() const { return TimeSpan(ticks % TimeSpan::TicksPerDay); }

    /// Later (earlier for negative values) date-times of the same kind; the double forms round to the
    /// nearest millisecond. A result outside [0, MaxTicks] raises `ArgumentOutOfRangeError`.
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    DateTime operator+(TimeSpan span) const { return AddTicks(span.get_Ticks()); }
    DateTime operator-(TimeSpan span) const;
    /// The span between two date-times (kinds are not compared or converted).
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks - other.ticks); }

    /// Ordered by ticks alone, as the runtime compares.
    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    std::strong_ordering operator<=>(const DateTime& other) const { return ticks <=> other.ticks; }

    /// "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const;
    /// Custom patterns: yyyy yy y, MMMM MMM MM M, dddd ddd dd d, HH H, hh h, mm m, ss s, f to fffffff,
    /// F to FFFFFFF (trailing zeros dropped), tt t (AM/PM), ':' and '/' as they are, quoted literals
    /// ('...' or "..."), '\' escaping one character, '%' before a single token. A one-letter pattern is
    /// a standard format (d D f F g G M m s t T u y Y). English names; nothing depends on the locale.
    /// Unknown standard formats, offsets (z, K) and more than 7 fraction digits raise `FormatError`.
    std::string ToString(std::string_view pattern) const;

private:
    constexpr DateTime(int64_t value, DateTimeKind dateKind) : ticks(value), kind(dateKind) {}
    void Civil(int32_t& year, int32_t& month, int32_t& day) const;

    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
};

}  // namespace engine
