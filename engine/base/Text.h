// UTF-8 text with the managed runtime's UTF-16 view: lengths, indices, decoding, cutting, comparison, hex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One decoded character of UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0;  ///< U+FFFD when the bytes are not valid UTF-8
    uint32_t size = 0;       ///< bytes consumed (at least 1 unless at the end)
    bool valid = false;      ///< false for an invalid or truncated sequence
};

/// Decodes the character starting at `byteIndex`; an invalid sequence gives U+FFFD over its longest valid
/// prefix (at least one byte). At or past the end: size 0.
Utf8Char DecodeUtf8Char(std::string_view text, size_t byteIndex) noexcept;

/// Appends `codePoint` as UTF-8; surrogates and values above U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

/// Number of UTF-16 code units of the text (an invalid byte sequence counts as one U+FFFD).
int32_t Utf16Length(std::string_view text) noexcept;

/// Byte offset of UTF-16 index `index` (0..Utf16Length). An index between the two halves of a surrogate
/// pair maps to the start of the pair. Raises `ArgumentOutOfRangeError` outside 0..Utf16Length.
size_t Utf16IndexToByte(std::string_view text, int32_t index);

/// UTF-16 index of byte offset `byteOffset` (0..size). An offset inside a character maps to that
/// character's start. Raises `ArgumentOutOfRangeError` past the end.
int32_t ByteToUtf16Index(std::string_view text, size_t byteOffset);

/// The `length` UTF-16 units from `start`. Raises `ArgumentOutOfRangeError` when start or length is
/// negative or start + length exceeds Utf16Length. A bound inside a surrogate pair moves to the start
/// of the pair, so no pair is ever split (Substring(0, k) + Substring(k) is always the whole text).
std::string Utf16Substring(std::string_view text, int32_t start, int32_t length);
/// Everything from UTF-16 index `start` (same rules).
std::string Utf16Substring(std::string_view text, int32_t start);

/// Appends one UTF-16 code unit (a JSON `\u` escape, a runtime char). A high surrogate waits in
/// `pending` (0 when none) for its low half; a completed pair appends one character; a lone half appends
/// U+FFFD. Call `FlushUtf16` before appending anything else and at the end of the text.
void AppendUtf16Unit(std::string& out, char16_t unit, char16_t& pending);
/// Appends U+FFFD for a high surrogate still waiting in `pending` and clears it.
void FlushUtf16(std::string& out, char16_t& pending);

/// UTF-16 units to UTF-8 (lone surrogates become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view units);
/// UTF-8 to UTF-16 units (invalid bytes become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);

/// Bytes of the longest prefix of at most `limit` bytes that splits no character: a cut inside a
/// character steps back over its continuation bytes. The whole size when the text fits.
size_t Utf8CutPoint(std::string_view text, size_t limit) noexcept;

/// The text with every invalid sequence replaced by U+FFFD (over its longest valid prefix, as
/// `DecodeUtf8Char` reads it); valid text, a leading U+FEFF included, comes back unchanged.
std::string ReplaceInvalidUtf8(std::string text);

/// Bytes of a text file to UTF-8: a UTF-8 byte-order mark is dropped, UTF-16 LE/BE marks select UTF-16,
/// otherwise UTF-8; invalid sequences, lone surrogates and an odd trailing byte become U+FFFD.
std::string DecodeText(std::span<const uint8_t> bytes);
std::string DecodeText(std::string_view bytes);

/// Fields between each `separator` (an ASCII character); empty fields are kept, so n separators give
/// n + 1 fields.
std::vector<std::string> Split(std::string_view text, char separator);

/// Value of one hex digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1 for any other character.
int HexDigitValue(char c) noexcept;
/// Appends the byte as two lower-case hex digits.
void AppendHex(std::string& out, uint8_t byte);
/// Lower-case hex of the bytes, two digits a byte, no separators.
std::string ToHex(std::span<const uint8_t> bytes);

/// The text without leading and trailing white space (the runtime's white-space characters, Unicode
/// spaces and line separators included).
std::string Trim(std::string_view text);

/// Ordinal (code-unit) tests. Index results are UTF-16 indices, -1 when absent; `startIndex` is a UTF-16
/// index (0..Utf16Length, else `ArgumentOutOfRangeError`). An empty value is found at `startIndex`.
bool OrdinalEquals(std::string_view a, std::string_view b) noexcept;
bool OrdinalStartsWith(std::string_view text, std::string_view prefix) noexcept;
bool OrdinalEndsWith(std::string_view text, std::string_view suffix) noexcept;
int32_t OrdinalIndexOf(std::string_view text, std::string_view value, int32_t startIndex = 0);
bool OrdinalContains(std::string_view text, std::string_view value) noexcept;

/// The same, with ASCII letters folded (other characters compare exactly).
bool OrdinalEqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool OrdinalStartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept;
bool OrdinalEndsWithIgnoreCase(std::string_view text, std::string_view suffix) noexcept;
int32_t OrdinalIndexOfIgnoreCase(std::string_view text, std::string_view value, int32_t startIndex = 0);
bool OrdinalContainsIgnoreCase(std::string_view text, std::string_view value) noexcept;

/// Sign of a - b in UTF-16 code-unit order: UTF-8 byte order, except that a character above U+FFFF
/// sorts before one in U+E000..U+FFFF. A proper prefix sorts first. Returns -1, 0 or 1.
int OrdinalCompare(std::string_view a, std::string_view b) noexcept;
/// OrdinalCompare(a, b) < 0: the one order of every sorted string table.
bool OrdinalLess(std::string_view a, std::string_view b) noexcept;

/// `OrdinalLess` as a comparator type for ordered containers (transparent, so views look up strings).
struct OrdinalLessCompare {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return OrdinalLess(a, b); }
};

}  // namespace engine
