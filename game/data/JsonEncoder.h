// JsonEncoder: the binary form of a tree gathered in memory, in the encoding BinaryWriter uses.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Exception.h"
#include "game/data/JsonLeafEncoding.h"
#include "game/data/JsonSpareBuffer.h"

namespace game {

/// The binary form's node tags; frozen, files hold them.
struct JsonTag {
    static constexpr uint8_t kArray = 1;
    static constexpr uint8_t kObject = 2;
    static constexpr uint8_t kText = 3;
    static constexpr uint8_t kInt = 4;
    static constexpr uint8_t kDouble = 5;
    static constexpr uint8_t kBool = 6;
    static constexpr uint8_t kFloat = 7;

    /// The bytes of a typed leaf's value after its tag.
    static constexpr size_t WidthOf(uint8_t tag) noexcept {
        return tag == kDouble ? 8 : tag == kBool ? 1 : 4;
    }
};

/// Bytes as `engine::BinaryWriter` writes them (little-endian numbers, a 7-bit-encoded length before each
/// text), appended to one buffer, which the tree's writer hands over whole.
class JsonEncoder {
public:
    /// Starts in the buffer the thread's last encoder left, so a tree saved again grows no buffer.
    JsonEncoder() noexcept { data_ = Spare::Take(capacity_); }
    /// Leaves the buffer to the thread's next encoder, unless it is larger than is worth keeping.
    ~JsonEncoder() { Spare::Leave(data_, capacity_, kKeptBytes); }
    JsonEncoder(const JsonEncoder&) = delete;
    JsonEncoder& operator=(const JsonEncoder&) = delete;

    void Byte(uint8_t value) { *Room(1) = value; }
    void Boolean(bool value) { *Room(1) = value ? 1 : 0; }
    void Int32(int32_t value) { Little(static_cast<uint32_t>(value)); }
    void Single(float value) { Little(std::bit_cast<uint32_t>(value)); }
    void Double(double value) { Little(std::bit_cast<uint64_t>(value)); }
    /// Raises `ArgumentOutOfRangeError` for a text too long for a 32-bit length, as the writer does.
    void String(std::string_view text) {
        const size_t size = text.size();
        if (size < 0x80 && capacity_ - size_ > size) {
            // A short text: one length byte, and a copy the compiler can keep inline.
            uint8_t* at = data_.get() + size_;
            *at = static_cast<uint8_t>(size);
            CopyShort(at + 1, text.data(), size);
            size_ += size + 1;
            return;
        }
        LongString(text);
    }
    /// `String(text)` for a text a string holds: one up to 15 bytes long is copied in one 16-byte move, as
    /// a string's storage always spans at least 16 bytes (its inline buffer, or a heap block for a longer
    /// capacity), so short texts of every length take the same path.
    void String(const std::string& text) {
        const size_t size = text.size();
        if (size < 16 && capacity_ - size_ > 16) {
            uint8_t* at = data_.get() + size_;
            *at = static_cast<uint8_t>(size);
            std::memcpy(at + 1, text.data(), 16);
            size_ += size + 1;
            return;
        }
        String(std::string_view(text));
    }
    /// A leaf in `encoding`; `text` is what a text encoding writes.
    void Leaf(const JsonLeafEncoding& encoding, std::string_view text) {
        Byte(encoding.tag);
        switch (encoding.tag) {
            case JsonTag::kInt:
                Int32(encoding.intValue);
                break;
            case JsonTag::kFloat:
                Single(encoding.floatValue);
                break;
            case JsonTag::kDouble:
                Double(encoding.doubleValue);
                break;
            case JsonTag::kBool:
                Boolean(encoding.boolValue);
                break;
            default:
                String(text);
                break;
        }
    }

    std::span<const uint8_t> get_bytes() const noexcept { return {data_.get(), size_}; }

    /// The tag and value of a typed leaf: `bits` holds the value's `size` bytes, least significant first.
    void Typed(uint8_t tag, uint64_t bits, size_t size) {
        uint8_t* at = Room(9);
        at[0] = tag;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at + 1, &bits, sizeof bits);
        } else {
            for (size_t i = 0; i < sizeof bits; ++i) {
                at[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
            }
        }
        size_ -= 8 - size;
    }

    /// Copies `size` bytes in at most two overlapping moves of a fixed width where it can.
    static void CopyShort(void* destination, const char* from, size_t size) noexcept {
        auto* to = static_cast<uint8_t*>(destination);
        if (size > 16 && size <= 32) {
            uint8_t head[16];
            uint8_t tail[16];
            std::memcpy(head, from, 16);
            std::memcpy(tail, from + size - 16, 16);
            std::memcpy(to, head, 16);
            std::memcpy(to + size - 16, tail, 16);
        } else if (size >= 8 && size <= 16) {
            uint64_t head = 0;
            uint64_t tail = 0;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + size - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + size - 8, &tail, 8);
        } else if (size >= 4 && size < 8) {
            uint32_t head = 0;
            uint32_t tail = 0;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
        } else if (size < 4) {
            for (size_t i = 0; i < size; ++i) {
                to[i] = static_cast<uint8_t>(from[i]);
            }
        } else {
            std::memcpy(to, from, size);
        }
    }

private:
    void LongString(std::string_view text) {
        if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            throw engine::ArgumentOutOfRangeError("BinaryWriter::WriteString: a text of " +
                                                  std::to_string(text.size()) + " bytes is too long");
        }
        auto length = static_cast<uint32_t>(text.size());
        uint8_t* at = Room(5 + text.size());
        while (length >= 0x80) {
            *at++ = static_cast<uint8_t>(length | 0x80);
            length >>= 7;
        }
        *at++ = static_cast<uint8_t>(length);
        if (!text.empty()) {
            std::memcpy(at, text.data(), text.size());
        }
        size_ = static_cast<size_t>(at - data_.get()) + text.size();
    }

    /// `value`'s bytes, least significant first.
    template <typename U>
    void Little(U value) {
        uint8_t* at = Room(sizeof(U));
        for (size_t i = 0; i < sizeof(U); ++i) {
            at[i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    /// `count` more bytes at the end, to be written.
    uint8_t* Room(size_t count) {
        if (capacity_ - size_ < count) {
            Grow(count);
        }
        uint8_t* at = data_.get() + size_;
        size_ += count;
        return at;
    }
    void Grow(size_t count) {
        size_t capacity = std::max<size_t>(capacity_ * 2, 256);
        while (capacity - size_ < count) {
            capacity *= 2;
        }
        // realloc moves a large block's pages instead of copying its bytes.
        void* grown = std::realloc(data_.get(), capacity);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        static_cast<void>(data_.release());
        data_.reset(static_cast<uint8_t*>(grown));
        capacity_ = capacity;
    }
    struct Free {
        void operator()(uint8_t* bytes) const noexcept { std::free(bytes); }
    };
    using Spare = JsonSpareBuffer<std::unique_ptr<uint8_t, Free>>;
    /// The largest buffer kept.
    static constexpr size_t kKeptBytes = size_t{1} << 20;

    std::unique_ptr<uint8_t, Free> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace game
