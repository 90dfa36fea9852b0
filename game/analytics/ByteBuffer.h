// The client's binary reader and writer: little-endian fields, 16-bit length strings, checksum and scramble.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// 0 when `length` bytes at `bytes` are well-formed UTF-8 (overlong forms and surrogates pass), else the
/// 1-based position of the first faulty byte.
size_t ValidateUtf8(const void* bytes, size_t length) noexcept;

/// The storage of one `ByteBuffer`: a zero-filled block and the cursor.
struct ByteArray {
    uint32_t position = 0;
    std::vector<uint8_t> data;
};

/// A growable byte block with a cursor. Every read and write takes an index: below zero (the default)
/// means at the cursor, which then advances by the field's size; zero or more is an absolute offset and
/// leaves the cursor alone. Reads never pass the capacity: such a read yields 0 (or an empty text), moves
/// nothing and sets the sticky read-failure flag.
class ByteBuffer {
public:
    /// Longest text the string form holds; longer texts are cut at a UTF-8 boundary.
    static constexpr size_t MaxStringBytes = 65534;

    /// An empty buffer with a zero-filled block of `capacity` bytes (0 counts as 1).
    explicit ByteBuffer(uint64_t capacity);
    /// A buffer holding a copy of `size` bytes (the reader's form): capacity = size, cursor 0.
    ByteBuffer(const void* bytes, size_t size);
    virtual ~ByteBuffer() = default;

    /// Replaces the contents with a copy of `size` bytes; cursor 0, read-failure flag cleared.
    bool Assign(const void* bytes, size_t size);

    /// Unsigned 8-, 16-, 32- and 64-bit little-endian reads.
    uint8_t ReadByte(int64_t index = -1);
    uint16_t ReadShort(int64_t index = -1);
    uint32_t ReadInt(int64_t index = -1);
    uint64_t ReadLong(int64_t index = -1);
    /// The string field's text up to its terminating zero (never past the field); empty when absent.
    std::string ReadString(int64_t index = -1);
    /// True when the string field at the cursor or index lies within the capacity and, when
    /// `maxLength` is not negative, its length prefix is at most `maxLength`. Moves nothing.
    bool CanReadString(int64_t maxLength = -1, int64_t index = -1) const;

    /// Stores the low 8, 16, 32 or 64 bits, growing the block as needed.
    void WriteByte(uint32_t value, int64_t index = -1);
    void WriteShort(uint32_t value, int64_t index = -1);
    void WriteInt(uint32_t value, int64_t index = -1);
    void WriteLong(uint64_t value, int64_t index = -1);
    /// Appends the string form of `length` bytes (negative: up to the first zero) at the cursor: a null,
    /// empty or malformed UTF-8 text is written as absent (16-bit 0).
    void WriteString(const char* text, int64_t length = -1);

    /// The cursor, which after writing is the number of bytes written.
    uint32_t Length() const { return array.position; }
    /// The first byte of the block (null when it has no storage).
    const uint8_t* Data() const { return array.data.empty() ? nullptr : array.data.data(); }
    uint64_t Capacity() const { return array.data.size(); }
    /// Capacity minus cursor.
    uint64_t Remaining() const { return Capacity() - array.position; }
    /// Reallocates to exactly `capacity` bytes, keeping what fits; the cursor is kept within it.
    bool Resize(uint64_t capacity);

    /// h = h * multiplier + byte over [first, end), modulo 2^32; 0 for an empty or reversed range, and 0
    /// with the read-failure flag when the range passes the capacity.
    uint32_t Checksum(uint64_t first, uint64_t end, uint32_t multiplier);
    /// Reverses the bytes first..last (inclusive) and adds to each the table byte of its new position
    /// (offset + index, modulo the table length). False, changing nothing, when the range passes the
    /// capacity; an empty table or a range of one byte changes nothing.
    bool Scramble(uint64_t first, uint64_t last, const uint8_t* table, uint32_t tableLength, uint32_t offset);
    /// Undoes `Scramble` given the same arguments.
    bool Unscramble(uint64_t first, uint64_t last, const uint8_t* table, uint32_t tableLength,
                    uint32_t offset);

    /// Set by any read that would have passed the capacity; cleared by `Assign`.
    bool get_ReadFailed() const { return readFailed; }

private:
    bool ReadSpan(int64_t index, size_t size, uint64_t& offset);
    uint64_t ReadLittleEndian(int64_t index, size_t size);
    void WriteLittleEndian(uint64_t value, size_t size, int64_t index);
    bool Grow(uint64_t offset, size_t size);
    bool Scrambling(uint64_t first, uint64_t last, const uint8_t* table, uint32_t tableLength,
                    uint32_t offset, bool forward);

    ByteArray array;
    bool readFailed = false;
};

}  // namespace game
