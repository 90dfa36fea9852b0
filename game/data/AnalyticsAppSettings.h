// The analytics application key and channel setting, read from the content's config folder at start-up.
#pragma once

#include <string>

namespace game {

/// What the game root hands the analytics client. The key is never logged or put into an error text.
class AnalyticsAppSettings {
public:
    /// The settings file under a content folder: <contentDir>/config/analytics-app.json.
    static std::string PathIn(const std::string& contentDir);
    /// Reads {"format": "analytics-app/1", "appKey": "...", "channel": "..."}. Raises
    /// `FileNotFoundError` or `IOError` when it cannot be read and `FormatError` when it is not that
    /// format or the key is empty.
    static AnalyticsAppSettings Load(const std::string& path);

    /// The settings the host loaded (empty texts until it did).
    static const AnalyticsAppSettings& get_Current();
    static void set_Current(AnalyticsAppSettings value);

    const std::string& get_appKey() const { return appKey; }
    const std::string& get_channel() const { return channel; }

private:
    std::string appKey;
    std::string channel;
};

}  // namespace game
