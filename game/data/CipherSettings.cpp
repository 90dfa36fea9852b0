// Reads the cipher settings file with the game's own JSON parser.
#include "game/data/CipherSettings.h"

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "game/data/JsonNode.h"

namespace game {

std::string CipherSettings::PathIn(const std::string& contentDir) {
    return contentDir + "/config/cipher.json";
}

CipherSettings CipherSettings::Load(const std::string& path) {
    const JsonNodePtr root = JsonNode::Parse(engine::File::ReadAllText(path));
    if (root == nullptr || root->get_AsObject() == nullptr ||
        root->Get("format")->get_Value() != "cipher/1") {
        throw engine::FormatError("CipherSettings::Load: \"" + path + "\" is not a cipher/1 settings file");
    }
    CipherSettings settings;
    settings.password = root->Get("password")->get_Value();
    if (settings.password.empty()) {
        throw engine::FormatError("CipherSettings::Load: \"" + path + "\" holds no password");
    }
    return settings;
}

}  // namespace game
