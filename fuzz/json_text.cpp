// Fuzz target: the lenient JSON text parser, and the writers over whatever it builds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/MemoryStream.h"
#include "engine/base/Text.h"
#include "game/data/JsonNode.h"

namespace {

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const engine::Utf8Char c = engine::DecodeUtf8Char(text, i);
        if (!c.valid) {
            return false;
        }
        i += c.size;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    game::JsonNodePtr root;
    try {
        root = game::JsonNode::Parse(text);
    } catch (const engine::FormatError&) {
        return 0;
    }
    if (root == nullptr) {
        return 0;
    }
    // Whatever the parser builds, the writers write and the parser reads back.
    const std::string compact = root->ToString();
    if (game::JsonNode::Parse(compact) == nullptr || game::JsonNode::Parse(root->ToString("")) == nullptr) {
        std::abort();
    }
    engine::MemoryStream stream;
    root->SaveToStream(stream);
    engine::MemoryStream input(stream.ToArray(), false);
    const game::JsonNodePtr back = game::JsonNode::LoadFromStream(input);
    // Binary strings are read as UTF-8 with replacement, so only valid text comes back byte for byte.
    if (IsValidUtf8(text) && back->ToString() != compact) {
        std::abort();
    }
    return 0;
}
