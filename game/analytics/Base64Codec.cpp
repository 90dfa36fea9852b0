// Base64Encode and Base64Decode over the engine's strict codec.
#include "game/analytics/Base64Codec.h"

#include <span>

#include "engine/base/Base64.h"
#include "engine/base/Exception.h"

namespace game {

// Wraps the engine's throwing codec behind plain return values, so that callers see empty texts
// and -1 rather than exceptions.
std::string Base64Encode(const void* bytes, size_t length) {
    if (length == 0) {
        return {};
    }
    return engine::Base64::Encode(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), length));
}

int32_t Base64Decode(std::vector<uint8_t>& output, std::string_view text) {
    output.clear();
    if (text.empty()) {
        return 0;
    }
    try {
        output = engine::Base64::Decode(text);
    } catch (const engine::FormatError&) {
        // Other exception types, such as a failed allocation, still pass through to the caller.
        output.clear();
        return -1;
    }
    return static_cast<int32_t>(output.size());
}

}  // namespace game
