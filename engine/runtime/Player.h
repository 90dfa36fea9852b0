// Player: the frame loop, in fifteen phases, with hook points where other modules plug in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/CoroutineScheduler.h"
#include "engine/runtime/UpdateLists.h"

namespace engine {

/// The phases of one frame, in order.
enum class FramePhase : int32_t {
    Begin = 1,       // frame count, time, pending screen requests; then hooks
    Platform = 2,    // window and device events (focus, minimise, quit)
    Input = 3,       // devices take this frame's values
    Scenes = 4,      // due scene activations and unloads
    FixedSteps = 5,  // per step: pending Starts, FixedUpdate, hooks, WaitForFixedUpdate routines
    UiInput = 6,     // pointer events, selection changes
    Update = 7,      // pending Starts, Update, hooks
    Coroutines = 8,  // the coroutine pass, due delayed calls, hooks (service callbacks)
    Animation = 9,
    LateUpdate = 10,  // pending Starts, LateUpdate, hooks
    Audio = 11,
    Destroy = 12,  // due timed and deferred destroys, then hooks
    Render = 13,
    EndOfFrame = 14,  // WaitForEndOfFrame routines, hooks (screenshots), destroys since phase 12, frees
    Pacing = 15,      // the window host sleeps to the target frame rate
};

/// What the host gives each frame.
struct FrameInput {
    /// Real seconds since the last frame (rounded to microseconds; negative or NaN counts as 0).
    double realDelta = 0.0;
    /// Forces exactly this many fixed steps (tests); time still advances by the frame's delta.
    std::optional<int32_t> fixedSteps;
};

/// Owns the frame loop's parts; hosts and the test kit drive it frame by frame. One player at a time;
/// it must exist before script behaviours go live (it hears their enables). Main thread only.
class Player {
public:
    using HookId = int64_t;

    /// Becomes the current player; restarts the clocks (keeping the time settings).
    Player();
    /// Destroys the remaining coroutine frames and stops being current; objects stay.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    /// The current player, or null.
    static Player* get_current() noexcept;

    /// Runs one frame. Returns false once the loop has ended (quit): then it does nothing. Raises
    /// `InvalidOperationError` when called from inside a frame.
    bool RunFrame(const FrameInput& input);
    /// Ends the loop after the current frame (or after the next one, between frames); `Application::Quit`
    /// does the same.
    void RequestQuit() noexcept { quitRequested_ = true; }
    /// True once the quit ran: `OnApplicationQuit`, then every object destroyed.
    bool get_hasQuit() const noexcept { return hasQuit_; }

    /// Sets `Application.isFocused`, then `OnApplicationFocus(hasFocus)` on the live behaviours, in scene
    /// order.
    void SendApplicationFocus(bool hasFocus);
    /// `OnApplicationPause(paused)` on the live behaviours, in scene order.
    void SendApplicationPause(bool paused);

    /// Registers `hook` in `phase` (see `FramePhase` for where in the phase hooks run); hooks of a phase
    /// run by `order`, then registration. `name` leads the log line when the hook throws (a catch
    /// boundary). Returns an id for `RemovePhaseHook`.
    HookId AddPhaseHook(FramePhase phase, std::string name, std::function<void()> hook, int32_t order = 0);
    /// Removes a hook (also from inside a phase: it does not run afterwards); false when unknown.
    bool RemovePhaseHook(HookId id);
    /// True when a hook registered under `name` is in place (modules install their phase once).
    bool HasPhaseHook(std::string_view name) const;

    /// True when this frame's start applied a screen request (the window host resizes).
    bool get_screenChanged() const noexcept { return screenChanged_; }
    /// Fixed steps the last frame ran.
    int32_t get_lastFixedStepCount() const noexcept { return lastFixedSteps_; }
    CoroutineScheduler& get_coroutines() noexcept { return coroutines_; }
    UpdateLists& get_updateLists() noexcept { return updates_; }

private:
    struct Hook {
        HookId id = 0;
        bool removed = false;
        FramePhase phase = FramePhase::Begin;
        int32_t order = 0;
        std::string name;
        std::function<void()> run;
    };

    void RunHooks(FramePhase phase);
    void RunFixedSteps(const FrameInput& input);
    void Quit();

    CoroutineScheduler coroutines_;
    UpdateLists updates_{coroutines_};
    LifecycleObserver* previousObserver_ = nullptr;
    std::vector<std::shared_ptr<Hook>> hooks_;  // by phase, order, id
    HookId nextHookId_ = 1;
    int64_t accumulator_ = 0;
    int32_t lastFixedSteps_ = 0;
    bool inFrame_ = false;
    bool screenChanged_ = false;
    bool quitRequested_ = false;
    bool hasQuit_ = false;
};

}  // namespace engine
