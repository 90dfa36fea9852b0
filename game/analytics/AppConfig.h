// The client's remote parameters: an AppSettings file tied to the application key.
#pragma once

#include <cstdint>
#include <string>

#include "game/analytics/AppSettings.h"

namespace game {

/// The store of the parameters the configuration service sends. The entry "appKey" names the
/// application the content belongs to; "remoteConfigHash" the parameter set last received.
class AppConfig : public AppSettings {
public:
    using AppSettings::AppSettings;

    /// Reads the file at `path`: the parse result when it belongs to `appKey`; otherwise (another key,
    /// no key, a damaged file) the file is rewritten holding only the key and the result is 0; -1 when
    /// the file cannot be read (nothing is written then).
    int32_t Load(const std::string& appKey, const std::string& path);
    /// Writes the entries to the file given to `Load`; 0, or -1.
    int32_t Save();
    /// Looks a parameter up: -3 for a null or empty key; -1 when it is not stored (the default's bytes
    /// are copied to `buffer` when they fit); otherwise the length of its current value (the default
    /// outside its window), whose bytes are copied to `buffer` when one is given, or -2 when they do not
    /// fit in `length` bytes. No terminating zero is written.
    int32_t GetParam(const char* key, char* buffer, int32_t length, const char* defaultValue) const;

private:
    std::string appKey;
    std::string filePath;
};

}  // namespace game
