// ByteBuffer: bounds-checked reads, doubling growth, the string form, checksum and scramble.
#include "game/analytics/ByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Text.h"

namespace game {
namespace {

// Writes never move the cursor past what its 32-bit field can hold.
constexpr uint64_t kMaxCapacity = uint64_t{1} << 32;

// Gives the length of a UTF-8 sequence from its lead byte, or 0 for a byte that cannot start one:
// the continuation bytes 0x80 to 0xBF and everything from 0xF5 up. 0xE2, for instance, announces 3
// bytes.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The longest prefix of valid UTF-8 `text` that is at most `limit` bytes and ends on a character boundary.

}  // namespace

size_t ValidateUtf8(const void* bytes, size_t length) noexcept {
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length) {
        size_t n = SequenceLength(p[i]);
        if (n == 0) {
            return i + 1;
        }
        // A continuation byte has the bits 10xxxxxx. A sequence cut off by the end fails here too:
        // the bytes E2 82 with length 2 give 3, the position where the third byte was due.
        for (size_t k = 1; k < n; ++k) {
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80) {
                return i + k + 1;
            }
        }
        i += n;
    }
    return 0;
}

// At least one byte is allocated, so a request for 0 still gives a block with storage.
ByteBuffer::ByteBuffer(uint64_t capacity) {
    array.data.assign(static_cast<size_t>(std::clamp<uint64_t>(capacity, 1, kMaxCapacity)), 0);
}

ByteBuffer::ByteBuffer(const void* bytes, size_t size) {
    Assign(bytes, size);
}

// A null pointer counts as no bytes whatever `size` says. The block then has capacity 0, and reads
// of any field fail until something is written.
bool ByteBuffer::Assign(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    array.data.assign(p, p + (p ? size : 0));
    array.position = 0;
    readFailed = false;
    return true;
}

bool ByteBuffer::ReadSpan(int64_t index, size_t size, uint64_t& offset) {
    offset = index < 0 ? array.position : static_cast<uint64_t>(index);
    // The offset is checked first because `Capacity() - offset` would wrap round for an offset
    // past the end. Comparing `size` with what is left also avoids a sum that could overflow.
    if (offset > Capacity() || size > Capacity() - offset) {
        readFailed = true;
        return false;
    }
    return true;
}

uint64_t ByteBuffer::ReadLittleEndian(int64_t index, size_t size) {
    uint64_t offset = 0;
    if (!ReadSpan(index, size, offset)) {
        return 0;
    }
    uint64_t value = 0;
    // Goes from the highest byte down, shifting the earlier ones up: the bytes 34 12 give 0x12 and
    // then 0x1234. The test `k-- > 0` stops the unsigned counter before it wraps.
    for (size_t k = size; k-- > 0;) {
        value = (value << 8) | array.data[offset + k];
    }
    if (index < 0) {
        array.position += static_cast<uint32_t>(size);
    }
    return value;
}

uint8_t ByteBuffer::ReadByte(int64_t index) {
    return static_cast<uint8_t>(ReadLittleEndian(index, 1));
}

uint16_t ByteBuffer::ReadShort(int64_t index) {
    return static_cast<uint16_t>(ReadLittleEndian(index, 2));
}

uint32_t ByteBuffer::ReadInt(int64_t index) {
    return static_cast<uint32_t>(ReadLittleEndian(index, 4));
}

uint64_t ByteBuffer::ReadLong(int64_t index) {
    return ReadLittleEndian(index, 8);
}

// Reads a field of a 16-bit length, the text and a zero that the length counts. "Hi" is stored as
// 03 00 48 69 00, so the cursor moves 5 bytes and two characters come back. A length that reaches
// past the block sets the failure flag and leaves the cursor at the prefix.
std::string ByteBuffer::ReadString(int64_t index) {
    uint64_t offset = 0;
    if (!ReadSpan(index, 2, offset)) {
        return {};
    }
    const size_t length = array.data[offset] | static_cast<size_t>(array.data[offset + 1]) << 8;
    if (length > Capacity() - offset - 2) {
        readFailed = true;
        return {};
    }
    const char* text = reinterpret_cast<const char*>(array.data.data() + offset + 2);
    // The cursor skips the whole field even when a zero ends the text early, so the next read
    // starts at the next field.
    if (index < 0) {
        array.position += static_cast<uint32_t>(2 + length);
    }
    // The text ends at its terminating zero, and never past its own field.
    const void* zero = length > 0 ? std::memchr(text, 0, length) : nullptr;
    return std::string(text, zero ? static_cast<const char*>(zero) - text : length);
}

// Lets a caller test a field before ReadString without setting the failure flag.
bool ByteBuffer::CanReadString(int64_t maxLength, int64_t index) const {
    const uint64_t offset = index < 0 ? array.position : static_cast<uint64_t>(index);
    if (offset > Capacity() || Capacity() - offset < 2) {
        return false;
    }
    const uint64_t length = array.data[offset] | static_cast<uint64_t>(array.data[offset + 1]) << 8;
    // A length of 0 is the absent string, which passes whatever `maxLength` is.
    if (length == 0) {
        return true;
    }
    // The prefix counts the terminating zero that WriteString adds, so a `maxLength` of 3 admits
    // two characters of text.
    if (maxLength >= 0 && length > static_cast<uint64_t>(maxLength)) {
        return false;
    }
    return length <= Capacity() - offset - 2;
}

