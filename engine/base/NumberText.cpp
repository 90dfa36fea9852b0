// Number formatting and parsing over std::to_chars / std::from_chars, so no locale is ever consulted.
#include "engine/base/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <system_error>

#include "engine/base/Exception.h"
#include "engine/base/Text.h"

namespace engine {
namespace {

// Converts numbers to text and text to numbers. Formatting first reduces a value to a `Decimal`
// through `ToDecimal` or `FromInteger`, and then `GeneralText`, `FixedText` or `CustomText` lays
// out its digits. `FormatValue` picks among these from a format string, and `FormatComposite`
// calls it for each item of a pattern. Parsing goes through `ScanInt32` and `ScanFloat`, which
// report a `ParseResult`; the throwing forms turn that into an exception and the Try forms into
// false and a zero. Nothing is kept between calls.
constexpr int kFloatDigits = 7;
// Fewer than the 17 digits that tell any two doubles apart, which is why the `R` format checks its
// text by parsing it back.
constexpr int kDoubleDigits = 15;
// The bound for `CheckDigits` and `FormatGeneral`. A format letter in `FormatValue` takes at most
// two digits, so it cannot ask for more.
constexpr int kMaxFormatDigits = 99;

// A rounded decimal: value = 0.digits x 10^scale. Digits carry no leading or trailing zeros; no digits
// means zero.
struct Decimal {
    std::string digits;
    // 123.45 is digits "12345" with scale 3, 1200 is "12" with scale 4, and 0.00123 is "123" with
    // scale -2.
    int scale = 0;
    // May be set while there are no digits, as for -0.0 or a small value rounded away, so code
    // that prints a sign tests the digits as well.
    bool negative = false;
};

// Leaves the value unchanged, because `scale` counts from the front of the digits.
void StripTrailingZeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
}

// Adds one unit in the last place; returns true when the carry ran out of digits ("99" -> "00").
bool IncrementDigits(std::string& digits) {
    // An empty string skips the loop and reports a carry, which `RoundDigits` relies on when it
    // keeps no digits.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// The significand digits and decimal exponent of to_chars' scientific form "d.ddde+XX".
void ScientificDigits(double magnitude, int precision, std::string& digits, int& exponent) {
    // Fits the longest request made here, precision 800: 802 characters for digits and point, and
    // up to five for an exponent such as "e-324".
    std::array<char, 840> buf;
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                      std::chars_format::scientific, precision);
    digits.clear();
    const char* p = buf.data();
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digits.push_back(*p);
        }
    }
    int e = 0;
    // `std::from_chars` takes a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, e);
    exponent = e;
}

// The exact binary value rounded half away from zero to `precision` significant digits. to_chars
// rounds exact ties to even, so a tie (the exact value has precision + 1 digits ending in 5) is found
// from the full expansion and rounded up instead.
Decimal ToDecimal(double value, int precision) {
    Decimal d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        return d;
    }
    std::string longer;
    int longerExp = 0;
    // `precision` counts digits after the point here, so this yields one significant digit more
    // than wanted.
    ScientificDigits(magnitude, precision, longer, longerExp);
    bool tie = false;
    if (longer.back() == '5') {
        std::string exact;
        int exactExp = 0;
        // No double has more than 767 significant digits, so this expansion is exact, and nothing
        // but zeros beyond `longer` proves a tie. For 2.5 at precision 1, `longer` is "25" and the
        // rest zeros, so the result is 3 where `to_chars` alone would give 2.
        ScientificDigits(magnitude, 800, exact, exactExp);
        tie = exactExp == longerExp && exact.find_first_not_of('0', longer.size()) == std::string::npos;
    }
    int exponent = 0;
    if (tie) {
        d.digits = longer.substr(0, static_cast<size_t>(precision));
        exponent = longerExp;
        // For 99.5 at precision 2, "99" turns into "00", then "100", then "10", and the raised
        // exponent makes the value 100.
        if (IncrementDigits(d.digits)) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++exponent;
        }
    } else {
        ScientificDigits(magnitude, precision - 1, d.digits, exponent);
    }
    StripTrailingZeros(d.digits);
    // The scientific form has one digit before the point and `Decimal` has none, hence one more
    // power of ten.
    d.scale = exponent + 1;
    return d;
}

Decimal FromInteger(bool negative, uint64_t magnitude) {
    Decimal d;
    d.negative = negative;
    if (magnitude == 0) {
        return d;
    }
    std::array<char, 24> buf;
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude);
    d.digits.assign(buf.data(), result.ptr);
    // Taken before the zeros go: 1200 has scale 4 and is then cut to "12".
    d.scale = static_cast<int>(d.digits.size());
    StripTrailingZeros(d.digits);
    return d;
}

