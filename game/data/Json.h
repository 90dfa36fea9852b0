// The short entry point to the JSON text parser.
#pragma once

#include <string_view>

#include "game/data/JsonNode.h"

namespace game {

class Json {
public:
    /// The same as `JsonNode::Parse`.
    static JsonNodePtr Parse(std::string_view text) { return JsonNode::Parse(text); }
};

}  // namespace game
