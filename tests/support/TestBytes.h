// Byte helpers for tests: hex text both ways and the bytes of a text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"

namespace engine::test {

/// Lower-case hex of the bytes, no separators.
inline std::string Hex(std::span<const uint8_t> bytes) {
    return ToHex(bytes);
}

/// Bytes of a hex text; blanks are skipped so vectors can be grouped ("00 01 ff").
inline std::vector<uint8_t> FromHex(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        const int value = HexDigitValue(c);
        if (value < 0) {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

/// The bytes of a text as stored.
inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace engine::test