Decimal FromInt64(int64_t value) {
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude of 2^63
    // does not fit the signed type.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return FromInteger(value < 0, magnitude);
}

// Keeps `keep` significant digits, rounding half away from zero on the digit string.
void RoundDigits(Decimal& d, int keep) {
    if (d.digits.empty() || keep >= static_cast<int>(d.digits.size())) {
        return;
    }
    // The cut lies above the first digit's neighbour, so the value is under half a unit: 0.004
    // (digits "4", scale -2) to one decimal has `keep` -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up && IncrementDigits(d.digits)) {
        d.digits.insert(d.digits.begin(), '1');
        // With `keep` 0 there is no digit to drop. 0.06 (digits "6", scale -1) to one decimal
        // empties the string, gains a "1" and moves to scale 0, which is 0.1.
        if (keep > 0) {
            d.digits.pop_back();
        }
        ++d.scale;
    }
    StripTrailingZeros(d.digits);
}

// Positions outside the stored digits read as '0'. This supplies the zeros stripped from 1200 and
// those between the point and the first digit of 0.05.
char DigitAt(const Decimal& d, long long index) {
    return index >= 0 && index < static_cast<long long>(d.digits.size())
               ? d.digits[static_cast<size_t>(index)]
               : '0';
}

// Null means the value is finite and the caller should go on to its digits.
const char* SpecialText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return nullptr;
}

std::string GeneralText(const Decimal& d, int precision) {
    return NumberText::FormatGeneralDigits(d.negative, d.digits, d.scale, precision);
}

std::string FixedText(Decimal d, int decimals, bool grouped) {
    // Done before the integer part is built, since a carry can raise `scale`. 1234.567 to two
    // decimals keeps 4 + 2 digits, "123457", and prints as "1234.57", or "1,234.57" when grouped.
    RoundDigits(d, d.scale + decimals);
    std::string integer;
    if (d.scale > 0) {
        for (int i = 0; i < d.scale; ++i) {
            integer.push_back(DigitAt(d, i));
        }
    } else {
        integer = "0";
    }
    // Tested after rounding, so -0.001 to two decimals gives "0.00" without a sign.
    std::string out = (d.negative && !d.digits.empty()) ? "-" : "";
    if (grouped) {
        for (size_t i = 0; i < integer.size(); ++i) {
            out.push_back(integer[i]);
            // Digits still to come; a comma goes in wherever that number is a multiple of three.
            const size_t left = integer.size() - 1 - i;
            if (left > 0 && left % 3 == 0) {
                out.push_back(',');
            }
        }
    } else {
        out.append(integer);
    }
    if (decimals > 0) {
        out.push_back('.');
        for (int i = 0; i < decimals; ++i) {
            out.push_back(DigitAt(d, static_cast<long long>(d.scale) + i));
        }
    }
    return out;
}

void CheckDigits(int digits) {
    if (digits < 0 || digits > kMaxFormatDigits) {
        throw FormatError("Format precision " + std::to_string(digits) + " is out of range");
    }
}

// The parts of a custom pattern that decide rounding and padding.
struct CustomLayout {
    int integerPlaceholders = 0;
    int firstIntegerZero = -1;  // placeholder index of the first '0' before the point
    int fractionPlaceholders = 0;
    int lastFractionZero = -1;  // placeholder index of the last '0' after the point
    bool grouped = false;
};

