// Numbers to and from text exactly as the managed runtime's invariant culture writes and reads them.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// Which syntax a float parse accepts; every style allows white space around the number.
enum class NumberStyle {
    Float,           ///< leading sign, digits, decimal point, exponent, "NaN" / "Infinity"
    FloatThousands,  ///< Float plus "," group separators in the integer part (after its first digit)
    Any,             ///< FloatThousands plus a trailing instead of a leading sign
};

/// One argument of a composite format: a number, a bool, a text, an enumeration with a table (its
/// name) or any type with a `ToString()` member (its text).
class FormatArg {
public:
    enum class Kind { Int32, UInt32, Int64, UInt64, Float, Double, Bool, Text };

    FormatArg(bool value) : kind(Kind::Bool), i64(value ? 1 : 0) {}
    FormatArg(char value) : kind(Kind::Text), text(1, value) {}
    FormatArg(float value) : kind(Kind::Float), f64(value) {}
    FormatArg(double value) : kind(Kind::Double), f64(value) {}
    FormatArg(const char* value) : kind(Kind::Text), text(value != nullptr ? value : "") {}
    FormatArg(std::string_view value) : kind(Kind::Text), text(value) {}
    FormatArg(const std::string& value) : kind(Kind::Text), text(value) {}

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            kind = sizeof(T) <= 4 ? Kind::Int32 : Kind::Int64;
            i64 = static_cast<int64_t>(value);
        } else {
            kind = sizeof(T) <= 4 ? Kind::UInt32 : Kind::UInt64;
            u64 = static_cast<uint64_t>(value);
        }
    }

    template <typename E>
    requires std::is_enum_v<E> FormatArg(E value) {
        if constexpr (requires { EnumTableOf(static_cast<E*>(nullptr)); }) {
            kind = Kind::Text;
            text = EnumTableOf(static_cast<E*>(nullptr)).NameOf(static_cast<int64_t>(value));
        } else {
            using U = std::underlying_type_t<E>;
            *this = FormatArg(static_cast<U>(value));
        }
    }

    template <typename T>
    requires requires(const T& v) {
        { v.ToString() } -> std::convertible_to<std::string>;
    }
    FormatArg(const T& value) : kind(Kind::Text), text(value.ToString()) {}

    Kind kind = Kind::Text;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    double f64 = 0;
    std::string text;
};

/// Locale-free number text. Floats print as the runtime prints them: rounded half away from zero from
/// the exact binary value, to 7 significant digits for float and 15 for double, before any format applies.
class NumberText {
public:
    /// Decimal text ("-12"); no group separators.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) static std::string Format(T value) {
        if constexpr (std::is_signed_v<T>) {
            return FormatSigned(static_cast<int64_t>(value));
        } else {
            return FormatUnsigned(static_cast<uint64_t>(value));
        }
    }

    /// General form with up to 7 significant digits, no trailing zeros: "0.1", "1234567", "1.234568E+07",
    /// "1E-05"; exponent form when the decimal exponent is below -4 or at least 7. "NaN", "Infinity",
    /// "-Infinity"; negative zero prints "0".
    static std::string FormatG7(float value);
    /// The same with up to 15 significant digits (exponent form from 1E+15).
    static std::string FormatG15(double value);
    /// General form with `precision` significant digits (1..99, else `FormatError`).
    static std::string FormatGeneral(double value, int precision);
    /// The general form as the two above write it, of the decimal 0.d1d2... x 10^`scale` whose significant
    /// `digits` (no leading or trailing zeros, at most `precision` of them) are given; "0" for none.
    static std::string FormatGeneralDigits(bool negative, std::string_view digits, int scale, int precision);

    /// Fixed point with `digits` decimals ("F2": "1.50"), no grouping; `digits` 0..99 else `FormatError`.
    static std::string FormatFixed(float value, int digits);
    static std::string FormatFixed(double value, int digits);
    static std::string FormatFixed(int32_t value, int digits);
    static std::string FormatFixed(int64_t value, int digits);
    /// Fixed point with "," groups of three ("N2": "1,234.50").
    static std::string FormatNumber(float value, int digits);
    static std::string FormatNumber(double value, int digits);
    static std::string FormatNumber(int32_t value, int digits);
    static std::string FormatNumber(int64_t value, int digits);
    /// A custom pattern of '0' (digit or zero), '#' (digit if any), '.' (decimal point), ',' between
    /// digit placeholders (groups of three), quoted or backslash-escaped literals and other literal
    /// characters ("0.00", "00", "#,##0"). ';', '%' and exponents raise `NotSupportedError`.
    static std::string FormatCustom(float value, std::string_view pattern);
    static std::string FormatCustom(double value, std::string_view pattern);
    static std::string FormatCustom(int32_t value, std::string_view pattern);
    static std::string FormatCustom(int64_t value, std::string_view pattern);

    /// One value with a format text as composite formatting applies it: "" / "G" / "Gn", "D" / "Dn",
    /// "X" / "Xn" (integers), "F" / "Fn", "N" / "Nn", "R" (floats), else a custom pattern.
    static std::string FormatValue(const FormatArg& arg, std::string_view format);

    /// Composite format: "{index[,alignment][:format]}" with "{{" / "}}" for braces; a positive alignment
    /// pads on the left, a negative one on the right (in UTF-16 units). A malformed pattern or an index
    /// without an argument raises `FormatError`.
    template <typename... Args>
    static std::string Format(std::string_view pattern, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return FormatComposite(pattern, {});
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return FormatComposite(pattern, list);
        }
    }
    static std::string FormatComposite(std::string_view pattern, std::span<const FormatArg> args);

    /// White space around, an optional sign, decimal digits. Raises `FormatError` for other text and
    /// `OverflowError` outside the int32 range.
    static int32_t ParseInt32(std::string_view text);
    /// The same without raising: false (and 0) for bad text or overflow.
    static bool TryParseInt32(std::string_view text, int32_t& value) noexcept;

    /// Float syntax (see `NumberStyle`). Raises `FormatError` for bad text and `OverflowError` for a
    /// finite number beyond the type's range; values too small for the type become zero.
    static float ParseFloat(std::string_view text, NumberStyle style = NumberStyle::Float);
    static double ParseDouble(std::string_view text, NumberStyle style = NumberStyle::Float);
    /// The same without raising: false (and 0) for bad text or overflow.
    static bool TryParseFloat(std::string_view text, float& value,
                              NumberStyle style = NumberStyle::Float) noexcept;
    static bool TryParseDouble(std::string_view text, double& value,
                               NumberStyle style = NumberStyle::Float) noexcept;

    /// "True" / "False" in any case with white space around; anything else raises `FormatError`.
    static bool ParseBool(std::string_view text);
    static bool TryParseBool(std::string_view text, bool& value) noexcept;
    /// "True" or "False".
    static const char* BoolText(bool value) noexcept { return value ? "True" : "False"; }

private:
    static std::string FormatSigned(int64_t value);
    static std::string FormatUnsigned(uint64_t value);
};

}  // namespace engine
