// JsonEncoder: the binary form of a tree gathered in memory, in the encoding BinaryWriter uses.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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
    void Byte(uint8_t value) { bytes_.push_back(value); }
    void Boolean(bool value) { bytes_.push_back(value ? 1 : 0); }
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
        while (length >= 0x80) {
            bytes_.push_back(static_cast<uint8_t>(length | 0x80));
            length >>= 7;
        }
        bytes_.push_back(static_cast<uint8_t>(length));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }

    const std::vector<uint8_t>& get_bytes() const noexcept { return bytes_; }

private:
    template <typename U>
    void Little(U value) {
        for (size_t i = 0; i < sizeof(U); ++i) {
            bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace game
