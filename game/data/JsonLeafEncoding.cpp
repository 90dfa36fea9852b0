// The one-pass choice of a leaf text's binary encoding.
#include "game/data/JsonLeafEncoding.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/base/NumberText.h"
#include "game/data/JsonEncoder.h"
#include "game/data/JsonNode.h"

namespace game {
namespace {

/// The decimal a number text spells: its sign, its significant digits (no leading or trailing zeros) and
/// its scale (the value is 0.d1d2... x 10^scale), and how the text spells it. Texts other than
/// [-]digits[.digits][E[+-]digits] spell nothing.
struct Spelled {
    bool negative = false;
    char digits[40];
    int count = 0;
    int scale = 0;
    // The characters before the point (all of the digits without one), the first of them; the point, the
    // digits after it and the last of them; the exponent's sign ('+', '-' or none), digits and first digit.
    int integerLength = 0;
    char integerFirst = 0;
    bool point = false;
    int fractionLength = 0;
    char fractionLast = 0;
    bool exponent = false;
    char exponentSign = 0;
    int exponentLength = 0;
    char exponentFirst = 0;
};

/// The end of the run of digits in `text` from `from`.
size_t DigitsEnd(std::string_view text, size_t from) noexcept {
    while (from < text.size() && text[from] >= '0' && text[from] <= '9') {
        ++from;
    }
    return from;
}

/// Appends the digits of `text` in [`from`, `to`) to `out`'s significant digits; false when they are
/// more than it holds.
bool TakeDigits(std::string_view text, size_t from, size_t to, Spelled& out) noexcept {
    if (to - from > sizeof out.digits - static_cast<size_t>(out.count)) {
        return false;
    }
    std::memcpy(out.digits + out.count, text.data() + from, to - from);
    out.count += static_cast<int>(to - from);
    return true;
}

bool Spell(std::string_view text, Spelled& out) noexcept {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        out.negative = true;
        ++i;
    }
    // Run by run: the integer digits (leading zeros left out), then after a point the fraction's (its
    // leading zeros too while no digit counted yet).
    const size_t start = i;
    size_t first = start;
    while (first < text.size() && text[first] == '0') {
        ++first;
    }
    const size_t integerEnd = DigitsEnd(text, first);
    if (!TakeDigits(text, first, integerEnd, out)) {
        return false;
    }
    const int integerDigits = out.count;
    bool anyDigit = integerEnd > start;
    int leadingFractionZeros = 0;
    i = integerEnd;
    out.point = i < text.size() && text[i] == '.';
    if (out.point) {
        const size_t fractionStart = i + 1;
        const size_t fractionEnd = DigitsEnd(text, fractionStart);
        size_t significant = fractionStart;
        if (out.count == 0) {
            while (significant < fractionEnd && text[significant] == '0') {
                ++significant;
            }
            leadingFractionZeros = static_cast<int>(significant - fractionStart);
        }
        if (!TakeDigits(text, significant, fractionEnd, out)) {
            return false;
        }
        anyDigit = anyDigit || fractionEnd > fractionStart;
        i = fractionEnd;
        if (i < text.size() && text[i] == '.') {
            return false;
        }
        out.fractionLength = static_cast<int>(i - fractionStart);
        out.fractionLast = out.fractionLength > 0 ? text[i - 1] : '\0';
    }
    if (!anyDigit) {
        return false;
    }
    out.integerLength = static_cast<int>(integerEnd - start);
    out.integerFirst = out.integerLength > 0 ? text[start] : '\0';
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'E' || i + 2 > text.size()) {
            return false;
        }
        ++i;
        out.exponent = true;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-') {
            out.exponentSign = text[i];
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == text.size() || text.size() - i > 4) {
            return false;
        }
        out.exponentLength = static_cast<int>(text.size() - i);
        out.exponentFirst = text[i];
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    while (out.count > 0 && out.digits[out.count - 1] == '0') {
        --out.count;
    }
    out.scale = (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
    return true;
}