// First pass over a custom pattern, needed because rounding and padding depend on placeholders
// further along. It also rejects what `CustomText` cannot handle, so that pass does no checking of
// its own. "#,##0.00" gives 4 integer placeholders with the first '0' at index 3, 2 fraction
// placeholders with the last '0' at index 1, and grouping.
CustomLayout ScanCustom(std::string_view pattern) {
    CustomLayout layout;
    bool afterPoint = false;
    bool pendingComma = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        switch (c) {
            case '0':
            case '#':
                if (afterPoint) {
                    if (c == '0') {
                        layout.lastFractionZero = layout.fractionPlaceholders;
                    }
                    ++layout.fractionPlaceholders;
                } else {
                    // A comma means grouping once another integer placeholder follows it. One
                    // still pending at the point or at the end of the pattern is a scaling comma
                    // and raises an error.
                    if (pendingComma) {
                        layout.grouped = true;
                        pendingComma = false;
                    }
                    if (c == '0' && layout.firstIntegerZero < 0) {
                        layout.firstIntegerZero = layout.integerPlaceholders;
                    }
                    ++layout.integerPlaceholders;
                }
                break;
            case '.':
                if (!afterPoint) {
                    afterPoint = true;
                    if (pendingComma) {
                        throw NotSupportedError("Scaling commas are not supported in a number pattern");
                    }
                }
                break;
            case ',':
                if (!afterPoint && layout.integerPlaceholders > 0) {
                    pendingComma = true;
                }
                break;
            case '\\':
                // The escaped character is literal, so it must not count as a placeholder.
                ++i;
                break;
            case '\'':
            case '"': {
                const size_t close = pattern.find(c, i + 1);
                if (close == std::string_view::npos) {
                    throw FormatError("Unterminated quote in number pattern");
                }
                i = close;
                break;
            }
            case ';':
            case '%':
                throw NotSupportedError(std::string("'") + c + "' is not supported in a number pattern");
            case 'E':
            case 'e':
                // An 'e' not followed by '0', '+' or '-' is plain text.
                if (i + 1 < pattern.size() &&
                    (pattern[i + 1] == '0' || pattern[i + 1] == '+' || pattern[i + 1] == '-')) {
                    throw NotSupportedError("Exponents are not supported in a number pattern");
                }
                break;
            default:
                break;
        }
    }
    if (pendingComma) {
        throw NotSupportedError("Scaling commas are not supported in a number pattern");
    }
    if (layout.firstIntegerZero < 0) {
        // Without a '0' the index lies past the last placeholder, so no position is padded: "#"
        // prints nothing for zero.
        layout.firstIntegerZero = layout.integerPlaceholders;
    }
    return layout;
}

// Second pass: rounds to the fraction placeholders, then walks the pattern again and writes digits
// in place of placeholders and literal text as it stands. Its handling of quotes and escapes must
// match that of `ScanCustom`, or the placeholder counts would no longer fit.
std::string CustomText(Decimal d, std::string_view pattern) {
    const CustomLayout layout = ScanCustom(pattern);
    RoundDigits(d, d.scale + layout.fractionPlaceholders);
    const int integerDigits = d.scale > 0 ? d.scale : 0;

    // Digits up to the last '0' are shown in any case, and the loop extends this to the last '#'
    // that holds a non-zero digit. For 1.25 with "0.0##" it starts at 1, finds the 5 at index 1
    // and becomes 2, giving "1.25".
    int shownFraction = layout.lastFractionZero + 1;
    for (int j = layout.fractionPlaceholders - 1; j >= shownFraction; --j) {
        if (DigitAt(d, static_cast<long long>(d.scale) + j) != '0') {
            shownFraction = j + 1;
            break;
        }
    }

    std::string out = (d.negative && !d.digits.empty()) ? "-" : "";
    auto emitIntegerDigit = [&](int position) {  // position counted from the units digit
        out.push_back(DigitAt(d, static_cast<long long>(d.scale) - 1 - position));
        // Position 3 is the thousands digit, so the comma follows positions 3, 6 and so on.
        if (layout.grouped && position > 0 && position % 3 == 0) {
            out.push_back(',');
        }
    };
    bool afterPoint = false;
    int integerIndex = 0;
    int fractionIndex = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if ((c == '0' || c == '#') && !afterPoint) {
            const int position = layout.integerPlaceholders - 1 - integerIndex;
            // The first placeholder also takes the digits that have no placeholder of their own:
            // 1234 with "0" writes 1, 2 and 3 here and the 4 below.
            if (integerIndex == 0) {
                for (int extra = integerDigits - 1; extra > position; --extra) {
                    emitIntegerDigit(extra);
                }
            }
            // Beyond the number's own digits, zeros are written from the first '0' on: 7 with
            // "000" gives "007", with "##0" just "7".
            if (position < integerDigits || integerIndex >= layout.firstIntegerZero) {
                emitIntegerDigit(position);
            }
            ++integerIndex;
        } else if (c == '0' || c == '#') {
            if (fractionIndex < shownFraction) {
                out.push_back(DigitAt(d, static_cast<long long>(d.scale) + fractionIndex));
            }
            ++fractionIndex;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
            for (int extra = layout.integerPlaceholders == 0 ? integerDigits - 1 : -1; extra >= 0; --extra) {
                emitIntegerDigit(extra);  // no integer placeholders: the integer digits go before the point
            }
            // The point is left out when no fraction digit follows: 3 with "0.##" gives "3".
            if (shownFraction > 0) {
                out.push_back('.');
            }
        } else if (c == ',') {
            continue;
        } else if (c == '\\') {
            if (i + 1 < pattern.size()) {
                out.push_back(pattern[++i]);
            }
        } else if (c == '\'' || c == '"') {
            const size_t close = pattern.find(c, i + 1);
            // `close` is a real position here, because `ScanCustom` has already refused an
            // unterminated quote.
            out.append(pattern.substr(i + 1, close - i - 1));
            i = close;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Both floating kinds carry their value in `f64`; the kind decides how many digits are kept.
Decimal FloatDecimal(const FormatArg& arg) {
    return ToDecimal(arg.f64, arg.kind == FormatArg::Kind::Float ? kFloatDigits : kDoubleDigits);
}

bool IsFloatKind(FormatArg::Kind kind) {
    return kind == FormatArg::Kind::Float || kind == FormatArg::Kind::Double;
}

// Kinds other than the two signed ones are read from `u64` and cannot be negative. `FormatValue`
// deals with Bool, Text and floating values before it calls this.
Decimal IntegerDecimal(const FormatArg& arg) {
    switch (arg.kind) {
        case FormatArg::Kind::Int32:
        case FormatArg::Kind::Int64:
            return FromInt64(arg.i64);
        default:
            return FromInteger(false, arg.u64);
    }
}

std::string HexText(const FormatArg& arg, int digits, bool upper) {
    uint64_t bits = 0;
    switch (arg.kind) {
        case FormatArg::Kind::Int32:
            // Narrowed to 32 bits first, so -1 gives eight f digits and not sixteen.
            bits = static_cast<uint32_t>(static_cast<int32_t>(arg.i64));
            break;
        case FormatArg::Kind::Int64:
            bits = static_cast<uint64_t>(arg.i64);
            break;
        default:
            bits = arg.u64;
            break;
    }
    std::array<char, 24> buf;
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), bits, 16);
    std::string text(buf.data(), result.ptr);
    if (upper) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'f') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
    }
    // `digits` is -1 when the format named no width; the signed comparison then adds nothing. 255
    // with "X4" gives "00FF".
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    }
    return text;
}

