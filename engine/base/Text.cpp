// UTF-8 decoding, UTF-16 index arithmetic, ordinal comparison and hex digits.
#include "engine/base/Text.h"

#include <algorithm>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Works on UTF-8 bytes while giving positions and order in UTF-16 units. DecodeUtf8Char is the
// base step: the length, index, conversion and repair loops advance by the size it returns, which
// is at least 1 before the end, so they finish even on broken input. As they share its verdict on
// bad bytes, lengths, indices and converted text agree. No position is cached: an index conversion
// walks from the start of the text, so its cost grows with the index.
constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(uint8_t b) noexcept {
    return (b & 0xC0) == 0x80;
}

int32_t UnitsOf(const Utf8Char& c) noexcept {
    return c.codePoint >= 0x10000 ? 2 : 1;
}

bool IsHighSurrogate(char32_t u) noexcept {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) noexcept {
    return u >= 0xDC00 && u <= 0xDFFF;
}

char AsciiLower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsFolded(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Runtime white space: the Latin-1 controls and spaces plus the Unicode space and separator characters.
bool IsWhiteSpace(char32_t c) noexcept {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) {
        return true;
    }
    if (c < 0x1680) {
        return false;
    }
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The first UTF-16 unit of a character decides the order unless both are the same pair lead.
void Utf16UnitsOf(char32_t cp, char16_t out[2], int& count) noexcept {
    if (cp >= 0x10000) {
        // For U+1F600, v is 0xF600: its top ten bits 0x3D give 0xD83D and its low ten bits 0x200
        // give 0xDE00.
        const char32_t v = cp - 0x10000;
        out[0] = static_cast<char16_t>(0xD800 + (v >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        count = 2;
    } else {
        out[0] = static_cast<char16_t>(cp);
        count = 1;
    }
}

void ThrowIndex(const char* what, long long value) {
    throw ArgumentOutOfRangeError(std::string(what) + " " + std::to_string(value) + " is out of range");
}

int32_t IndexOfImpl(std::string_view text, std::string_view value, int32_t startIndex, bool fold) {
    // Converted before the empty-value test so that a bad startIndex raises for an empty value
    // too.
    const size_t from = Utf16IndexToByte(text, startIndex);
    if (value.empty()) {
        return startIndex;
    }
    if (value.size() > text.size()) {
        return -1;
    }
    for (size_t i = from; i + value.size() <= text.size(); ++i) {
        // A match may not begin at a continuation byte, so the tail of a character is not taken
        // for the value.
        if (IsContinuation(static_cast<uint8_t>(text[i]))) {
            continue;
        }
        const std::string_view candidate = text.substr(i, value.size());
        if (fold ? EqualsFolded(candidate, value) : candidate == value) {
            return ByteToUtf16Index(text, i);
        }
    }
    return -1;
}

}  // namespace

// The lead byte sets how many bytes follow and supplies the top bits; each further byte adds six.
// E2 82 AC builds 0x2, 0x82, then 0x20AC, with size 3. A broken sequence ends before the offending
// byte, so E2 82 41 gives U+FFFD with size 2 and the 41 is decoded next as 'A'.
Utf8Char DecodeUtf8Char(std::string_view text, size_t byteIndex) noexcept {
    if (byteIndex >= text.size()) {
        return {0, 0, false};
    }
    const auto* p = reinterpret_cast<const uint8_t*>(text.data()) + byteIndex;
    const size_t left = text.size() - byteIndex;
    const uint8_t b0 = p[0];
    if (b0 < 0x80) {
        return {b0, 1, true};
    }
    int need;
    char32_t cp;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only encode values below 0x80, which take one
    // byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) {
            // After E0, a second byte below 0xA0 would spend three bytes on a value under 0x800;
            // the 0x90 floor after F0 likewise bars values under 0x10000.
            lo = 0xA0;
        } else if (b0 == 0xED) {
            hi = 0x9F;  // no encoded surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) {
            lo = 0x90;
        } else if (b0 == 0xF4) {
            // F4 90 would start at U+110000, past the last code point U+10FFFF.
            hi = 0x8F;
        }
    } else {
        return {kReplacement, 1, false};
    }
    for (int k = 1; k <= need; ++k) {
        if (static_cast<size_t>(k) >= left) {
            return {kReplacement, static_cast<uint32_t>(k), false};
        }
        const uint8_t b = p[k];
        const uint8_t min = k == 1 ? lo : 0x80;
        const uint8_t max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            return {kReplacement, static_cast<uint32_t>(k), false};
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, static_cast<uint32_t>(need + 1), true};
}