/// True when the text `d` was read from is the general format of its decimal with `precision` digits,
/// as `NumberText::FormatGeneralDigits` writes it: "0" for zero; else at most `precision` digits, no
/// trailing zeros after a point and a point only before digits; below 1E-04 and from 1E+precision on, one
/// digit before the point and an exponent with its sign and at least two digits (no more with a leading
/// zero), else no exponent and no leading zeros but the lone one before the point of a value below 1.
bool IsGeneral(const Spelled& d, int precision) noexcept {
    if (d.count == 0) {
        return !d.negative && d.integerLength == 1 && !d.point && !d.exponent;
    }
    if (d.count > precision || (d.point && (d.fractionLength == 0 || d.fractionLast == '0'))) {
        return false;
    }
    const int exponent = d.scale - 1;
    if (exponent > -5 && exponent < precision) {
        return !d.exponent && d.integerLength >= 1 && (d.integerFirst != '0' || d.integerLength == 1);
    }
    return d.exponent && d.integerLength == 1 && d.integerFirst != '0' &&
           d.exponentSign == (exponent < 0 ? '-' : '+') && d.exponentLength >= 2 &&
           (d.exponentLength == 2 || d.exponentFirst != '0');
}

/// True when `value`, the nearest F to the decimal `d`, rounds back to `d` at `precision` significant
/// digits (the typed write's rounding): so when the spacing of F around `value` is below the unit of
/// `d`'s last digit, as then `value` lies within half a unit of `d`; for a power of ten, which `value`
/// may undershoot into the decade below where the unit is ten times smaller, below a tenth of it. False
/// where that does not settle it (also for zero, subnormal and infinite values).
template <typename F>
bool RoundsBack(const Spelled& d, F value, int precision) noexcept {
    using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
    constexpr int kFraction = std::numeric_limits<F>::digits - 1;
    constexpr int kBias = std::numeric_limits<F>::max_exponent - 1;
    constexpr Bits kExponentMask = (Bits{1} << (sizeof(F) * 8 - 1 - kFraction)) - 1;
    const auto biased = static_cast<int>((std::bit_cast<Bits>(value) >> kFraction) & kExponentMask);
    if (biased == 0 || biased == static_cast<int>(kExponentMask)) {
        return false;
    }
    const int spacing = biased - kBias - kFraction;  // log2 of the spacing
    int unit = d.scale - precision;                  // log10 of the last digit's unit
    if (d.count == 1 && d.digits[0] == '1') {
        --unit;
    }
    // 2^spacing < 10^unit, with a margin for the rounding of the product.
    return static_cast<double>(spacing) < static_cast<double>(unit) * 3.321928094887362 - 1e-6;
}

/// The nearest F to `text`, a number in the general format (so the value the typed reads give), when
/// it is finite; false else.
template <typename F>
bool NearestValue(std::string_view text, F& value) noexcept {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

/// For 5^k (k below `kFivePowers`): its inverse modulo 2^64, and the largest multiple of it divided by it.
constexpr int kFivePowers = 28;
struct FivePowers {
    uint64_t inverse[kFivePowers];
    uint64_t limit[kFivePowers];
};
constexpr FivePowers kFives = [] {
    FivePowers powers{};
    uint64_t five = 1;
    uint64_t inverse = 1;
    for (int k = 0; k < kFivePowers; ++k) {
        powers.inverse[k] = inverse;
        powers.limit[k] = std::numeric_limits<uint64_t>::max() / five;
        five *= 5;
        inverse *= 0xCCCCCCCCCCCCCCCDu;  // 5's inverse: 5 x this is 1 modulo 2^64
    }
    return powers;
}();

/// `mantissa` / 10^`k` (k below `kFivePowers`) when it is a binary fraction, which is exactly when 5^k
/// divides the mantissa: the quotient is then the mantissa times the inverse of 5^k modulo 2^64, and small.
bool ExactFraction(uint64_t mantissa, int k, double& magnitude) noexcept {
    const uint64_t quotient = mantissa * kFives.inverse[k];
    if (quotient > kFives.limit[k]) {
        return false;
    }
    magnitude = static_cast<double>(quotient) * std::bit_cast<double>(static_cast<uint64_t>(1023 - k) << 52);
    return true;
}

/// The exact value of `d` when double holds it exactly (and cheaply found out), else nothing.
bool ExactValue(const Spelled& d, double& value) noexcept {
    if (d.count > 15) {
        return false;
    }
    uint64_t mantissa = 0;
    for (int i = 0; i < d.count; ++i) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(d.digits[i] - '0');
    }
    const int exponent = d.scale - d.count;
    constexpr uint64_t kExact = uint64_t{1} << 53;
    double magnitude = 0.0;
    if (exponent >= 0) {
        uint64_t scaled = mantissa;
        for (int i = 0; i < exponent; ++i) {
            if (scaled > kExact / 10) {
                return false;
            }
            scaled *= 10;
        }
        if (scaled >= kExact) {
            return false;
        }
        magnitude = static_cast<double>(scaled);
    } else {
        const int k = -exponent;
        if (k >= kFivePowers || !ExactFraction(mantissa, k, magnitude)) {
            return false;
        }
    }
    value = d.negative ? -magnitude : magnitude;
    return true;
}

