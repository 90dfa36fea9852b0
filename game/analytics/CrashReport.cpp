// CrashReport: bounded appends and number texts by hand (printf may allocate).
#include "game/analytics/CrashReport.h"

#include <cstring>

namespace game {

// Builds text in a fixed buffer with memcpy and hand-made digits, without touching the heap. Each
// append ends in the sized `Append`, which cuts the piece to the room left and keeps `length` and
// the closing NUL in step. `Limit` takes text back from the end in the same way.
void CrashReport::Clear() {
    length = 0;
    text[0] = '\0';
}

void CrashReport::Append(const char* piece, size_t size) {
    if (piece == nullptr) {
        return;
    }
    // One byte stays reserved for the NUL: at length 49150 the room is 1, so a 5-byte piece adds 1
    // byte.
    const size_t room = Capacity - 1 - length;
    const size_t taken = size < room ? size : room;
    std::memcpy(text + length, piece, taken);
    length += taken;
    text[length] = '\0';
}

void CrashReport::Append(const char* piece) {
    Append(piece, piece ? std::strlen(piece) : 0);
}

void CrashReport::AppendPadded(const char* piece, size_t width, size_t limit) {
    const size_t size = piece ? std::strlen(piece) : 0;
    const size_t shown = size < limit ? size : limit;
    Append(piece, shown);
    for (size_t i = shown; i < width; ++i) {
        Append(" ", 1);
    }
}

const char* CrashReport::Decimal(int64_t value, char* buffer, size_t capacity) {
    char digits[24];
    size_t at = sizeof digits;
    digits[--at] = '\0';
    // Negating in unsigned arithmetic also covers the 64-bit minimum, whose magnitude
    // 9223372036854775808 has no int64_t form.
    auto magnitude = value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        digits[--at] = '-';
    }
    const size_t size = sizeof digits - at;
    // The size counts the NUL, so -45 needs 4 bytes; a smaller buffer is left untouched.
    if (capacity < size) {
        return "";
    }
    std::memcpy(buffer, digits + at, size);
    return buffer;
}

void CrashReport::AppendUnsigned(uint64_t value) {
    char digits[24];
    size_t at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Append(digits + at, sizeof digits - at);
}

void CrashReport::AppendSigned(int64_t value) {
    char digits[24];
    Append(Decimal(value, digits, sizeof digits));
}

void CrashReport::AppendHex16(uint64_t value) {
    static const char kDigits[] = "0123456789abcdef";
    char digits[18] = {'0', 'x'};
    // Fills from the right and keeps leading zeros, so 0x1f ends in "001f".
    for (int i = 17; i >= 2; --i) {
        digits[i] = kDigits[value & 15];
        value >>= 4;
    }
    Append(digits, sizeof digits);
}

void CrashReport::Limit(size_t start, size_t limit) {
    // The first test also keeps the unsigned subtraction from wrapping. Start 100, length 180 and
    // limit 50 leave 150 bytes.
    if (start <= length && length - start > limit) {
        length = start + limit;
        text[length] = '\0';
    }
}

}  // namespace game
