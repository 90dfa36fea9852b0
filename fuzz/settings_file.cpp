// Fuzz target: the settings-file reader, on the input as stored and on the input sealed with a valid
// checksum (so the entry parser is reached), then a write and read of what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "game/analytics/AppSettings.h"
#include "game/analytics/ByteBuffer.h"
#include "game/analytics/FormatSeal.h"

namespace {

game::AppSettings Settings() {
    return game::AppSettings([] { return int64_t{1700000000}; });
}

std::map<std::string, std::string> Reloaded(game::AppSettings& settings) {
    game::ByteBuffer out(1024);
    settings.save(out);
    game::ByteBuffer file(out.Data(), out.Length());
    game::AppSettings again = Settings();
    if (again.load(file) < 0) {
        std::abort();
    }
    return again.get_Entries();
}

// Whatever the reader accepts, the writer writes readably, and one more round changes nothing.
void CheckRoundTrip(game::AppSettings& accepted) {
    game::AppSettings normal = Settings();
    for (const auto& [key, value] : Reloaded(accepted)) {
        normal.Set(key, value);
    }
    if (Reloaded(normal) != normal.get_Entries()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        game::AppSettings settings = Settings();
        game::ByteBuffer file(data, size);
        if (settings.load(file) >= 0) {
            CheckRoundTrip(settings);
        }
    }
    if (size < 6) {
        return 0;
    }
    game::ByteBuffer plain(size + 4);
    for (size_t i = 0; i < size; ++i) {
        plain.WriteByte(data[i]);
    }
    game::SealFile(plain, 6, game::kSettingsTable);
    game::ByteBuffer sealed(plain.Data(), plain.Length());
    game::AppSettings settings = Settings();
    if (settings.load(sealed) >= 0) {
        for (const auto& entry : settings.get_Entries()) {
            settings.Get(entry.first, "default");
        }
        CheckRoundTrip(settings);
    }
    return 0;
}
