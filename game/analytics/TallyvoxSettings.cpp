// TallyvoxSettings: reading the client's settings file and holding the settings in force.
#include "game/analytics/TallyvoxSettings.h"

#include <mutex>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/StaticsRegistry.h"
#include "game/analytics/JsonValue.h"

namespace game {
namespace {

// Loads the analytics settings from a JSON file, checks them, and holds one process-wide copy
// behind a mutex. Load only returns what it read; Configure puts settings in force, and Current
// hands out a copy of them. A statics reset brings back the empty defaults.
struct Held {
    std::mutex mutex;
    TallyvoxSettings settings;
};

// The holder is made once and never deleted, so its mutex stays valid for threads that ask late.
Held& InForce() {
    static Held* held = [] {
        auto* made = new Held();
        engine::StaticsRegistry::Register("game.analytics.TallyvoxSettings", [made] {
            std::lock_guard<std::mutex> lock(made->mutex);
            made->settings = TallyvoxSettings();
        });
        return made;
    }();
    return *held;
}

// Accepts 0x20 to 0x7E, so control characters and DEL are refused although they are ASCII. Empty
// text passes, which is why callers check the size as well.
bool IsAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string TallyvoxSettings::PathIn(const std::string& contentDir) {
    return contentDir + "/config/analytics-client.json";
}

TallyvoxSettings TallyvoxSettings::Load(const std::string& path) {
    const std::string text = engine::File::ReadAllText(path);
    JsonValue root;
    const std::string where = "TallyvoxSettings::Load: \"" + path + "\"";
    if (!JsonValue::TryParse(text, root) || !root.IsObject()) {
        throw engine::FormatError(where + " is not a JSON object");
    }
    // Checked before the other members, so a file of another format is reported as such and not as
    // a bad key.
    if (root.GetMember("format").GetString() != Format) {
        throw engine::FormatError(where + " is not of the format \"" + std::string(Format) + "\"");
    }
    TallyvoxSettings settings;
    settings.gateUrl = root.GetMember("gateUrl").GetString();
    settings.paramKey = root.GetMember("paramKey").GetString();
    settings.paramIv = root.GetMember("paramIv").GetString();
    if (settings.gateUrl.rfind("https://", 0) != 0) {
        throw engine::FormatError(where + ": \"gateUrl\" must be an https address");
    }
    if (settings.paramKey.size() != 32 || !IsAscii(settings.paramKey)) {
        throw engine::FormatError(where + ": \"paramKey\" must be 32 ASCII characters");
    }
    if (settings.paramIv.size() != 16 || !IsAscii(settings.paramIv)) {
        throw engine::FormatError(where + ": \"paramIv\" must be 16 ASCII characters");
    }
    return settings;
}

// The copy is made under the lock, so address, key and IV come from the same Configure call.
TallyvoxSettings TallyvoxSettings::Current() {
    Held& held = InForce();
    std::lock_guard<std::mutex> lock(held.mutex);
    return held.settings;
}

// Checks nothing itself; the rules on address, key and IV are enforced in Load.
void TallyvoxSettings::Configure(TallyvoxSettings settings) {
    Held& held = InForce();
    std::lock_guard<std::mutex> lock(held.mutex);
    held.settings = std::move(settings);
}

}  // namespace game
