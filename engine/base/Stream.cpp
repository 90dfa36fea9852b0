// Shared stream helpers.
#include "engine/base/Stream.h"

namespace engine {

int Stream::ReadByte() {
    uint8_t value = 0;
    return Read(std::span<uint8_t>(&value, 1)) == 1 ? value : -1;
}

}  // namespace engine
