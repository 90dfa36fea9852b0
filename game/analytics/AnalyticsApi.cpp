// The C entry points: each forwards to the process's facade, which is created once and never destroyed.
#include "game/analytics/AnalyticsApi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "game/analytics/ILocalMethod.h"
#include "game/analytics/LogFacility.h"
#include "game/analytics/TallyvoxImpl.h"
#include "game/analytics/TallyvoxSwitches.h"

namespace {

using game::TallyvoxImpl;

// Gives C callers flat functions over one TallyvoxImpl. Calls that need the facade go through
// WithClient, which drops them until analytics_init has stored it and logs exceptions instead of
// passing them on. Log mode, upload switch, session merging, crash capture and online parameters
// do not wait for that, so they can be set earlier. The atomics here hold the shared state:
// whether init was called, the facade pointer, and two flags that let their features start once.
std::atomic<bool> initCalled{false};
std::atomic<TallyvoxImpl*> facade{nullptr};
std::atomic<bool> crashCaptureStarted{false};
std::atomic<bool> onlineParamsStarted{false};

// The facade once `analytics_init` ran, else null.
TallyvoxImpl* Ready() {
    // Still null while the first analytics_init is constructing the facade, because the flag is
    // set before the pointer is stored. Callers therefore test the pointer and not the flag.
    return initCalled.load() ? facade.load() : nullptr;
}

// No exception leaves an entry point: the caller is C.
template <typename Work>
void Guarded(const char* entry, Work&& work) noexcept {
    // The first handler keeps the exception's message; the second takes types not derived from
    // std::exception, which have no text to log. The function is noexcept, so an exception thrown
    // by the logging itself would terminate the process.
    try {
        work();
    } catch (const std::exception& e) {
        game::LogError("%s: %s", entry, e.what());
    } catch (...) {
        game::LogError("%s: unknown exception", entry);
    }
}

// `work` with the facade once `analytics_init` ran; nothing before.
template <typename Work>
void WithClient(const char* entry, Work&& work) noexcept {
    Guarded(entry, [&] {
        // The pointer is loaded once, so the test and the call use the same object.
        if (TallyvoxImpl* client = Ready()) {
            work(*client);
        }
    });
}

}  // namespace