/// The end of the run of digits from `p`, whose value it appends to `mantissa` (wrapping past 19 digits).
inline const char* DigitRunEnd(const char* p, const char* end, uint64_t& mantissa) noexcept {
    uint64_t value = mantissa;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit >= 10) {
            break;
        }
        value = value * 10 + digit;
    }
    mantissa = value;
    return p;
}

/// Settles in one scan the encoding of a plain number text, [-]digits or [-]digits.digits, that needs no
/// rounding: an int32 as it is written ("0", or an optional minus, a digit 1-9 and more digits); past
/// int32, a whole number of 10 to 15 digits, which double's general form writes digit for digit and holds
/// exactly while float's would need an exponent; and a decimal in the general form of at most 15
/// significant digits that a double holds exactly, so a float too when it has at most 7 (its value then
/// has at most 24 bits). A text whose digits run into anything but a point or an 'E' is no number,
/// so text. False for every other text, left to the spelled path.
bool PlainNumber(std::string_view text, JsonLeafEncoding& encoding) noexcept {
    const char* const end = text.data() + text.size();
    const bool negative = text[0] == '-';
    const char* const start = text.data() + (negative ? 1 : 0);
    uint64_t mantissa = 0;  // wraps past 19 digits, where it is not used
    const char* p = DigitRunEnd(start, end, mantissa);
    const auto integerLength = static_cast<size_t>(p - start);
    if (integerLength == 0 || (*start == '0' && (integerLength > 1 || (negative && p == end)))) {
        return false;
    }
    if (p == end) {
        if (integerLength <= 10) {
            const int64_t value = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
            if (value >= std::numeric_limits<int32_t>::min() &&
                value <= std::numeric_limits<int32_t>::max()) {
                encoding.tag = JsonTag::kInt;
                encoding.intValue = static_cast<int32_t>(value);
                return true;
            }
        }
        if (integerLength < 10 || integerLength > 15) {
            return false;
        }
        const auto magnitude = static_cast<double>(mantissa);
        encoding.tag = JsonTag::kDouble;
        encoding.doubleValue = negative ? -magnitude : magnitude;
        return true;
    }
    if (*p != '.') {
        return *p != 'E';
    }
    const char* const fraction = p + 1;
    p = DigitRunEnd(fraction, end, mantissa);
    const auto fractionLength = static_cast<size_t>(p - fraction);
    if (p != end) {
        return *p != 'E';
    }
    if (fractionLength == 0 || p[-1] == '0') {
        return false;
    }
    // Below 1 the general form has at most 3 zeros after the point before the first digit.
    size_t significant = integerLength + fractionLength;
    if (*start == '0') {
        const char* first = fraction;
        while (*first == '0') {
            ++first;
        }
        if (first - fraction > 3) {
            return false;
        }
        significant = static_cast<size_t>(end - first);
    }
    if (significant > 15) {
        return false;
    }
    // At most 18 fraction digits here (3 zeros and 15 significant ones).
    double magnitude = 0.0;
    if (!ExactFraction(mantissa, static_cast<int>(fractionLength), magnitude)) {
        return false;
    }
    const double value = negative ? -magnitude : magnitude;
    if (significant <= 7) {
        encoding.tag = JsonTag::kFloat;
        encoding.floatValue = static_cast<float>(value);
    } else {
        encoding.tag = JsonTag::kDouble;
        encoding.doubleValue = value;
    }
    return true;
}

