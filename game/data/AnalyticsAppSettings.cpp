// Reads the analytics application settings file with the game's own JSON parser.
#include "game/data/AnalyticsAppSettings.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/data/ConfigFile.h"

namespace game {

// Reads the analytics key and channel through ConfigFile and keeps one process-wide copy. Load
// only returns what it read; the host has to pass it to set_Current before get_Current shows it.
std::string AnalyticsAppSettings::PathIn(const std::string& contentDir) {
    return contentDir + "/config/analytics-app.json";
}

AnalyticsAppSettings AnalyticsAppSettings::Load(const std::string& path) {
    const JsonNodePtr root = ConfigFile::Read(path, "analytics-app/1", "AnalyticsAppSettings::Load");
    AnalyticsAppSettings settings;
    settings.appKey = root->Get("appKey")->get_Value();
    settings.channel = root->Get("channel")->get_Value();
    // Only the key is required; an empty channel passes. The error names the path alone, which
    // keeps the file's values out of logs.
    if (settings.appKey.empty()) {
        throw engine::FormatError("AnalyticsAppSettings::Load: \"" + path + "\" holds no application key");
    }
    return settings;
}

const AnalyticsAppSettings& AnalyticsAppSettings::get_Current() {
    return ConfigFile::Current<AnalyticsAppSettings>("game.AnalyticsAppSettings");
}

void AnalyticsAppSettings::set_Current(AnalyticsAppSettings value) {
    ConfigFile::Current<AnalyticsAppSettings>("game.AnalyticsAppSettings") = std::move(value);
}

}  // namespace game
