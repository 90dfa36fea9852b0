// Base64 through mbed TLS, with the strict shape check done here (mbed TLS skips white space).
#include "engine/base/Base64.h"

#include <mbedtls/base64.h>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Converts between bytes and Base64 text, leaving the coding itself to mbed TLS. Decoding first
// checks length, alphabet and padding, then hands the text to the library, whose own failure also
// becomes a FormatError. Both directions size the buffer for the largest result and shrink it to
// the count the library reports.
bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

void CheckShape(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw FormatError("Base64::Decode: the length " + std::to_string(text.size()) +
                          " is not a multiple of 4");
    }
    size_t padding = 0;
    // At most two trailing "=" count as padding. In "A===" the third one from the end falls into
    // the loop below and is refused at index 1.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (size_t i = 0; i + padding < text.size(); ++i) {
        if (!InAlphabet(text[i])) {
            throw FormatError("Base64::Decode: character " +
                              std::to_string(static_cast<unsigned char>(text[i])) + " at " +
                              std::to_string(i) + " is not Base64");
        }
    }
}

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    if (bytes.empty()) {
        return {};
    }
    // The extra byte is for the terminator the encoder writes: 5 bytes need 8 characters, so the
    // buffer has 9, and the resize drops the spare.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(text.data()), text.size(), &written,
                              bytes.data(), bytes.size()) != 0) {
        throw InvalidOperationError("Base64::Encode: the encoder failed");
    }
    text.resize(written);
    return text;
}

std::vector<uint8_t> Base64::Decode(std::string_view text) {
    CheckShape(text);
    if (text.empty()) {
        return {};
    }
    // Padding makes the result shorter than this bound: "TWE=" reserves 3 bytes and yields 2.
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    size_t written = 0;
    const int result =
        mbedtls_base64_decode(bytes.data(), bytes.size(), &written,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size());
    if (result != 0) {
        throw FormatError("Base64::Decode: the text is not valid Base64");
    }
    bytes.resize(written);
    return bytes;
}

}  // namespace engine
