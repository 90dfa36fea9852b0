// Version 4 identifiers: 122 random bits with the version and variant bits set.
#include "engine/base/Guid.h"

#include "engine/base/SecureRandom.h"
#include "engine/base/Text.h"

namespace engine {

// Fills 16 bytes from the secure source, then overwrites six bits with the version and variant
// marks.
Guid Guid::NewGuid() {
    Guid guid;
    SecureRandom::Fill(guid.bytes);
    guid.bytes[6] = static_cast<uint8_t>((guid.bytes[6] & 0x0F) | 0x40);
    // Forces the top two bits to 10: 0xFF becomes 0xBF and 0x00 becomes 0x80.
    guid.bytes[8] = static_cast<uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
    return guid;
}

std::string Guid::ToString() const {
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        AppendHex(text, bytes[i]);
    }
    return text;
}

}  // namespace engine
