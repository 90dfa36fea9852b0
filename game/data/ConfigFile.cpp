// Reads a config settings file with the game's own JSON parser.
#include "game/data/ConfigFile.h"

#include "engine/base/Exception.h"
#include "engine/base/File.h"

namespace game {

JsonNodePtr ConfigFile::Read(const std::string& path, std::string_view format, std::string_view reader) {
    JsonNodePtr root = JsonNode::Parse(engine::File::ReadAllText(path));
    if (root == nullptr || root->get_AsObject() == nullptr || root->Get("format")->get_Value() != format) {
        throw engine::FormatError(std::string(reader) + ": \"" + path + "\" is not a " + std::string(format) +
                                  " settings file");
    }
    return root;
}

}  // namespace game
