// TimeSpan arithmetic with the runtime's overflow checks, and its invariant text.
#include "engine/base/TimeSpan.h"

#include <cmath>
#include <limits>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Builds spans from fractional units or whole components, adds and subtracts them, and prints
// them, keeping each result within the signed 64-bit tick range. The double factories pass through
// FromUnits, which rounds to whole milliseconds before scaling to ticks. The component
// constructors pass through FromTotalMilliseconds, which works in 128 bits and narrows only after
// a range check. Arithmetic that would leave the range throws instead of wrapping.
TimeSpan FromUnits(double value, double ticksPerUnit, const char* what) {
    if (std::isnan(value)) {
        throw ArgumentError(std::string("TimeSpan::") + what + ": the value is NaN");
    }
    // The runtime rounds to whole milliseconds first.
    const double millis = value * (ticksPerUnit / TimeSpan::TicksPerMillisecond);
    // The cast below truncates toward zero, so adding half with the value's sign rounds to
    // nearest: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, and 2.4 becomes 2.9
    // and gives 2.
    const double rounded = millis + (millis >= 0 ? 0.5 : -0.5);
    // The largest whole millisecond count whose product with 10,000 still fits in 64 bits.
    // Checking against it first keeps both the cast and the multiplication in range, and
    // infinities fail it too.
    constexpr double kLimit =
        static_cast<double>(std::numeric_limits<int64_t>::max() / TimeSpan::TicksPerMillisecond);
    if (!(rounded > -kLimit && rounded < kLimit)) {
        throw OverflowError(std::string("TimeSpan::") + what + ": the value is too large for a TimeSpan");
    }
    return TimeSpan(static_cast<int64_t>(rounded) * TimeSpan::TicksPerMillisecond);
}

// The 128-bit total lets extreme components cancel or overflow without harm before the check. The
// largest int32 day count alone is about 1.9e21 ticks, far past the 64-bit limit of about 9.2e18.
TimeSpan FromTotalMilliseconds(__int128 millis) {
    const __int128 ticks = millis * TimeSpan::TicksPerMillisecond;
    if (ticks > std::numeric_limits<int64_t>::max() || ticks < std::numeric_limits<int64_t>::min()) {
        throw OverflowError("TimeSpan: the components are too large for a TimeSpan");
    }
    return TimeSpan(static_cast<int64_t>(ticks));
}

void AppendTwoDigits(std::string& out, int64_t value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

TimeSpan::TimeSpan(int32_t hours, int32_t minutes, int32_t seconds)
    : TimeSpan(FromTotalMilliseconds(
          (static_cast<__int128>(hours) * 3600 + static_cast<__int128>(minutes) * 60 + seconds) * 1000)) {}

// Components are summed with their signs, so 1 day and -1 hour make 23 hours.
TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
    : TimeSpan(
          FromTotalMilliseconds((static_cast<__int128>(days) * 86400 + static_cast<__int128>(hours) * 3600 +
                                 static_cast<__int128>(minutes) * 60 + seconds) *
                                    1000 +
                                milliseconds)) {}

TimeSpan TimeSpan::FromMilliseconds(double value) {
    return FromUnits(value, TicksPerMillisecond, "FromMilliseconds");
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return FromUnits(value, TicksPerSecond, "FromSeconds");
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return FromUnits(value, TicksPerMinute, "FromMinutes");
}
TimeSpan TimeSpan::FromHours(double value) {
    return FromUnits(value, TicksPerHour, "FromHours");
}
TimeSpan TimeSpan::FromDays(double value) {
    return FromUnits(value, TicksPerDay, "FromDays");
}

std::string TimeSpan::ToString() const {
    std::string out;
    // Magnitudes in unsigned arithmetic: the most negative span has no positive counterpart.
    uint64_t magnitude = static_cast<uint64_t>(spanTicks);
    if (spanTicks < 0) {
        out += '-';
        // Unsigned negation wraps by definition, so -1 tick gives 1 and the smallest span gives
        // 2^63.
        magnitude = 0 - magnitude;
    }
    const uint64_t hours = magnitude / TicksPerHour;
    if (hours < 10) {
        out += '0';
    }
    out += std::to_string(hours);
    out += ':';
    AppendTwoDigits(out, static_cast<int64_t>(magnitude / TicksPerMinute % 60));
    out += ':';
    AppendTwoDigits(out, static_cast<int64_t>(magnitude / TicksPerSecond % 60));
    const uint64_t fraction = magnitude % TicksPerSecond;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        out += '.';
        // The remainder is below 10,000,000, so it has at most seven digits and the subtraction
        // cannot wrap. A remainder of 5000 ticks gets three leading zeros and prints as
        // ".0005000".
        out.append(7 - digits.size(), '0');
        out += digits;
    }
    return out;
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    int64_t sum = 0;
    // The builtin reports overflow without performing an undefined signed addition.
    if (__builtin_add_overflow(spanTicks, other.spanTicks, &sum)) {
        throw OverflowError("TimeSpan: the sum is too large for a TimeSpan");
    }
    return TimeSpan(sum);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
    int64_t difference = 0;
    if (__builtin_sub_overflow(spanTicks, other.spanTicks, &difference)) {
        throw OverflowError("TimeSpan: the difference is too large for a TimeSpan");
    }
    return TimeSpan(difference);
}

TimeSpan TimeSpan::operator-() const {
    if (spanTicks == std::numeric_limits<int64_t>::min()) {
        throw OverflowError("TimeSpan: the negation of the smallest span overflows");
    }
    return TimeSpan(-spanTicks);
}

}  // namespace engine
