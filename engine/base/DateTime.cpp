// Gregorian calendar arithmetic over ticks and the invariant culture's date-time patterns.
#include "engine/base/DateTime.h"

#include <cmath>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Converts between calendar fields and one count of 100-ns ticks, shifts such counts and renders
// them as text. The field constructor folds checked fields into ticks; `Civil` goes back by
// peeling off year cycles, and the date getters and `ToString` rely on it. Additions of doubles
// pass through `RoundedMillisTicks` into `AddTicks`, and shifted results go through `CheckTicks`
// before a value is built. `ToString` replaces a one-letter pattern with its long form and calls
// itself, then handles the pattern one run of equal characters at a time.
constexpr int32_t kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// In both tables month m covers the day numbers from entry m - 1 up to, but not including, entry
// m. Entry 12 is the length of the year and stops the month search in `Civil`.
constexpr int32_t kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr int64_t kDaysPer400Years = 146097;
// A century with 24 leap days. The last century of a 400-year cycle has one day more, which is why
// `Civil` has to cap its quotient.
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// Callers pass -1 for a sum that overflowed, so the negative test reports that case too.
void CheckTicks(int64_t ticks, const char* what) {
    if (ticks < 0 || ticks > DateTime::MaxTicks) {
        throw ArgumentOutOfRangeError(std::string("DateTime::") + what +
                                      ": the result is outside 0001-01-01 to 9999-12-31");
    }
}

// Pads on the left and never cuts: 7 with 2 digits gives "07", 2024 with 3 digits stays "2024".
void AppendPadded(std::string& out, int64_t value, int digits) {
    const std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) {
        out.append(static_cast<size_t>(digits) - text.size(), '0');
    }
    out += text;
}

// The invariant culture's standard formats.
std::string_view StandardPattern(char letter) {
    // Each pattern returned is longer than one character, so the nested `ToString` call does not
    // come back here.
    switch (letter) {
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'M':
        case 'm':
            return "MMMM dd";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        default:
            throw FormatError(std::string("DateTime::ToString: \"") + letter +
                              "\" is not a supported format");
    }
}

}  // namespace

bool DateTime::IsLeapYear(int32_t year) {
    if (year < 1 || year > 9999) {
        throw ArgumentOutOfRangeError("DateTime::IsLeapYear: year " + std::to_string(year) +
                                      " outside 1-9999");
    }
    // 2024 passes by the first two tests, 2000 by the 400 rule, and 1900 fails.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month) {
    if (month < 1 || month > 12) {
        throw ArgumentOutOfRangeError("DateTime::DaysInMonth: month " + std::to_string(month) +
                                      " outside 1-12");
    }
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // For March of a leap year this is 91 - 60 = 31.
    return table[month] - table[month - 1];
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond, DateTimeKind dateKind)
    : kind(dateKind) {
    // The year and month tests must stay ahead of `DaysInMonth`, which raises its own error for
    // bad values; short-circuiting leaves the report to the fuller message below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        throw ArgumentOutOfRangeError("DateTime: " + std::to_string(year) + "-" + std::to_string(month) +
                                      "-" + std::to_string(day) + " " + std::to_string(hour) + ":" +
                                      std::to_string(minute) + ":" + std::to_string(second) + "." +
                                      std::to_string(millisecond) + " is not a valid date-time");
    }
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    const int64_t y = year - 1;
    // Counts the days of the `y` full years before this one, leap days included, then those of
    // this year. For 1970-01-01, `y` is 1969: 718685 + 492 - 19 + 4 = 719162 days, which matches
    // `UnixEpochTicks`.
    const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
    ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
            second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromTicks(int64_t value, DateTimeKind dateKind) {
    CheckTicks(value, "FromTicks");
    return DateTime(value, dateKind);
}

