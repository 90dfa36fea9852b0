// Base64 text of bytes (RFC 4648 standard alphabet, "=" padding, no line breaks).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Base64 {
public:
    /// The Base64 text of `bytes`: 4 characters per started group of 3 bytes, padded with "=".
    static std::string Encode(std::span<const uint8_t> bytes);
    /// The bytes of a Base64 text. Strict: a length that is not a multiple of 4, a character outside
    /// the alphabet (white space included) or misplaced padding raises `FormatError`.
    static std::vector<uint8_t> Decode(std::string_view text);
};

}  // namespace engine
