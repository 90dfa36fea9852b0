// JsonEncoder: the binary form of a tree gathered in memory, in the encoding BinaryWriter uses.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Exception.h"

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
};

/// Bytes as `engine::BinaryWriter` writes them (little-endian numbers, a 7-bit-encoded length before each
/// text), appended to one buffer, which the tree's writer hands over whole.
class JsonEncoder {
public:
    void Byte(uint8_t value) { *Room(1) = value; }
    void Boolean(bool value) { *Room(1) = value ? 1 : 0; }
    void Int32(int32_t value) { Little(static_cast<uint32_t>(value)); }
    void Single(float value) { Little(std::bit_cast<uint32_t>(value)); }
    void Double(double value) { Little(std::bit_cast<uint64_t>(value)); }
    /// Raises `ArgumentOutOfRangeError` for a text too long for a 32-bit length, as the writer does.
    void String(std::string_view text) {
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

    std::span<const uint8_t> get_bytes() const noexcept { return {data_.get(), size_}; }

private:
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
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (size_ > 0) {
            std::memcpy(grown.get(), data_.get(), size_);
        }
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    template <typename U>
    void Little(U value) {
        uint8_t* at = Room(sizeof(U));
        for (size_t i = 0; i < sizeof(U); ++i) {
            at[i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace game