bool IsNumberWhite(char c) {
    // The range covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimNumberWhite(std::string_view text) {
    while (!text.empty() && IsNumberWhite(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsNumberWhite(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

enum class ParseResult { Ok, Format, Overflow };

ParseResult ScanInt32(std::string_view text, int32_t& value) {
    value = 0;
    const std::string_view s = TrimNumberWhite(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) {
        return ParseResult::Format;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i])) {
            return ParseResult::Format;
        }
        magnitude = magnitude * 10 + static_cast<uint64_t>(s[i] - '0');
        // Capping at 2^31 keeps long input from wrapping the 64-bit value. The scan still goes on,
        // so "99999999999x" is reported as badly formed and not as an overflow.
        if (magnitude > 2147483648ull) {
            overflow = true;
            magnitude = 2147483648ull;
        }
    }
    // 2147483648 is accepted with a minus sign, as the smallest int32, and overflows without one.
    if (overflow || (!negative && magnitude > 2147483647ull)) {
        return ParseResult::Overflow;
    }
    // Negated while unsigned, since 2147483648 has no positive int32 form.
    value = negative ? static_cast<int32_t>(0 - magnitude) : static_cast<int32_t>(magnitude);
    return ParseResult::Ok;
}

template <typename F>
ParseResult ScanFloat(std::string_view text, NumberStyle style, F& value) {
    value = 0;
    const std::string_view trimmed = TrimNumberWhite(text);
    // These words must match exactly, including case, once outer white space is gone.
    if (trimmed == "NaN") {
        value = std::numeric_limits<F>::quiet_NaN();
        return ParseResult::Ok;
    }
    if (trimmed == "Infinity" || trimmed == "-Infinity") {
        value = trimmed[0] == '-' ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return ParseResult::Ok;
    }
    const std::string_view s = trimmed;
    size_t i = 0;
    bool negative = false;
    bool signSeen = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        signSeen = true;
        ++i;
    }
    // The text handed to `std::from_chars`, rebuilt without group commas and without a sign, as
    // that function takes neither commas nor a plus.
    std::string normal;
    bool anyDigit = false;
    bool point = false;
    int decimalExponent = 0;  // position of the first non-zero digit relative to the point
    bool nonZero = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            normal.push_back(c);
            anyDigit = true;
            if (!nonZero && c != '0') {
                nonZero = true;
            }
            // "123.4" ends with 3 and "0.001" with -2. The number serves one purpose: telling
            // overflow from underflow when the conversion is out of range.
            if (!point && nonZero) {
                ++decimalExponent;
            } else if (point && !nonZero) {
                --decimalExponent;
            }
        } else if (c == '.' && !point) {
            point = true;
            normal.push_back('.');
        } else if (c == ',' && style != NumberStyle::Float && anyDigit && !point) {
            // Group sizes are not checked: after a first digit commas are dropped wherever they
            // stand before the point, so "1,2,3" reads as 123. In `Float` style a comma ends the
            // number and the text is refused.
            continue;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return ParseResult::Format;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        const size_t digitsStart = j;
        while (j < s.size() && IsDigit(s[j])) {
            ++j;
        }
        // Without exponent digits `i` stays on the 'e', and the end check below refuses text such
        // as "1e".
        if (j > digitsStart) {
            std::string_view digits = s.substr(digitsStart, j - digitsStart);
            // Leading zeros go first so that the length test measures size: "1e0000005" has
            // exponent 5.
            while (digits.size() > 1 && digits.front() == '0') {
                digits.remove_prefix(1);
            }
            int exponent = 0;
            if (digits.size() > 6) {
                exponent = 999999;  // far beyond any range; keeps the sum below from overflowing
            } else {
                std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
            }
            normal.push_back('e');
            if (expNegative) {
                normal.push_back('-');
            }
            normal.append(NumberText::Format(exponent));
            decimalExponent += expNegative ? -exponent : exponent;
            i = j;
        }
    }
    // `Any` also takes a sign after the number when none came before it, with white space between
    // if need be: "5 -" is -5.
    if (style == NumberStyle::Any && !signSeen) {
        while (i < s.size()) {
            if (IsNumberWhite(s[i])) {
                ++i;
            } else if (!signSeen && (s[i] == '+' || s[i] == '-')) {
                negative = s[i] == '-';
                signSeen = true;
                ++i;
            } else {
                break;
            }
        }
    }
    if (i != s.size()) {
        return ParseResult::Format;
    }
    F magnitude = 0;
    const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), magnitude);
    // Covers text that passed the scan but that the conversion did not use to its end.
    if (result.ptr != normal.data() + normal.size()) {
        return ParseResult::Format;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // "1e999" has decimal exponent 1000 and overflows; "1e-999" has -998 and quietly becomes
        // zero.
        if (nonZero && decimalExponent > 0) {
            return ParseResult::Overflow;
        }
        magnitude = 0;
    } else if (std::isinf(magnitude)) {
        return ParseResult::Overflow;
    }
    value = negative ? -magnitude : magnitude;
    return ParseResult::Ok;
}

