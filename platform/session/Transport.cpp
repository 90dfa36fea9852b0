// One-code event messages of the transports.
#include "platform/session/Transport.h"

namespace session {

std::vector<uint8_t> EventMessage(TransportCode code) {
    const auto value = static_cast<uint32_t>(code);
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

}  // namespace session
