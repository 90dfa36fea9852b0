// Fuzz target: the events-file reader, on the input as stored and on the input sealed with a valid
// checksum (so the parser behind the checksum is reached), then a write and read of what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/analytics/AppEvents.h"
#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

struct Store : game::AppEvents {
    Store() : AppEvents([] { return int64_t{1700000000}; }) {
        init(kKey, "1.0", "store", "brand", "model", "1x1", "6", "id", "wifi", "", "en", "");
    }
};

std::vector<uint8_t> Saved(game::AppEvents& events) {
    game::ByteBuffer out(16);
    events.saveTo(out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Length());
}

// Where the checksum of a plain file starts, as its reader finds it; 0 when the header is unusable.
uint32_t ChecksumStart(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    const uint32_t version = data[4] | static_cast<uint32_t>(data[5]) << 8;
    if (version == 3) {
        return 6;
    }
    if (version != 4 || size < 8) {
        return 0;
    }
    const uint32_t length = data[6] | static_cast<uint32_t>(data[7]) << 8;
    return 8 + length;
}

// Whatever the reader accepts, the writer writes readably, and one more round changes nothing.
void CheckRoundTrip(game::AppEvents& accepted) {
    std::vector<uint8_t> bytes = Saved(accepted);
    Store second;
    game::ByteBuffer first(bytes.data(), bytes.size());
    if (second.loadFrom(first) < 0) {
        std::abort();
    }
    const std::vector<uint8_t> normal = Saved(second);
    Store third;
    game::ByteBuffer again(normal.data(), normal.size());
    if (third.loadFrom(again) < 0 || Saved(third) != normal) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        Store events;
        game::ByteBuffer file(data, size);
        if (events.loadFrom(file) >= 0) {
            CheckRoundTrip(events);
        }
    }
    const uint32_t checksumStart = ChecksumStart(data, size);
    if (checksumStart == 0 || checksumStart > size) {
        return 0;
    }
    game::ByteBuffer plain(size + 4);
    for (size_t i = 0; i < size; ++i) {
        plain.WriteByte(data[i]);
    }
    game::SealFile(plain, checksumStart, game::kEventsFileTable);
    game::ByteBuffer sealed(plain.Data(), plain.Length());
    Store events;
    if (events.loadFrom(sealed) >= 0) {
        CheckRoundTrip(events);
    }
    return 0;
}
