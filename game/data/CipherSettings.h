// The cipher password setting, read from the content's config folder at start-up.
#pragma once

#include <string>

namespace game {

/// The password of the save slots and secure preferences. Changing it makes every stored slot and
/// preference unreadable. The value is never logged or put into an error text.
class CipherSettings {
public:
    /// The settings file under a content folder: <contentDir>/config/cipher.json.
    static std::string PathIn(const std::string& contentDir);
    /// Reads the settings file, {"format": "cipher/1", "password": "..."}. Raises `FileNotFoundError` or
    /// `IOError` when it cannot be read and `FormatError` when it is not that format or holds no
    /// non-empty password.
    static CipherSettings Load(const std::string& path);

    /// The settings the host loaded at start-up (an empty password until it did).
    static const CipherSettings& get_Current();
    static void set_Current(CipherSettings value);

    const std::string& get_password() const { return password; }

private:
    std::string password;
};

}  // namespace game
