// The checks and messages the runtime's collections share: changed-under-enumeration and key errors.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Exception.h"

namespace engine {

/// Raises `InvalidOperationError` when a collection's change count moved on since an enumerator took
/// `expected`.
void CheckNotModified(uint64_t expected, uint64_t current);

/// The key as it appears in a key error (": \"name\"" for text, ": 42" for integers), else "".
template <typename K>
std::string KeyErrorText(const K& key) {
    if constexpr (std::convertible_to<const K&, std::string_view>) {
        return ": \"" + std::string(std::string_view(key)) + "\"";
    } else if constexpr (std::integral<K>) {
        return ": " + std::to_string(key);
    } else {
        return "";
    }
}

/// Raises `ArgumentError` for an add of a key that is present already.
template <typename K>
[[noreturn]] void ThrowDuplicateKey(const K& key) {
    throw ArgumentError("An item with the same key has already been added" + KeyErrorText(key));
}

/// Raises `KeyNotFoundError` for a read of an absent key.
template <typename K>
[[noreturn]] void ThrowMissingKey(const K& key) {
    throw KeyNotFoundError("The given key was not present in the dictionary" + KeyErrorText(key));
}

}  // namespace engine