// The replacement comes first, so the appended bytes are valid UTF-8 for every input. The branches
// then pick the shortest form, with six bits in each byte after the lead: U+1F600 becomes F0 9F 98
// 80.
void AppendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int32_t Utf16Length(std::string_view text) noexcept {
    int32_t units = 0;
    for (size_t i = 0; i < text.size();) {
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8Char(text, i);
        units += UnitsOf(c);
        i += c.size;
    }
    return units;
}

// Adds up units character by character until the target falls at or inside one. For 'a' followed
// by U+1F600, index 1 gives byte 1, index 2 falls inside the pair and also gives byte 1, and index
// 3 is the end, byte 5.
size_t Utf16IndexToByte(std::string_view text, int32_t index) {
    if (index < 0) {
        ThrowIndex("Index", index);
    }
    int32_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (units == index) {
            return i;
        }
        const Utf8Char c = DecodeUtf8Char(text, i);
        const int32_t n = UnitsOf(c);
        if (units + n > index) {
            return i;  // inside a pair: the pair's start
        }
        units += n;
        i += c.size;
    }
    if (units == index) {
        return text.size();
    }
    ThrowIndex("Index", index);
    // Not reached, since ThrowIndex throws; it is not declared noreturn, so a return value is
    // still written.
    return 0;
}

int32_t ByteToUtf16Index(std::string_view text, size_t byteOffset) {
    if (byteOffset > text.size()) {
        ThrowIndex("Byte offset", static_cast<long long>(byteOffset));
    }
    int32_t units = 0;
    for (size_t i = 0; i < byteOffset;) {
        const Utf8Char c = DecodeUtf8Char(text, i);
        if (i + c.size > byteOffset) {
            break;
        }
        units += UnitsOf(c);
        i += c.size;
    }
    return units;
}

std::string Utf16Substring(std::string_view text, int32_t start, int32_t length) {
    if (start < 0) {
        ThrowIndex("Start index", start);
    }
    if (length < 0) {
        ThrowIndex("Length", length);
    }
    // Summed in 64 bits, since start + length can pass the int32_t maximum.
    const int64_t end = static_cast<int64_t>(start) + length;
    if (end > Utf16Length(text)) {
        ThrowIndex("Start index + length", end);
    }
    // Both ends round down to a pair's start: on U+1F600 alone, (0, 1) gives an empty string and
    // (1, 1) the whole character. The result can thus hold fewer or more units than `length`.
    const size_t from = Utf16IndexToByte(text, start);
    const size_t to = Utf16IndexToByte(text, static_cast<int32_t>(end));
    return std::string(text.substr(from, to - from));
}

std::string Utf16Substring(std::string_view text, int32_t start) {
    return std::string(text.substr(Utf16IndexToByte(text, start)));
}

// Units must come in order, with the same `pending` passed each time. 0xD83D is only stored; a
// following 0xDE00 then gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
void AppendUtf16Unit(std::string& out, char16_t unit, char16_t& pending) {
    if (IsLowSurrogate(unit)) {
        if (pending != 0) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) + (unit - 0xDC00);
            pending = 0;
            AppendUtf8(out, cp);
        } else {
            AppendUtf8(out, kReplacement);
        }
        return;
    }
    // This unit is no low half, so a waiting high half is lone and must go out first to keep the
    // order. Two high halves in a row give one U+FFFD and leave the second waiting.
    FlushUtf16(out, pending);
    if (IsHighSurrogate(unit)) {
        pending = unit;
    } else {
        AppendUtf8(out, unit);
    }
}

