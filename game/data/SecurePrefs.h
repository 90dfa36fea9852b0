// Preferences whose stored keys are MD5 digests of the names and whose values are cipher texts.
#pragma once

#include <string>
#include <string_view>

namespace game {

/// Small named texts in the engine's preference store, unreadable there: the stored key is the MD5
/// digest of the name in 32 lower-case hex digits, the stored value `StringCipher::Encrypt` of the text.
/// Callers format numbers as texts themselves. Main thread only.
class SecurePrefs {
public:
    /// Stores `value` under `key`, replacing an older value. Raises `ArgumentNullError` for an empty
    /// password (nothing is stored) and `PlayerPrefsError` when the store cannot be written.
    static void SetString(std::string_view key, std::string_view value, std::string_view password);
    /// The stored text, or "" when the key was never stored or its value does not decrypt.
    static std::string GetString(std::string_view key, std::string_view password);
    /// The stored text when the key is present (even "" when it does not decrypt), else `defaultValue`.
    static std::string GetString(std::string_view key, std::string_view defaultValue,
                                 std::string_view password);
    /// Whether the store holds the hashed key.
    static bool HasKey(std::string_view key);
    /// The key under which `key` is stored: its MD5 digest as 32 lower-case hex digits. Frozen: stored
    /// preferences depend on it.
    static std::string StoredKey(std::string_view key);
};

}  // namespace game
