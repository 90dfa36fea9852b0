// A crash report's text in a fixed buffer, written with no allocation (usable in a signal handler).
#pragma once

#include <cstddef>
#include <cstdint>

namespace game {

/// Appends past the capacity are cut; the text always ends with a NUL.
class CrashReport {
public:
    static constexpr size_t Capacity = 48 * 1024;

    void Clear();
    void Append(const char* text);
    void Append(const char* text, size_t length);
    /// `text` cut to `limit` bytes, then blanks up to `width`.
    void AppendPadded(const char* text, size_t width, size_t limit = SIZE_MAX);
    void AppendSigned(int64_t value);
    void AppendUnsigned(uint64_t value);
    /// "0x" and 16 lower-case hexadecimal digits.
    void AppendHex16(uint64_t value);
    /// Cuts what was appended since `start` to `limit` bytes.
    void Limit(size_t start, size_t limit);

    /// Writes `value` in decimal with a terminating NUL into `buffer` (at least 21 bytes); the digits.
    static const char* Decimal(int64_t value, char* buffer, size_t capacity);

    const char* Text() const { return text; }
    size_t Length() const { return length; }

private:
    char text[Capacity] = {};
    size_t length = 0;
};

}  // namespace game
