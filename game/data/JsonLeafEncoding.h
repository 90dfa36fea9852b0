// JsonLeafEncoding: the binary form's encoding of a leaf and its choice from the leaf's text.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

/// The binary form's tag of a leaf, with the value written after it.
struct JsonLeafEncoding {
    uint8_t tag = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    bool boolValue = false;

    /// The encoding the leaf text `text` takes: the first of int, float, double and bool whose typed
    /// write gives back exactly `text`, else text.
    static JsonLeafEncoding Of(std::string_view text);
    /// True when `text` is none that a typed write gives, told by its first byte: every typed write's
    /// text begins with a digit or a minus, but for the two words, "NaN" and "Infinity".
    static bool IsPlainText(std::string_view text) noexcept {
        if (text.empty()) {
            return true;
        }
        const char first = text[0];
        return (first < '0' || first > '9') && first != '-' && first != 't' && first != 'f' && first != 'N' &&
               first != 'I';
    }
    /// True when `text` is exactly what `engine::NumberText::FormatGeneralDigits` writes with `precision`
    /// (1..40) for the decimal `text` spells ([-]digits[.digits][E[+-]digits]); found without writing it.
    static bool IsGeneralForm(std::string_view text, int precision);
};

}  // namespace game
