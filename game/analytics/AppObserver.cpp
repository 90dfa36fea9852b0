// AppObserver: the shared instance, its kept relay object and the two session calls.
#include "game/analytics/AppObserver.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/object/GameObject.h"
#include "game/analytics/AnalyticsApi.h"
#include "game/analytics/AppLifecycleRelay.h"

namespace game {

// Turns background and foreground moves into session ends and starts, each reported once per move
// because inBackground filters repeats. The instance is created on first use, and a statics reset
// overwrites it in place, so references handed out earlier stay valid. start must run first: until
// then the callbacks return at once.
AppObserver& AppObserver::sharedInstance() {
    static AppObserver* shared = [] {
        auto* made = new AppObserver();
        engine::StaticsRegistry::Register("game.analytics.AppObserver", [made] { *made = AppObserver(); });
        return made;
    }();
    return *shared;
}

void AppObserver::start() {
    if (observing) {
        return;
    }
    relay = engine::GameObject::Create("AppObserver");
    relay->AddComponent<AppLifecycleRelay>();
    engine::Object::DontDestroyOnLoad(relay);
    observing = true;
    inBackground = false;
}

void AppObserver::set_SessionCalls(SessionCall onEnd, SessionCall onStart) {
    endCall = onEnd;
    startCall = onStart;
}

void AppObserver::didEnterBackgroundCallBack() {
    if (!observing || inBackground) {
        return;
    }
    inBackground = true;
    (endCall ? endCall : &analytics_onEnd)();
}

void AppObserver::willEnterForegroundCallBack() {
    if (!observing || !inBackground) {
        return;
    }
    inBackground = false;
    (startCall ? startCall : &analytics_onStart)();
}

void AppObserver::willTerminateCallBack() {
    if (!observing) {
        return;
    }
    // The final didEnterBackgroundCallBack has to come before this; once observing is false it
    // returns without ending the session.
    observing = false;
    if (relay) {
        engine::Object::Destroy(relay);
    }
    relay = nullptr;
}

}  // namespace game