void FlushUtf16(std::string& out, char16_t& pending) {
    if (pending != 0) {
        pending = 0;
        AppendUtf8(out, kReplacement);
    }
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    char16_t pending = 0;
    for (char16_t u : units) {
        AppendUtf16Unit(out, u, pending);
    }
    FlushUtf16(out, pending);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: a character of n bytes never gives more than n units.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8Char(text, i);
        char16_t units[2];
        int count = 0;
        Utf16UnitsOf(c.codePoint, units, count);
        out.append(units, static_cast<size_t>(count));
        i += c.size;
    }
    return out;
}

std::string DecodeText(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool little = bytes[0] == 0xFF;
        std::string out;
        out.reserve(bytes.size());
        char16_t pending = 0;
        size_t i = 2;
        for (; i + 1 < bytes.size(); i += 2) {
            const auto unit = static_cast<char16_t>(little ? (bytes[i] | (bytes[i + 1] << 8))
                                                           : ((bytes[i] << 8) | bytes[i + 1]));
            AppendUtf16Unit(out, unit, pending);
        }
        FlushUtf16(out, pending);
        if (i < bytes.size()) {
            AppendUtf8(out, kReplacement);
        }
        return out;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Dropped here because ReplaceInvalidUtf8 would keep the mark as an ordinary character.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return ReplaceInvalidUtf8(std::string(text));
}

size_t Utf8CutPoint(std::string_view text, size_t limit) noexcept {
    if (text.size() <= limit) {
        return text.size();
    }
    // text[cut] is the first byte left out, in range because limit < size. In 61 C3 A9 with limit
    // 2 it is A9, so the cut moves to 1 and leaves out C3 A9 whole.
    size_t cut = limit;
    while (cut > 0 && IsContinuation(static_cast<uint8_t>(text[cut]))) {
        --cut;
    }
    return cut;
}

std::string ReplaceInvalidUtf8(std::string text) {
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Char c = DecodeUtf8Char(text, i);
        if (!c.valid) {
            break;
        }
        i += c.size;
    }
    if (i == text.size()) {
        return text;
    }
    // The prefix already checked is copied at once, and i carries on at the first bad sequence.
    std::string clean(text, 0, i);
    while (i < text.size()) {
        const Utf8Char c = DecodeUtf8Char(text, i);
        if (c.valid) {
            clean.append(text, i, c.size);
        } else {
            AppendUtf8(clean, kReplacement);
        }
        i += c.size;
    }
    return clean;
}

std::string DecodeText(std::string_view bytes) {
    return DecodeText(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// "a,,b" gives "a", "" and "b", and empty text gives one empty field. A plain byte search is
// enough because an ASCII byte never occurs inside a multi-byte character.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void AppendHex(std::string& out, uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

std::string ToHex(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (uint8_t b : bytes) {
        AppendHex(text, b);
    }
    return text;
}

std::string Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Char c = DecodeUtf8Char(text, begin);
        if (!c.valid || !IsWhiteSpace(c.codePoint)) {
            break;
        }
        begin += c.size;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        // Steps back over at most three continuation bytes to a possible lead byte, then decodes
        // forward from there. U+3000, stored as E3 80 80, is found from its last byte this way.
        while (start > begin && end - start < 4 && IsContinuation(static_cast<uint8_t>(text[start]))) {
            --start;
        }
        const Utf8Char c = DecodeUtf8Char(text, start);
        // The decoded character must finish exactly at `end`. In 61 20 80 the step back lands on
        // the space, which ends one byte short, so the stray 80 stays and trimming stops.
        if (!c.valid || start + c.size != end || !IsWhiteSpace(c.codePoint)) {
            break;
        }
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

bool OrdinalEquals(std::string_view a, std::string_view b) noexcept {
    return a == b;
}

bool OrdinalStartsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.starts_with(prefix);
}

bool OrdinalEndsWith(std::string_view text, std::string_view suffix) noexcept {
    return text.ends_with(suffix);
}

int32_t OrdinalIndexOf(std::string_view text, std::string_view value, int32_t startIndex) {
    return IndexOfImpl(text, value, startIndex, false);
}

bool OrdinalContains(std::string_view text, std::string_view value) noexcept {
    return text.find(value) != std::string_view::npos;
}

bool OrdinalEqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    return EqualsFolded(a, b);
}