// Turns the scan's outcome into a value or an exception; `typeName` serves the overflow message
// alone.
template <typename F>
F ParseFloating(std::string_view text, NumberStyle style, const char* typeName) {
    F value = 0;
    switch (ScanFloat(text, style, value)) {
        case ParseResult::Ok:
            return value;
        case ParseResult::Overflow:
            throw OverflowError(std::string("Value was either too large or too small for a ") + typeName +
                                ": \"" + std::string(text) + "\"");
        default:
            throw FormatError("Input string was not in a correct format: \"" + std::string(text) + "\"");
    }
}

// Reads decimal digits from `pos` and leaves `pos` on the first character after them. The limit is
// tested at each digit, so the value stays small however long the input is, and a missing number
// is an error.
size_t ParseFormatNumber(std::string_view pattern, size_t& pos, const char* what) {
    const size_t start = pos;
    size_t value = 0;
    while (pos < pattern.size() && IsDigit(pattern[pos])) {
        value = value * 10 + static_cast<size_t>(pattern[pos] - '0');
        if (value >= 1000000) {
            throw FormatError(std::string("Composite format ") + what + " is too large");
        }
        ++pos;
    }
    if (pos == start) {
        throw FormatError(std::string("Composite format item lacks its ") + what);
    }
    return value;
}

void SkipSpaces(std::string_view pattern, size_t& pos) {
    while (pos < pattern.size() && pattern[pos] == ' ') {
        ++pos;
    }
}

// The precision is checked before the special values, so a bad one raises an error even for NaN.
// Integer callers pass 0 as `value`, which lets them through to the digits.
std::string FixedOrNumber(const Decimal& d, double value, int digits, bool grouped) {
    CheckDigits(digits);
    if (const char* special = SpecialText(value)) {
        return special;
    }
    return FixedText(d, digits, grouped);
}

}  // namespace

std::string NumberText::FormatSigned(int64_t value) {
    std::array<char, 24> buf;
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), result.ptr);
}

std::string NumberText::FormatUnsigned(uint64_t value) {
    std::array<char, 24> buf;
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), result.ptr);
}

