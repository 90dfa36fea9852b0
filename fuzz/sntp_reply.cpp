// Fuzz target: the time server's reply check over any bytes, with the request echoed or not.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/base/Exception.h"
#include "game/core/NetworkTimeClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> reply(data, size);
    std::array<uint8_t, 48> request{};
    request[0] = 0x1B;
    // Usually the request whose transmit timestamp the reply echoes, so the later checks are reached.
    if (size >= 32 && (size < 48 || data[47] != 0xFF)) {
        std::copy(data + 24, data + 32, request.begin() + 40);
    }
    try {
        const uint32_t seconds = game::NetworkTimeClient::ReadReply(reply, request);
        const int mode = data[0] & 7;
        const int version = (data[0] >> 3) & 7;
        const uint32_t expected = (uint32_t{data[40]} << 24) | (uint32_t{data[41]} << 16) |
                                  (uint32_t{data[42]} << 8) | uint32_t{data[43]};
        if (size != 48 || mode != 4 || (version != 3 && version != 4) || data[1] == 0 ||
            seconds != expected || !std::equal(data + 24, data + 32, request.begin() + 40)) {
            std::abort();
        }
    } catch (const engine::FormatError&) {
    }
    return 0;
}
