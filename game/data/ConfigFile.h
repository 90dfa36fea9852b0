// ConfigFile: reading one settings file of the content's config folder.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/StaticsRegistry.h"
#include "game/data/JsonNode.h"

namespace game {

class ConfigFile {
public:
    /// The JSON object of the file at `path` whose "format" is `format`. Raises `FileNotFoundError` or
    /// `IOError` when it cannot be read and `FormatError` (led by "<reader>: ") when it is not a JSON
    /// object of that format. Values of the file never appear in error texts.
    static JsonNodePtr Read(const std::string& path, std::string_view format, std::string_view reader);

    /// The process-wide settings of kind `T` that the host loaded: a default `T` until then and again
    /// after a statics reset (registered under `name`).
    template <typename T>
    static T& Current(std::string_view name) {
        static T current;
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::StaticsRegistry::Register(name, [] { current = T(); });
        }
        return current;
    }
};

}  // namespace game
