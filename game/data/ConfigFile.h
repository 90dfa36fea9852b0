// ConfigFile: reading one settings file of the content's config folder.
#pragma once

#include <string>
#include <string_view>

#include "game/data/JsonNode.h"

namespace game {

class ConfigFile {
public:
    /// The JSON object of the file at `path` whose "format" is `format`. Raises `FileNotFoundError` or
    /// `IOError` when it cannot be read and `FormatError` (led by "<reader>: ") when it is not a JSON
    /// object of that format. Values of the file never appear in error texts.
    static JsonNodePtr Read(const std::string& path, std::string_view format, std::string_view reader);
};

}  // namespace game
