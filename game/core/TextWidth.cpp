// Full-width and half-width forms, byte by byte over UTF-8 (the mapped characters are all ASCII or
// three-byte sequences, and UTF-8 never hides one inside another).
#include "game/core/TextWidth.h"

#include <cstdint>

namespace game {

namespace {

// Converts between ASCII and full-width characters by shifting code points by a fixed distance.
// Widening writes each mapped character through this encoder: 'A' (0x41) becomes U+FF21, the bytes
// EF BC A1. Narrowing decodes three-byte sequences and shifts back those in the mapped range.
void AppendThreeByte(std::string& out, uint32_t codePoint) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

}  // namespace

std::string TextWidth::ToFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == 0x20) {
            AppendThreeByte(out, 0x3000);
        } else if (byte >= 0x21 && byte <= 0x7E) {
            AppendThreeByte(out, byte + 0xFEE0u);
        } else {
            // Control bytes and the bytes of multi-byte characters pass unchanged, so text that is
            // already full-width stays intact.
            out += c;
        }
    }
    return out;
}

std::string TextWidth::ToHalfWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<uint8_t>(text[i]);
        // A sequence cut off at the end of the text fails the length test and is copied as it is.
        if ((lead & 0xF0) == 0xE0 && i + 2 < text.size()) {
            const auto second = static_cast<uint8_t>(text[i + 1]);
            const auto third = static_cast<uint8_t>(text[i + 2]);
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
                const uint32_t codePoint = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
                if (codePoint == 0x3000) {
                    out += ' ';
                    // Together with the loop's own increment this skips all three bytes.
                    i += 2;
                    continue;
                }
                if (codePoint >= 0xFF01 && codePoint <= 0xFF5E) {
                    out += static_cast<char>(codePoint - 0xFEE0);
                    i += 2;
                    continue;
                }
            }
        }
        // An unmapped three-byte character also ends up here, one byte per round; its later bytes
        // cannot pass the lead test.
        out += text[i];
    }
    return out;
}

}  // namespace game