std::string NumberText::FormatG7(float value) {
    if (const char* special = SpecialText(value)) {
        return special;
    }
    // Widening to double is exact but exposes the float's own error, as in 0.100000001490116 for
    // 0.1f; seven digits bring back "0.1".
    return GeneralText(ToDecimal(value, kFloatDigits), kFloatDigits);
}

std::string NumberText::FormatG15(double value) {
    if (const char* special = SpecialText(value)) {
        return special;
    }
    return GeneralText(ToDecimal(value, kDoubleDigits), kDoubleDigits);
}

std::string NumberText::FormatGeneralDigits(bool negative, std::string_view digits, int scale,
                                            int precision) {
    if (digits.empty()) {
        // Zero loses its sign here, so -0.0 prints as "0".
        return "0";
    }
    std::string out = negative ? "-" : "";
    const int exponent = scale - 1;
    const int count = static_cast<int>(digits.size());
    // Plain notation covers exponents from -4 up to `precision` - 1. 0.0001 (digits "1", scale -3)
    // prints as "0.0001" while 0.00001 becomes "1E-05", and at precision 7 ten million becomes
    // "1E+07".
    if (exponent > -5 && exponent < precision) {
        if (scale > 0) {
            for (int i = 0; i < scale; ++i) {
                out.push_back(i < count ? digits[static_cast<size_t>(i)] : '0');
            }
            if (count > scale) {
                out.push_back('.');
                out.append(digits.substr(static_cast<size_t>(scale)));
            }
        } else {
            out.append("0.");
            out.append(static_cast<size_t>(-scale), '0');
            out.append(digits);
        }
        return out;
    }
    out.push_back(digits[0]);
    if (count > 1) {
        out.push_back('.');
        out.append(digits.substr(1));
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits.
    if (magnitude < 10) {
        out.push_back('0');
    }
    out.append(Format(magnitude));
    return out;
}

std::string NumberText::FormatGeneral(double value, int precision) {
    if (precision < 1 || precision > kMaxFormatDigits) {
        throw FormatError("General precision " + std::to_string(precision) + " is out of range");
    }
    if (const char* special = SpecialText(value)) {
        return special;
    }
    return GeneralText(ToDecimal(value, precision), precision);
}

std::string NumberText::FormatFixed(float value, int digits) {
    return FixedOrNumber(ToDecimal(value, kFloatDigits), value, digits, false);
}
std::string NumberText::FormatFixed(double value, int digits) {
    return FixedOrNumber(ToDecimal(value, kDoubleDigits), value, digits, false);
}
std::string NumberText::FormatFixed(int32_t value, int digits) {
    return FixedOrNumber(FromInt64(value), 0, digits, false);
}
std::string NumberText::FormatFixed(int64_t value, int digits) {
    return FixedOrNumber(FromInt64(value), 0, digits, false);
}

std::string NumberText::FormatNumber(float value, int digits) {
    return FixedOrNumber(ToDecimal(value, kFloatDigits), value, digits, true);
}
std::string NumberText::FormatNumber(double value, int digits) {
    return FixedOrNumber(ToDecimal(value, kDoubleDigits), value, digits, true);
}
std::string NumberText::FormatNumber(int32_t value, int digits) {
    return FixedOrNumber(FromInt64(value), 0, digits, true);
}
std::string NumberText::FormatNumber(int64_t value, int digits) {
    return FixedOrNumber(FromInt64(value), 0, digits, true);
}

std::string NumberText::FormatCustom(float value, std::string_view pattern) {
    if (const char* special = SpecialText(value)) {
        return special;
    }
    return CustomText(ToDecimal(value, kFloatDigits), pattern);
}
std::string NumberText::FormatCustom(double value, std::string_view pattern) {
    if (const char* special = SpecialText(value)) {
        return special;
    }
    return CustomText(ToDecimal(value, kDoubleDigits), pattern);
}
std::string NumberText::FormatCustom(int32_t value, std::string_view pattern) {
    return CustomText(FromInt64(value), pattern);
}
std::string NumberText::FormatCustom(int64_t value, std::string_view pattern) {
    return CustomText(FromInt64(value), pattern);
}

// Formats one argument by a format string. Bool, Text, NaN and the infinities ignore the format,
// even an invalid one. An empty format gives the general form, a letter with up to two digits
// picks a standard form, and anything else is taken as a custom pattern.
std::string NumberText::FormatValue(const FormatArg& arg, std::string_view format) {
    using Kind = FormatArg::Kind;
    if (arg.kind == Kind::Bool) {
        return BoolText(arg.i64 != 0);
    }
    if (arg.kind == Kind::Text) {
        return arg.text;
    }
    const bool isFloat = IsFloatKind(arg.kind);
    if (isFloat) {
        if (const char* special = SpecialText(arg.f64)) {
            return special;
        }
    }
    const int defaultPrecision = arg.kind == Kind::Float ? kFloatDigits : kDoubleDigits;
    if (format.empty()) {
        if (isFloat) {
            return GeneralText(FloatDecimal(arg), defaultPrecision);
        }
        // With this precision the exponent test in `FormatGeneralDigits` holds for any integer, so
        // integers print in full.
        return GeneralText(IntegerDecimal(arg), std::numeric_limits<int>::max());
    }
    // "F2" qualifies, while "0.00" and the four-character "F100" go to `CustomText`.
    const bool standard =
        format.size() <= 3 &&
        ((format[0] >= 'A' && format[0] <= 'Z') || (format[0] >= 'a' && format[0] <= 'z')) &&
        format.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    if (!standard) {
        return CustomText(isFloat ? FloatDecimal(arg) : IntegerDecimal(arg), format);
    }
    const char letter = format[0];
    // -1 stands for no digits given, which keeps "F" (two decimals) apart from "F0" (none).
    int precision = -1;
    if (format.size() > 1) {
        precision = 0;
        std::from_chars(format.data() + 1, format.data() + format.size(), precision);
    }
    switch (letter) {
        case 'G':
        case 'g': {
            if (isFloat) {
                // "G0" means the same as a bare "G".
                const int digits = precision > 0 ? precision : defaultPrecision;
                return GeneralText(ToDecimal(arg.f64, digits), digits);
            }
            Decimal d = IntegerDecimal(arg);
            if (precision <= 0) {
                return GeneralText(d, std::numeric_limits<int>::max());
            }
            // 12345 with "G2" is cut to "12" at scale 5; its exponent 4 is not below 2, so it
            // prints as "1.2E+04".
            RoundDigits(d, precision);
            return GeneralText(d, precision);
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            const int digits = precision < 0 ? 2 : precision;
            CheckDigits(digits);
            return FixedText(isFloat ? FloatDecimal(arg) : IntegerDecimal(arg), digits,
                             letter == 'N' || letter == 'n');
        }
        case 'D':
        case 'd': {
            if (isFloat) {
                break;
            }
            const Decimal d = IntegerDecimal(arg);
            // The sign is left off until the zeros are in, so -5 with "D3" gives "-005".
            std::string digits = FixedText(Decimal{d.digits, d.scale, false}, 0, false);
            if (static_cast<int>(digits.size()) < precision) {
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            }
            return (d.negative && !d.digits.empty()) ? "-" + digits : digits;
        }
        case 'X':
        case 'x':
            if (isFloat) {
                break;
            }
            return HexText(arg, precision, letter == 'X');
        case 'R':
        case 'r': {
            if (!isFloat) {
                break;
            }
            // Tries the shorter default text first and keeps it if it parses back to the same
            // value. Otherwise 9 digits are enough to identify any float and 17 any double: one
            // third as a double fails at 15 digits and prints as "0.33333333333333331".
            if (arg.kind == Kind::Float) {
                const std::string text = GeneralText(FloatDecimal(arg), kFloatDigits);
                float back = 0;
                if (ScanFloat(text, NumberStyle::Float, back) == ParseResult::Ok &&
                    back == static_cast<float>(arg.f64)) {
                    return text;
                }
                return GeneralText(ToDecimal(arg.f64, 9), 9);
            }
            const std::string text = GeneralText(FloatDecimal(arg), kDoubleDigits);
            double back = 0;
            if (ScanFloat(text, NumberStyle::Float, back) == ParseResult::Ok && back == arg.f64) {
                return text;
            }
            return GeneralText(ToDecimal(arg.f64, 17), 17);
        }
        case 'C':
        case 'c':
        case 'E':
        case 'e':
        case 'P':
        case 'p':
            throw NotSupportedError("Number format \"" + std::string(format) + "\" is not supported");
        default:
            break;
    }
    // Reached by unknown letters, by D and X on floating values, and by R on integers.
    throw FormatError("Format specifier \"" + std::string(format) + "\" is invalid");
}

// Copies literal text and replaces each item of the form {index,width:format}, where the last two
// parts are optional. "{0,6:F2}" with 3.14159 writes two spaces and "3.14". Doubled braces stand
// for single ones, and a malformed item raises `FormatError` with no partial result returned.
std::string NumberText::FormatComposite(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    size_t pos = 0;
    while (pos < pattern.size()) {
        const char c = pattern[pos];
        if (c == '}') {
            if (pos + 1 < pattern.size() && pattern[pos + 1] == '}') {
                out.push_back('}');
                pos += 2;
                continue;
            }
            throw FormatError("Unmatched '}' in composite format \"" + std::string(pattern) + "\"");
        }
        if (c != '{') {
            out.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 < pattern.size() && pattern[pos + 1] == '{') {
            out.push_back('{');
            pos += 2;
            continue;
        }
        ++pos;
        const size_t index = ParseFormatNumber(pattern, pos, "index");
        SkipSpaces(pattern, pos);
        long long width = 0;
        if (pos < pattern.size() && pattern[pos] == ',') {
            ++pos;
            SkipSpaces(pattern, pos);
            bool left = false;
            if (pos < pattern.size() && pattern[pos] == '-') {
                left = true;
                ++pos;
            }
            width = static_cast<long long>(ParseFormatNumber(pattern, pos, "alignment"));
            // A negative width puts the padding after the text, a positive one before it.
            if (left) {
                width = -width;
            }
            SkipSpaces(pattern, pos);
        }
        std::string_view format;
        if (pos < pattern.size() && pattern[pos] == ':') {
            const size_t start = ++pos;
            while (pos < pattern.size() && pattern[pos] != '}') {
                // The format part runs to the first '}', and an opening brace within it is
                // refused, so a format cannot contain braces.
                if (pattern[pos] == '{') {
                    throw FormatError("'{' inside a format item of \"" + std::string(pattern) + "\"");
                }
                ++pos;
            }
            format = pattern.substr(start, pos - start);
        }
        if (pos >= pattern.size() || pattern[pos] != '}') {
            throw FormatError("Unterminated format item in \"" + std::string(pattern) + "\"");
        }
        ++pos;
        if (index >= args.size()) {
            throw FormatError("Format item {" + std::to_string(index) + "} has no argument (" +
                              std::to_string(args.size()) + " given)");
        }
        const std::string text = FormatValue(args[index], format);
        // Width counts UTF-16 units and not bytes, so text outside ASCII is not padded short. Text
        // longer than the width is written whole.
        const long long pad = (width < 0 ? -width : width) - Utf16Length(text);
        if (width > 0 && pad > 0) {
            out.append(static_cast<size_t>(pad), ' ');
        }
        out.append(text);
        if (width < 0 && pad > 0) {
            out.append(static_cast<size_t>(pad), ' ');
        }
    }
    return out;
}

int32_t NumberText::ParseInt32(std::string_view text) {
    int32_t value = 0;
    switch (ScanInt32(text, value)) {
        case ParseResult::Ok:
            return value;
        case ParseResult::Overflow:
            throw OverflowError("Value was either too large or too small for an Int32: \"" +
                                std::string(text) + "\"");
        default:
            throw FormatError("Input string was not in a correct format: \"" + std::string(text) + "\"");
    }
}

bool NumberText::TryParseInt32(std::string_view text, int32_t& value) noexcept {
    if (ScanInt32(text, value) == ParseResult::Ok) {
        return true;
    }
    value = 0;
    return false;
}

float NumberText::ParseFloat(std::string_view text, NumberStyle style) {
    return ParseFloating<float>(text, style, "Single");
}

double NumberText::ParseDouble(std::string_view text, NumberStyle style) {
    return ParseFloating<double>(text, style, "Double");
}

// `ScanFloat` builds a string and may run out of memory; without the catch that exception would
// end the process, as the function is `noexcept`. Overflow counts as failure, while a number too
// small for a float succeeds with zero.
bool NumberText::TryParseFloat(std::string_view text, float& value, NumberStyle style) noexcept {
    try {
        if (ScanFloat(text, style, value) == ParseResult::Ok) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    value = 0;
    return false;
}

bool NumberText::TryParseDouble(std::string_view text, double& value, NumberStyle style) noexcept {
    try {
        if (ScanFloat(text, style, value) == ParseResult::Ok) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    value = 0;
    return false;
}

bool NumberText::ParseBool(std::string_view text) {
    bool value = false;
    if (!TryParseBool(text, value)) {
        throw FormatError("String was not recognized as a valid Boolean: \"" + std::string(text) + "\"");
    }
    return value;
}

// Takes "True" and "False" in any case, after trimming. The return value tells whether the text
// was recognised: "false" returns true and sets `value` to false, while "1" returns false.
bool NumberText::TryParseBool(std::string_view text, bool& value) noexcept {
    value = false;
    std::string trimmed;
    try {
        trimmed = Trim(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (OrdinalEqualsIgnoreCase(trimmed, "True")) {
        value = true;
        return true;
    }
    return OrdinalEqualsIgnoreCase(trimmed, "False");
}

}  // namespace engine
