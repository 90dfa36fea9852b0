// Fuzz target: the analytics client's readings of service answers. The first byte chooses: even, a
// remote-parameter answer (JSON, Base64, AES-128-CBC under a fixed test key, JSON again); odd, a logger
// answer of the status in the next two bytes, through the facade's answer handling. Whatever is read
// must hold together: a set that is not decoded has no parameters, and no answer leaves a request in
// flight.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/analytics/RemoteParamSet.h"
#include "game/analytics/TallyvoxImpl.h"
#include "platform/device/KeyItemStore.h"

namespace {

constexpr const char* kKeyText = "k5Vd9QxW2pLm7Rt4Hs8Nc3Bz6Fy1Ja0E";
constexpr const char* kIv = "n3Qe8Rt5Wy2Ui7Op";

game::TallyvoxImpl& Facade() {
    // The answers write settings to the keychain: kept in memory here.
    static device::MemoryKeyItemStore* items = [] {
        auto* store = new device::MemoryKeyItemStore();
        device::KeyItemStore::Install(store);
        return store;
    }();
    (void)items;
    static game::TallyvoxImpl* facade = new game::TallyvoxImpl(game::TallyvoxOptions{false, [](int64_t) {}});
    return *facade;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
        const game::RemoteParamSet set = game::RemoteParamSet::Decode(body, kKeyText, kIv);
        if (set.kind != game::RemoteParamSet::Kind::Parameters && !set.parameters.empty()) {
            std::abort();
        }
        return 0;
    }
    if (size < 3) {
        return 0;
    }
    const int32_t status = static_cast<int16_t>(data[1] | (data[2] << 8));
    const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);
    game::TallyvoxImpl& facade = Facade();
    facade.BuildRequest(false);
    facade.OnResult(status, body.c_str());
    if (facade.IsSending()) {
        std::abort();
    }
    return 0;
}
