// The client's settings that outlive a reinstall: keychain items named by application key and key.
#pragma once

#include <cstdint>
#include <string>

namespace game {

/// Process-wide settings in the device's key item store, one item per "<prefix>/<key>". Every call
/// takes the store's lock; store errors are not reported (a read falls back to its default, a write
/// is lost).
class KeychainStore {
public:
    /// The prefix becomes `appKey`, or "@" + `appKey` with `atSign`. Until then reads answer defaults.
    static void SetPrefix(const std::string& appKey, bool atSign);
    /// The stored text, or `defaultValue` when there is no prefix, no item or an empty one.
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    /// The stored text read as a decimal integer (0 when it is not a number), or `defaultValue`.
    static int64_t GetInt(const std::string& key, int64_t defaultValue);
    /// Stores the text (written only when it changes).
    static void SetString(const std::string& key, const std::string& value);
    /// Stores the integer as decimal text.
    static void SetInt(const std::string& key, int64_t value);
};

}  // namespace game
