// Fuzz target: the JSON binary reader, and a second write and read of whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/MemoryStream.h"
#include "game/data/JsonNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::MemoryStream input(std::vector<uint8_t>(data, data + size), false);
    game::JsonNodePtr root;
    try {
        root = game::JsonNode::LoadFromStream(input);
    } catch (const engine::FormatError&) {
        return 0;
    } catch (const engine::EndOfStreamError&) {
        return 0;
    }
    // An accepted tree writes again (binary and text) and reads back to the same texts.
    const std::string compact = root->ToString();
    root->ToString("");
    engine::MemoryStream output;
    root->SaveToStream(output);
    engine::MemoryStream again(output.ToArray(), false);
    if (game::JsonNode::LoadFromStream(again)->ToString() != compact) {
        std::abort();
    }
    return 0;
}