// Makes room for `size` bytes at `offset` by doubling, which keeps the number of reallocations low
// over many small writes. With capacity 10, writing 4 bytes at offset 10 grows the block to 20. A
// resize may move the storage, so pointers from Data() do not outlive a write.
bool ByteBuffer::Grow(uint64_t offset, size_t size) {
    if (offset + size > kMaxCapacity) {
        return false;
    }
    // Doubling 0 would loop without end, so a block without storage counts as 1 here.
    uint64_t capacity = std::max<uint64_t>(Capacity(), 1);
    while (offset + size - 1 >= capacity) {
        capacity *= 2;
    }
    if (capacity > Capacity()) {
        array.data.resize(static_cast<size_t>(std::min(capacity, kMaxCapacity)), 0);
    }
    return true;
}

void ByteBuffer::WriteLittleEndian(uint64_t value, size_t size, int64_t index) {
    const uint64_t offset = index < 0 ? array.position : static_cast<uint64_t>(index);
    // A write beyond the largest block is dropped without a report: neither the bytes nor the
    // cursor change.
    if (!Grow(offset, size)) {
        return;
    }
    for (size_t k = 0; k < size; ++k) {
        array.data[offset + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    if (index < 0) {
        array.position += static_cast<uint32_t>(size);
    }
}

void ByteBuffer::WriteByte(uint32_t value, int64_t index) {
    WriteLittleEndian(value, 1, index);
}

void ByteBuffer::WriteShort(uint32_t value, int64_t index) {
    WriteLittleEndian(value, 2, index);
}

void ByteBuffer::WriteInt(uint32_t value, int64_t index) {
    WriteLittleEndian(value, 4, index);
}

void ByteBuffer::WriteLong(uint64_t value, int64_t index) {
    WriteLittleEndian(value, 8, index);
}

void ByteBuffer::WriteString(const char* text, int64_t length) {
    if (text == nullptr) {
        WriteShort(0);
        return;
    }
    const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    // One malformed byte makes the whole text absent; no valid part of it is kept.
    if (size == 0 || ValidateUtf8(bytes, size) != 0) {
        WriteShort(0);
        return;
    }
    const size_t kept = engine::Utf8CutPoint(std::string_view(text, size), MaxStringBytes);
    // Room for the prefix, the text and the zero is secured in one go, so a refusal leaves no
    // half-written field and the memcpy below stays inside the block.
    if (!Grow(array.position, 2 + kept + 1)) {
        return;
    }
    // The cut at MaxStringBytes leaves room for the zero in the count: 65534 + 1 = 65535 still
    // fits the 16-bit prefix.
    WriteShort(static_cast<uint32_t>(kept + 1));
    std::memcpy(array.data.data() + array.position, bytes, kept);
    array.data[array.position + kept] = 0;
    array.position += static_cast<uint32_t>(kept + 1);
}

bool ByteBuffer::Resize(uint64_t capacity) {
    array.data.resize(static_cast<size_t>(std::min(capacity, kMaxCapacity)), 0);
    array.data.shrink_to_fit();
    // Shrinking below the cursor pulls it back to the new end, so that Remaining() cannot wrap
    // round.
    array.position = static_cast<uint32_t>(std::min<uint64_t>(array.position, Capacity()));
    return true;
}

uint32_t ByteBuffer::Checksum(uint64_t first, uint64_t end, uint32_t multiplier) {
    if (first >= end) {
        return 0;
    }
    if (end > Capacity()) {
        readFailed = true;
        return 0;
    }
    uint32_t h = 0;
    for (uint64_t i = first; i < end; ++i) {
        // With multiplier 31 the bytes 1, 2, 3 give 1, then 33, then 33 * 31 + 3 = 1026. Unsigned
        // arithmetic drops the overflow, and the order of the bytes matters.
        h = h * multiplier + array.data[i];
    }
    return h;
}

bool ByteBuffer::Scrambling(uint64_t first, uint64_t last, const uint8_t* table, uint32_t tableLength,
                            uint32_t offset, bool forward) {
    if (first >= last) {
        return true;
    }
    if (last >= Capacity()) {
        return false;
    }
    if (table == nullptr || tableLength == 0) {
        return true;
    }
    auto pad = [&](uint64_t i) { return table[(offset + static_cast<uint32_t>(i)) % tableLength]; };
    // Works on pairs from both ends towards the middle, in place. With an odd number of bytes the
    // middle one has no partner and keeps both its place and its value, in both directions.
    for (uint64_t i = first, j = last; i < j; ++i, --j) {
        const uint8_t x = array.data[i];
        const uint8_t y = array.data[j];
        if (forward) {
            // With the table {1, 2} and offset 0, the bytes 10, 20 at index 0 and 1 become 20 + 1
            // = 21 and 10 + 2 = 12.
            array.data[i] = static_cast<uint8_t>(y + pad(i));
            array.data[j] = static_cast<uint8_t>(x + pad(j));
        } else {
            // Each byte loses the table value of the position it was read from, not of the one it
            // goes to: 12 - 2 = 10 returns to index 0 and 21 - 1 = 20 to index 1.
            array.data[i] = static_cast<uint8_t>(y - pad(j));
            array.data[j] = static_cast<uint8_t>(x - pad(i));
        }
    }
    return true;
}

bool ByteBuffer::Scramble(uint64_t first, uint64_t last, const uint8_t* table, uint32_t tableLength,
                          uint32_t offset) {
    return Scrambling(first, last, table, tableLength, offset, true);
}

bool ByteBuffer::Unscramble(uint64_t first, uint64_t last, const uint8_t* table, uint32_t tableLength,
                            uint32_t offset) {
    return Scrambling(first, last, table, tableLength, offset, false);
}

}  // namespace game
