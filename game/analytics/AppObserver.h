// Turns the application's moves between foreground and background into analytics session ends and starts.
#pragma once

#include "engine/object/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

/// One shared instance. Once started it hears the engine's application messages through an
/// `AppLifecycleRelay` on a kept object: a pause is the move to the background (`analytics_onEnd`), its
/// end the return to the foreground (`analytics_onStart`), and the quit a last move to the background
/// followed by the end of observing. Focus changes alone are no such move. Main thread only.
class AppObserver {
public:
    static AppObserver& sharedInstance();

    /// Starts observing (once; a later call while observing does nothing).
    void start();
    /// The application went to the background: the session ends (once per stay there).
    void didEnterBackgroundCallBack();
    /// The application came back: a session starts.
    void willEnterForegroundCallBack();
    /// The application ends: observing stops and nothing more is reported.
    void willTerminateCallBack();

    bool get_Observing() const { return observing; }

    /// What a move to the background and back calls: `analytics_onEnd` and `analytics_onStart`, unless a
    /// test puts others in.
    using SessionCall = void (*)();
    void set_SessionCalls(SessionCall onEnd, SessionCall onStart);

private:
    AppObserver() = default;

    SessionCall endCall = nullptr;
    SessionCall startCall = nullptr;
    bool observing = false;
    bool inBackground = false;
    engine::Ref<engine::GameObject> relay;
};

}  // namespace game