/// Whether the typed write of F (`precision` digits; `read` and `write` its text conversions) gives back
/// `text`, which spells `d`, exactly `exact` when `isExact`; `value` is then the value it writes.
template <typename F>
bool TypedValue(std::string_view text, const Spelled& d, bool isExact, double exact, int precision,
                F (*read)(std::string_view), std::string (*write)(F), F& value) {
    if (!IsGeneral(d, precision)) {
        return false;
    }
    if (isExact && std::fabs(exact) <= std::numeric_limits<F>::max() &&
        static_cast<double>(static_cast<F>(exact)) == exact) {
        value = static_cast<F>(exact);
        return true;
    }
    const bool settled = NearestValue(text, value) && RoundsBack(d, value, precision);
    if (!settled) {
        value = read(text);
    }
    return settled || write(value) == text;
}

}  // namespace

JsonLeafEncoding JsonLeafEncoding::Of(std::string_view text) {
    JsonLeafEncoding encoding;
    encoding.tag = JsonTag::kText;
    if (IsPlainText(text)) {
        return encoding;
    }
    // NaN and the infinities: float's encoding where its write gives the text back, else double's.
    const auto named = [text, &encoding] {
        if (const float value = JsonNode::FloatOfText(text); JsonNode::TextOfFloat(value) == text) {
            encoding.tag = JsonTag::kFloat;
            encoding.floatValue = value;
        } else if (const double wide = JsonNode::DoubleOfText(text); JsonNode::TextOfDouble(wide) == text) {
            encoding.tag = JsonTag::kDouble;
            encoding.doubleValue = wide;
        }
    };
    if (const char first = text[0]; (first < '0' || first > '9') && first != '-') {
        if (text == JsonNode::kTrueText || text == JsonNode::kFalseText) {
            encoding.tag = JsonTag::kBool;
            encoding.boolValue = text == JsonNode::kTrueText;
        } else if (text == "NaN" || text == "Infinity") {
            named();
        }
        return encoding;
    }
    if (PlainNumber(text, encoding)) {
        return encoding;
    }
    if (text == "-Infinity") {
        named();
        return encoding;
    }
    // The typed writes write the general format: a text in another shape cannot be what they give back,
    // and one whose value a float (or double) holds exactly, or rounds back from, is.
    Spelled spelled;
    if (text.size() > 32 || !Spell(text, spelled)) {
        return encoding;
    }
    double exact = 0.0;
    const bool isExact = ExactValue(spelled, exact);
    if (float value = 0.0f;
        TypedValue(text, spelled, isExact, exact, 7, &JsonNode::FloatOfText, &JsonNode::TextOfFloat, value)) {
        encoding.tag = JsonTag::kFloat;
        encoding.floatValue = value;
    } else if (double wide = 0.0; TypedValue(text, spelled, isExact, exact, 15, &JsonNode::DoubleOfText,
                                             &JsonNode::TextOfDouble, wide)) {
        encoding.tag = JsonTag::kDouble;
        encoding.doubleValue = wide;
    }
    return encoding;
}

bool JsonLeafEncoding::IsGeneralForm(std::string_view text, int precision) {
    Spelled spelled;
    return Spell(text, spelled) && IsGeneral(spelled, precision);
}

}  // namespace game
