// The one-pass choice of a leaf text's binary encoding.
#include "game/data/JsonLeafEncoding.h"

#include <cmath>
#include <limits>

#include "engine/base/NumberText.h"
#include "game/data/JsonEncoder.h"
#include "game/data/JsonNode.h"

namespace game {
namespace {

/// True when `text` is exactly how an int32 is written ("0", or an optional minus, a digit 1-9 and more
/// digits, in range); `value` is that int.
bool IsIntText(std::string_view text, int32_t& value) noexcept {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 10 || digits[0] < '0' || digits[0] > '9' ||
        (digits[0] == '0' && (digits.size() > 1 || negative))) {
        return false;
    }
    int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int32_t>::min() ||
        signedValue > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    value = static_cast<int32_t>(signedValue);
    return true;
}

/// The decimal a number text spells: its sign, its significant digits (no leading or trailing zeros) and
/// its scale (the value is 0.d1d2... x 10^scale). Texts other than [-]digits[.digits][E[+-]digits] spell
/// nothing.
struct Spelled {
    bool negative = false;
    char digits[40] = {};
    int count = 0;
    int scale = 0;
};

bool Spell(std::string_view text, Spelled& out) noexcept {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        out.negative = true;
        ++i;
    }
    bool anyDigit = false;
    bool seenPoint = false;
    int integerDigits = 0;  // digits before the point, leading zeros left out
    bool leading = true;
    int leadingFractionZeros = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (seenPoint) {
                return false;
            }
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        anyDigit = true;
        if (leading && c == '0') {
            if (seenPoint) {
                ++leadingFractionZeros;
            }
            continue;
        }
        leading = false;
        if (out.count >= static_cast<int>(sizeof out.digits)) {
            return false;
        }
        out.digits[out.count++] = c;
        if (!seenPoint) {
            ++integerDigits;
        }
    }
    if (!anyDigit) {
        return false;
    }
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'E' || i + 2 > text.size()) {
            return false;
        }
        ++i;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-') {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == text.size() || text.size() - i > 4) {
            return false;
        }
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

/// The general format of `d` with `precision` digits, as the number formatting writes it.
std::string General(const Spelled& d, int precision) {
    return engine::NumberText::FormatGeneralDigits(
        d.negative, std::string_view(d.digits, static_cast<size_t>(d.count)), d.scale, precision);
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
        // mantissa / 10^k is a binary fraction exactly when 5^k divides the mantissa.
        const int k = -exponent;
        if (k > 27) {
            return false;
        }
        uint64_t five = 1;
        for (int i = 0; i < k; ++i) {
            five *= 5;
        }
        if (mantissa % five != 0) {
            return false;
        }
        magnitude = std::ldexp(static_cast<double>(mantissa / five), -k);
    }
    value = d.negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

JsonLeafEncoding JsonLeafEncoding::Of(std::string_view text) {
    JsonLeafEncoding encoding;
    if (IsIntText(text, encoding.intValue)) {
        encoding.tag = JsonTag::kInt;
        return encoding;
    }
    // The typed writes write the general format, or NaN and the infinities by name: a text in another
    // shape cannot be what they give back, and one whose value a float (or double) holds exactly is.
    if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
        if (const float value = JsonNode::FloatOfText(text); JsonNode::TextOfFloat(value) == text) {
            encoding.tag = JsonTag::kFloat;
            encoding.floatValue = value;
        } else if (const double wide = JsonNode::DoubleOfText(text); JsonNode::TextOfDouble(wide) == text) {
            encoding.tag = JsonTag::kDouble;
            encoding.doubleValue = wide;
        } else {
            encoding.tag = JsonTag::kText;
        }
        return encoding;
    }
    Spelled spelled;
    if (!text.empty() && text.size() <= 32 && Spell(text, spelled)) {
        double exact = 0.0;
        const bool isExact = ExactValue(spelled, exact);
        if (spelled.count <= 7 && General(spelled, 7) == text) {
            if (isExact && std::fabs(exact) <= std::numeric_limits<float>::max() &&
                static_cast<double>(static_cast<float>(exact)) == exact) {
                encoding.tag = JsonTag::kFloat;
                encoding.floatValue = static_cast<float>(exact);
                return encoding;
            }
            const float value = JsonNode::FloatOfText(text);
            if (JsonNode::TextOfFloat(value) == text) {
                encoding.tag = JsonTag::kFloat;
                encoding.floatValue = value;
                return encoding;
            }
        }
        if (spelled.count <= 15 && General(spelled, 15) == text) {
            if (isExact) {
                encoding.tag = JsonTag::kDouble;
                encoding.doubleValue = exact;
                return encoding;
            }
            const double value = JsonNode::DoubleOfText(text);
            if (JsonNode::TextOfDouble(value) == text) {
                encoding.tag = JsonTag::kDouble;
                encoding.doubleValue = value;
                return encoding;
            }
        }
        encoding.tag = JsonTag::kText;
        return encoding;
    }
    if (text == JsonNode::kTrueText || text == JsonNode::kFalseText) {
        encoding.tag = JsonTag::kBool;
        encoding.boolValue = text == JsonNode::kTrueText;
        return encoding;
    }
    encoding.tag = JsonTag::kText;
    return encoding;
}

}  // namespace game
