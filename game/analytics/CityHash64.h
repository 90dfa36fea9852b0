// CityHash64 (version 1.1): the 64-bit string hash behind the client's error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace game {

/// The 64-bit CityHash of `length` bytes at `data` (null only with length 0); stable across runs.
uint64_t CityHash64(const void* data, size_t length) noexcept;

/// The same over the bytes of a text.
inline uint64_t CityHash64(std::string_view text) noexcept {
    return CityHash64(text.data(), text.size());
}

}  // namespace game
