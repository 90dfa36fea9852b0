// Fuzz target: the engine's strict Base64 decoder, the analytics client's decoder over it, and the JSON
// model's Base64 load. Bytes either decoder gives encode to a text that decodes to the same bytes (a
// text with stray bits in its last character decodes, so the text itself may differ); a tree the load
// accepts saves to Base64 that loads to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/Exception.h"
#include "game/analytics/Base64Codec.h"
#include "game/data/JsonNode.h"

namespace {

void EngineDecoder(std::string_view text) {
    std::vector<uint8_t> bytes;
    try {
        bytes = engine::Base64::Decode(text);
    } catch (const engine::FormatError&) {
        return;
    }
    if (engine::Base64::Decode(engine::Base64::Encode(bytes)) != bytes) {
        std::abort();
    }
}

void AnalyticsDecoder(std::string_view text) {
    std::vector<uint8_t> bytes{1, 2, 3};
    const int32_t count = game::Base64Decode(bytes, text);
    if (count < 0) {
        if (count != -1 || !bytes.empty()) {
            std::abort();
        }
        return;
    }
    std::vector<uint8_t> again;
    if (static_cast<size_t>(count) != bytes.size() ||
        game::Base64Decode(again, game::Base64Encode(bytes.data(), bytes.size())) != count ||
        again != bytes) {
        std::abort();
    }
}

void JsonLoad(std::string_view text) {
    game::JsonNodePtr tree;
    try {
        tree = game::JsonNode::LoadFromBase64(text);
    } catch (const engine::FormatError&) {
        return;
    } catch (const engine::EndOfStreamError&) {
        return;
    }
    const std::string saved = tree->SaveToBase64();
    const game::JsonNodePtr again = game::JsonNode::LoadFromBase64(saved);
    if (again->ToString() != tree->ToString() || again->SaveToBase64() != saved) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EngineDecoder(text);
    AnalyticsDecoder(text);
    JsonLoad(text);
    return 0;
}
