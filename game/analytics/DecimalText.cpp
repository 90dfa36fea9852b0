// LeadingDecimal: a locale-free, saturating prefix parse.
#include "game/analytics/DecimalText.h"

#include <limits>

namespace game {

// Parses a decimal prefix by hand in one pass over blanks, sign and digits. `ReadDecimal` works on
// a local index and writes `at` and `value` only once a digit was found, so `LeadingDecimal` can
// ignore its result and return the initial 0.
int64_t LeadingDecimal(std::string_view text) noexcept {
    size_t at = 0;
    int64_t value = 0;
    ReadDecimal(text, at, value);
    return value;
}

bool ReadDecimal(std::string_view text, size_t& at, int64_t& value) noexcept {
    size_t i = at;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return false;
    }
    // Accumulated as a negative number, whose range holds the 64-bit minimum.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t accumulated = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tests before multiplying, so nothing overflows: from -922337203685477580 a digit 8 still
        // reaches the minimum, while a 9 saturates. Later digits are still consumed, which puts
        // `at` behind the whole number.
        if (saturated || accumulated < (lowest + digit) / 10) {
            saturated = true;
            continue;
        }
        accumulated = accumulated * 10 - digit;
    }
    at = i;
    if (saturated) {
        value = negative ? lowest : std::numeric_limits<int64_t>::max();
    } else if (negative) {
        value = accumulated;
    } else {
        // The minimum has no positive counterpart, so 9223372036854775808 becomes the maximum
        // instead of overflowing in the negation.
        value = accumulated == lowest ? std::numeric_limits<int64_t>::max() : -accumulated;
    }
    return true;
}

}  // namespace game