// Splits the day number into 400-, 100-, 4- and 1-year parts, each taken from the remainder of the
// one before. For 0400-12-31 the day number is 146095 + 1 - 1 + 0 = 146096 - 0 when counted from
// 0, so both caps below apply: `y100` drops from 4 to 3, `y4` is 24, `y1` drops from 4 to 3, and
// the remaining 365 is December 31.
void DateTime::Civil(int32_t& year, int32_t& month, int32_t& day) const {
    int64_t n = ticks / TimeSpan::TicksPerDay;
    const int64_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int64_t y100 = n / kDaysPer100Years;
    if (y100 == 4) {
        y100 = 3;  // the last day of a 400-year cycle
    }
    n -= y100 * kDaysPer100Years;
    const int64_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int64_t y1 = n / 365;
    if (y1 == 4) {
        y1 = 3;  // the last day of a leap year
    }
    n -= y1 * 365;
    year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    // `y1` == 3 is a year divisible by 4. With `y4` == 24 it also ends a century, so it is a leap
    // year only in the last century of the cycle: year 400 is, year 100 is not.
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int32_t* table = leap ? kDaysToMonth366 : kDaysToMonth365;
    int32_t m = 1;
    // `n` is now the day of the year from 0. For 59, a common year gives March 1 and a leap year
    // February 29.
    while (n >= table[m]) {
        ++m;
    }
    month = m;
    day = static_cast<int32_t>(n - table[m - 1] + 1);
}

int32_t DateTime::get_Year() const {
    int32_t year, month, day;
    Civil(year, month, day);
    return year;
}

int32_t DateTime::get_Month() const {
    int32_t year, month, day;
    Civil(year, month, day);
    return month;
}

int32_t DateTime::get_Day() const {
    int32_t year, month, day;
    Civil(year, month, day);
    return day;
}

DateTime DateTime::AddTicks(int64_t value) const {
    int64_t sum = 0;
    // The builtin detects overflow without undefined behaviour; -1 then makes `CheckTicks` raise
    // the range error instead of accepting a wrapped sum.
    if (__builtin_add_overflow(ticks, value, &sum)) {
        sum = -1;
    }
    CheckTicks(sum, "AddTicks");
    return DateTime(sum, kind);
}

DateTime DateTime::operator-(TimeSpan span) const {
    int64_t difference = 0;
    // Subtracting directly, rather than adding the negated span, also covers the smallest 64-bit
    // value, which has no positive counterpart.
    if (__builtin_sub_overflow(ticks, span.get_Ticks(), &difference)) {
        difference = -1;
    }
    CheckTicks(difference, "operator-");
    return DateTime(difference, kind);
}

namespace {

int64_t RoundedMillisTicks(double value, double millisPerUnit) {
    // The runtime rounds these additions to whole milliseconds, halves away from zero.
    const double millis = value * millisPerUnit + (value >= 0 ? 0.5 : -0.5);
    constexpr double kLimit = static_cast<double>(DateTime::MaxTicks / TimeSpan::TicksPerMillisecond) + 1;
    // Written as a negation so that NaN, which fails both comparisons, is refused too. The bound
    // also keeps the cast and the multiplication below within 64 bits.
    if (!(millis > -kLimit && millis < kLimit)) {
        throw ArgumentOutOfRangeError("DateTime: the value added is out of range");
    }
    // The cast drops the fraction toward zero, which completes the rounding: 1.5 became 2.0 and
    // gives 2, -1.5 became -2.0 and gives -2.
    return static_cast<int64_t>(millis) * TimeSpan::TicksPerMillisecond;
}

}  // namespace

