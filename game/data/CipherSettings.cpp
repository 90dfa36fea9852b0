// Reads the cipher settings file with the game's own JSON parser.
#include "game/data/CipherSettings.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/data/ConfigFile.h"

namespace game {

// Reads the cipher password through ConfigFile and keeps one process-wide copy. Load only returns
// the settings, so the host must pass them to set_Current before get_Current is used.
std::string CipherSettings::PathIn(const std::string& contentDir) {
    return contentDir + "/config/cipher.json";
}

CipherSettings CipherSettings::Load(const std::string& path) {
    const JsonNodePtr root = ConfigFile::Read(path, "cipher/1", "CipherSettings::Load");
    CipherSettings settings;
    settings.password = root->Get("password")->get_Value();
    // An empty password is refused at load, and the error names just the path.
    if (settings.password.empty()) {
        throw engine::FormatError("CipherSettings::Load: \"" + path + "\" holds no password");
    }
    return settings;
}

const CipherSettings& CipherSettings::get_Current() {
    return ConfigFile::Current<CipherSettings>("game.CipherSettings");
}

void CipherSettings::set_Current(CipherSettings value) {
    ConfigFile::Current<CipherSettings>("game.CipherSettings") = std::move(value);
}

}  // namespace game