bool OrdinalStartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && EqualsFolded(text.substr(0, prefix.size()), prefix);
}

bool OrdinalEndsWithIgnoreCase(std::string_view text, std::string_view suffix) noexcept {
    // The size test comes first because the subtraction would wrap for a suffix longer than the
    // text.
    return text.size() >= suffix.size() && EqualsFolded(text.substr(text.size() - suffix.size()), suffix);
}

int32_t OrdinalIndexOfIgnoreCase(std::string_view text, std::string_view value, int32_t startIndex) {
    return IndexOfImpl(text, value, startIndex, true);
}

bool OrdinalContainsIgnoreCase(std::string_view text, std::string_view value) noexcept {
    return IndexOfImpl(text, value, 0, true) >= 0;
}

// Skips the shared prefix by bytes and decodes only around the first difference. U+FFFD (EF BF BD)
// is below U+10000 (F0 90 80 80) in byte order, but its unit 0xFFFD exceeds the lead 0xD800, so
// the result is 1.
int OrdinalCompare(std::string_view a, std::string_view b) noexcept {
    const size_t common = std::min(a.size(), b.size());
    const auto [pa, pb] =
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
    const size_t at = static_cast<size_t>(pa - a.begin());
    if (at == common) {
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    const auto ba = static_cast<uint8_t>(*pa);
    const auto bb = static_cast<uint8_t>(*pb);
    if (ba < 0x80 && bb < 0x80) {
        return ba < bb ? -1 : 1;
    }
    // Back up to the start of the character holding the first difference (the bytes before it are
    // shared), then compare character by character in UTF-16 units.
    size_t i = at;
    // A difference lies at most three bytes into a character, hence the limit; both texts are
    // tested because just one may have a continuation byte here.
    while (i > 0 && at - i < 3 &&
           (IsContinuation(static_cast<uint8_t>(a[i])) || IsContinuation(static_cast<uint8_t>(b[i])))) {
        --i;
    }
    while (i < a.size() && i < b.size()) {
        const Utf8Char ca = DecodeUtf8Char(a, i);
        const Utf8Char cb = DecodeUtf8Char(b, i);
        // Stepping back can land on a character both share: for 41 80 against 41 42 it lands on
        // the 41, which is skipped before 80 and 42 are compared.
        if (ca.size == cb.size && a.substr(i, ca.size) == b.substr(i, cb.size)) {
            i += ca.size;
            continue;
        }
        char16_t ua[2], ub[2];
        int na = 0, nb = 0;
        Utf16UnitsOf(ca.codePoint, ua, na);
        Utf16UnitsOf(cb.codePoint, ub, nb);
        for (int k = 0; k < na && k < nb; ++k) {
            if (ua[k] != ub[k]) {
                return ua[k] < ub[k] ? -1 : 1;
            }
        }
        break;  // the same units from different (invalid) bytes: fall back to byte order
    }
    // ba and bb differ here, so unequal texts never compare as 0: stray bytes 80 and 81 both
    // decode to U+FFFD, and 80 sorts first.
    return ba < bb ? -1 : 1;
}

bool OrdinalLess(std::string_view a, std::string_view b) noexcept {
    return OrdinalCompare(a, b) < 0;
}

}  // namespace engine