DateTime DateTime::AddMilliseconds(double value) const {
    return AddTicks(RoundedMillisTicks(value, 1));
}
// Parts under half a millisecond are lost: 0.0004 s is 0.4 ms and adds nothing.
DateTime DateTime::AddSeconds(double value) const {
    return AddTicks(RoundedMillisTicks(value, 1000));
}
DateTime DateTime::AddMinutes(double value) const {
    return AddTicks(RoundedMillisTicks(value, 60'000));
}
DateTime DateTime::AddHours(double value) const {
    return AddTicks(RoundedMillisTicks(value, 3'600'000));
}
DateTime DateTime::AddDays(double value) const {
    return AddTicks(RoundedMillisTicks(value, 86'400'000));
}

std::string DateTime::ToString() const {
    return ToString("MM/dd/yyyy HH:mm:ss");
}

std::string DateTime::ToString(std::string_view pattern) const {
    if (pattern.empty()) {
        return ToString();
    }
    // A lone letter is read as a standard format, so a single custom token needs a `%`: "d" gives
    // the whole date, "%d" just the day.
    if (pattern.size() == 1) {
        return ToString(StandardPattern(pattern[0]));
    }
    int32_t year, month, day;
    Civil(year, month, day);
    const int32_t hour = get_Hour();
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        size_t run = 1;
        // The run length picks the form of a token. Cases that consume a different number of
        // characters overwrite `run`, which moves `i` at the end of the loop.
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        switch (c) {
            case 'y':
                // For 2005, "y" gives "5", "yy" gives "05" and longer runs give the full year.
                if (run <= 2) {
                    AppendPadded(out, year % 100, static_cast<int>(run));
                } else {
                    AppendPadded(out, year, static_cast<int>(run));
                }
                break;
            case 'M':
                if (run <= 2) {
                    AppendPadded(out, month, static_cast<int>(run));
                } else {
                    out += std::string_view(kMonthNames[month - 1])
                               .substr(0, run == 3 ? 3 : std::string_view::npos);
                }
                break;
            case 'd':
                if (run <= 2) {
                    AppendPadded(out, day, static_cast<int>(run));
                } else {
                    out += std::string_view(kDayNames[get_DayOfWeek()])
                               .substr(0, run == 3 ? 3 : std::string_view::npos);
                }
                break;
            case 'H':
                AppendPadded(out, hour, run >= 2 ? 2 : 1);
                break;
            case 'h':
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, run >= 2 ? 2 : 1);
                break;
            case 'm':
                AppendPadded(out, get_Minute(), run >= 2 ? 2 : 1);
                break;
            case 's':
                AppendPadded(out, get_Second(), run >= 2 ? 2 : 1);
                break;
            case 'f':
            case 'F': {
                // Ticks hold seven decimals; past that, `resize` below would append null
                // characters.
                if (run > 7) {
                    throw FormatError("DateTime::ToString: more than 7 fraction digits in \"" +
                                      std::string(pattern) + "\"");
                }
                std::string digits;
                // Extra digits are cut, not rounded: .1290000 s gives "12" for "ff". With `F`, a
                // zero fraction leaves nothing, though a point before it in the pattern stays.
                AppendPadded(digits, ticks % TimeSpan::TicksPerSecond, 7);
                digits.resize(run);
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') {
                        digits.pop_back();
                    }
                }
                out += digits;
                break;
            }
            case 't':
                out += run == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
                break;
            case 'z':
            case 'K':
            case 'g':
                throw FormatError("DateTime::ToString: \"" + std::string(1, c) + "\" is not supported in \"" +
                                  std::string(pattern) + "\"");
            case '\'':
            case '"': {
                const size_t close = pattern.find(c, i + 1);
                if (close == std::string_view::npos) {
                    throw FormatError("DateTime::ToString: an unclosed quote in \"" + std::string(pattern) +
                                      "\"");
                }
                out += pattern.substr(i + 1, close - i - 1);
                // Covers both quotes and the text between them; an empty pair writes nothing and
                // advances by 2.
                run = close - i + 1;
                break;
            }
            case '\\':
                if (i + 1 >= pattern.size()) {
                    throw FormatError("DateTime::ToString: a pattern ends with \"\\\"");
                }
                out += pattern[i + 1];
                // Replaces the counted run, so a doubled backslash writes one backslash.
                run = 2;
                break;
            case '%':
                run = 1;  // marks the next letter as a token of its own
                break;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}

}  // namespace engine