extern "C" {

void analytics_init(const char* appKey, const char* channel) {
    Guarded("analytics_init", [&] {
        initCalled.store(true);
        static std::once_flag created;
        // A concurrent caller waits here until the pointer is stored, so the load below finds it.
        // If the constructor throws, call_once does not count the attempt, and a later
        // analytics_init tries again.
        std::call_once(created, [] { facade.store(new TallyvoxImpl()); });
        // Runs on every analytics_init, not only on the one that creates the facade.
        facade.load()->Init(appKey, channel);
    });
}

void analytics_flush() {
    WithClient("analytics_flush", [&](TallyvoxImpl& client) { client.FlushEvents(); });
}

void analytics_setLogMode(int32_t outputs, int32_t minimumLevel) {
    game::LogFacility::Main().Configure(outputs, minimumLevel, "tallyvox.log");
}

void analytics_setSessionMergeSeconds(int32_t seconds) {
    Guarded("analytics_setSessionMergeSeconds", [seconds] {
        // The switch takes any value, even with no client yet. An existing client is told only of
        // values from 0 up: -5 changes the switch and leaves the client alone.
        game::TallyvoxSwitches::set_SessionMergeSeconds(seconds);
        TallyvoxImpl* client = TallyvoxImpl::get_Current();
        if (seconds >= 0 && client != nullptr) {
            client->ApplySessionMergeSeconds(seconds);
        }
    });
}

void analytics_setUploadSwitch(uint8_t on) {
    game::TallyvoxSwitches::set_UploadSwitch(on);
}

void analytics_enableCrashCapture() {
    Guarded("analytics_enableCrashCapture", [] {
        // exchange returns the old value, so of several callers only the first starts the capture.
        // The flag stays set even if the start throws.
        if (!crashCaptureStarted.exchange(true)) {
            game::ILocalMethod::Instance().StartCrashCapture();
        }
    });
}

void analytics_enableOnlineParams() {
    Guarded("analytics_enableOnlineParams", [] {
        if (onlineParamsStarted.exchange(true)) {
            return;
        }
        // The switch is set before the thread starts, so the thread finds it on. With no client
        // yet, setting the switch is all this call does.
        game::TallyvoxSwitches::set_OnlineParamsEnabled(true);
        if (TallyvoxImpl* client = TallyvoxImpl::get_Current()) {
            client->StartRemoteParamThread();
        }
    });
}

// A value that was found comes back in a new buffer that nothing here keeps or frees, so it passes
// to the caller. Otherwise the defaultValue pointer itself is returned, which was not allocated
// here. The length is -1 without a facade, -2 when memory runs out, or the negative result of the
// lookup.
const char* analytics_getOnlineParam(const char* key, int32_t* length, const char* defaultValue) {
    int32_t ignored = 0;
    // A null length is allowed: the writes below then go to a local.
    int32_t& size = length ? *length : ignored;
    TallyvoxImpl* client = Ready();
    if (client == nullptr) {
        size = -1;
        return defaultValue;
    }
    const char* result = defaultValue;
    Guarded("analytics_getOnlineParam", [&] {
        // With no buffer and no capacity, this call only asks for the value's length.
        const int32_t n = client->GetParam(key, nullptr, 0, nullptr);
        size = n;
        if (n < 0) {
            return;
        }
        // One extra zeroed byte keeps the text terminated: a length of 5 allocates 6 bytes while
        // GetParam is offered 5. A length of 0 gives an empty string, not the default.
        auto* text = static_cast<char*>(std::calloc(static_cast<size_t>(n) + 1, 1));
        if (text == nullptr) {
            size = -2;
            return;
        }
        // A value changed between the two lookups so that it no longer fits leaves the text empty.
        if (n > 0 && client->GetParam(key, text, n, defaultValue) != n) {
            std::memset(text, 0, static_cast<size_t>(n) + 1);
        }
        result = text;
    });
    return result;
}

void analytics_onStart() {
    WithClient("analytics_onStart", [&](TallyvoxImpl& client) { client.OnStart(-1); });
}

void analytics_onEnd() {
    WithClient("analytics_onEnd", [&](TallyvoxImpl& client) { client.OnEnd(-1); });
}

int32_t analytics_onSubStart(const char* stage) {
    // Stays -1 when there is no facade or the call throws, since the assignment is then never
    // reached.
    int32_t result = -1;
    WithClient("analytics_onSubStart", [&](TallyvoxImpl& client) { result = client.OnSubStart(stage); });
    return result;
}

void analytics_onSubEnd(const char* stage) {
    WithClient("analytics_onSubEnd", [&](TallyvoxImpl& client) { client.OnSubEnd(stage); });
}

void analytics_onPassFail(int32_t pass) {
    // The C signature has no stage, so a fixed "@current" is passed where analytics_onEvent passes
    // its caller's.
    WithClient("analytics_onPassFail", [&](TallyvoxImpl& client) { client.OnPassFail(pass, "@current"); });
}

void analytics_onEvent(const char* name, const char* stage) {
    WithClient("analytics_onEvent", [&](TallyvoxImpl& client) { client.OnEvent(name, stage); });
}

void analytics_onBalance(const char* name, const char* item, int32_t value, const char* stage) {
    WithClient("analytics_onBalance",
               [&](TallyvoxImpl& client) { client.OnBalance(name, item, value, stage); });
}

void analytics_onLevelUp(const char* name, const char* oldLevel, const char* newLevel, const char* stage) {
    WithClient("analytics_onLevelUp",
               [&](TallyvoxImpl& client) { client.OnLevelUp(name, oldLevel, newLevel, stage); });
}

void analytics_onBuy(const char* service, const char* item, int32_t count, const char* stage, float value) {
    // Here the value is a float and follows the stage; in analytics_onBalance it is an integer and
    // precedes it.
    WithClient("analytics_onBuy",
               [&](TallyvoxImpl& client) { client.OnBuy(service, item, count, stage, value); });
}

void analytics_onUse(const char* item, int32_t count, const char* stage) {
    // Use, exchange, collect and reward take the same argument types, so forwarding to the wrong
    // one would still compile.
    WithClient("analytics_onUse", [&](TallyvoxImpl& client) { client.OnUse(item, count, stage); });
}

void analytics_onExchange(const char* item, int32_t count, const char* stage) {
    WithClient("analytics_onExchange", [&](TallyvoxImpl& client) { client.OnExchange(item, count, stage); });
}

void analytics_onCollect(const char* item, int32_t count, const char* stage) {
    WithClient("analytics_onCollect", [&](TallyvoxImpl& client) { client.OnCollect(item, count, stage); });
}

void analytics_onReward(const char* item, int32_t count, const char* stage) {
    WithClient("analytics_onReward", [&](TallyvoxImpl& client) { client.OnReward(item, count, stage); });
}

void analytics_onShare(const char* service, const char* item, const char* stage) {
    WithClient("analytics_onShare", [&](TallyvoxImpl& client) { client.OnShare(service, item, stage); });
}

void analytics_onError(const char* type, const char* message) {
    WithClient("analytics_onError", [&](TallyvoxImpl& client) { client.OnError(type, message); });
}

void analytics_clearStatus() {
    WithClient("analytics_clearStatus", [&](TallyvoxImpl& client) { client.ClearStatus(); });
}

void analytics_setStatus(const char* key, int32_t value, int32_t autoConvert) {
    WithClient("analytics_setStatus",
               [&](TallyvoxImpl& client) { client.SetStatus(key, value, autoConvert); });
}

void analytics_setUser(const char* user, int32_t level, const char* text2, const char* text3,
                       const char* text4) {
    // The last three texts share one type, so only their order tells them apart; keep it the same
    // here and in SetUser.
    WithClient("analytics_setUser",
               [&](TallyvoxImpl& client) { client.SetUser(user, level, text2, text3, text4); });
}

}  // extern "C"
