// PercentText: %XX for every byte outside a small plain set, and back.
#include "platform/device/PercentText.h"

#include "engine/base/Text.h"

namespace device {
namespace {

// Turns arbitrary bytes into text made of letters, digits, "_", "-" and %XX groups, and turns such
// text back; both directions work byte by byte and keep no state.
bool IsPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string PercentEncode(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (IsPlain(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            // The high four bits come first: a slash, 0x2F, becomes %2F.
            text += hex[c >> 4];
            text += hex[c & 15];
        }
    }
    return text;
}

bool PercentDecode(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must be there: for "%4", i + 2 equals the size of 2 and decoding fails,
        // leaving in bytes what was decoded so far.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int high = engine::HexDigitValue(text[i + 1]);
        const int low = engine::HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

}  // namespace device
