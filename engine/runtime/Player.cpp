// The frame loop: phases, fixed steps from the accumulator, hooks, application messages and quitting.
#include "engine/runtime/Player.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"
#include "engine/runtime/Time.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"

namespace engine {
namespace {

Player* currentPlayer = nullptr;

// Script behaviours of active objects: scenes in load order, then the scene kept across loads; roots in
// order, pre-order, component order.
std::vector<Ref<MonoBehaviour>> BehavioursInSceneOrder() {
    // The handles are gathered into a list before the caller runs any callback, so a callback that
    // loads scenes or destroys objects cannot disturb the walk. Callers must check each handle
    // again when its turn comes.
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    std::vector<Ref<MonoBehaviour>> found;
    for (const Scene& scene : scenes) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            for (Ref<MonoBehaviour>& behaviour : root->GetComponentsInChildren<MonoBehaviour>(false)) {
                found.push_back(std::move(behaviour));
            }
        }
    }
    return found;
}

void LogHookFailure(const std::string& name, const std::exception& error) {
    EngineLog(EngineLogKind::Exception, name + ": " + ExceptionTypeName(error) + ": " + error.what());
}

}  // namespace

// The check for a running player comes before the clocks or the observer are touched. A
// constructor that throws never runs the destructor, so the first player stays current.
Player::Player() {
    if (currentPlayer != nullptr) {
        throw InvalidOperationError("Player: another player is running");
    }
    currentPlayer = this;
    Time::RestartClocks();
    Lifecycle::set_destroyClock(0);
    previousObserver_ = Lifecycle::SetObserver(&updates_);
}

Player::~Player() {
    // Coroutine frames go first, while this player is still current and its observer installed,
    // because destroying them runs the destructors of their locals.
    coroutines_.DestroyAll();
    Lifecycle::SetObserver(previousObserver_);
    currentPlayer = nullptr;
}

Player* Player::get_current() noexcept {
    return currentPlayer;
}

bool Player::RunFrame(const FrameInput& input) {
    if (hasQuit_) {
        return false;
    }
    if (inFrame_) {
        throw InvalidOperationError("Player::RunFrame: a frame is already running");
    }
    inFrame_ = true;
    // Clears the flag on every way out, including an exception, so that a failed frame does not
    // block the next one.
    struct FrameGuard {
        bool& inFrame;
        ~FrameGuard() { inFrame = false; }
    } guard{inFrame_};

    Time::BeginFrame(Time::SecondsToMicros(input.realDelta));
    // Timed destroys are measured against this clock, so it takes the new frame time before any
    // hook or callback of the frame runs.
    Lifecycle::set_destroyClock(Time::get_timeMicros());
    screenChanged_ = Screen::ApplyPending();
    RunHooks(FramePhase::Begin);
    RunHooks(FramePhase::Platform);
    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Scenes);
    RunFixedSteps(input);
    RunHooks(FramePhase::UiInput);

    updates_.RunPendingStarts();
    updates_.RunUpdates(UpdateLists::Call::Update);
    RunHooks(FramePhase::Update);

    coroutines_.RunFramePass();
    RunHooks(FramePhase::Coroutines);
    RunHooks(FramePhase::Animation);

    // A second pass over pending Starts, for behaviours that became due during Update, the
    // coroutine pass or the hooks since, so that Start still precedes their first LateUpdate.
    updates_.RunPendingStarts();
    updates_.RunUpdates(UpdateLists::Call::LateUpdate);
    RunHooks(FramePhase::LateUpdate);
    RunHooks(FramePhase::Audio);

    Lifecycle::RunDueDestroys();
    RunHooks(FramePhase::Destroy);
    RunHooks(FramePhase::Render);

    coroutines_.RunEndOfFramePass();
    RunHooks(FramePhase::EndOfFrame);
    // Catches destroys requested since the Destroy phase, for example by render hooks or
    // end-of-frame routines. Stopping orphans comes after this so that it sees the frame's last
    // destroys, and freeing comes last.
    Lifecycle::RunDueDestroys();
    coroutines_.StopOrphans();
    Lifecycle::FreeDestroyedObjects();
    RunHooks(FramePhase::Pacing);

    // Quit requests are looked at only here, so a request made mid-frame lets all phases finish,
    // and this same call then returns false.
    if (quitRequested_ || Application::IsQuitRequested()) {
        Quit();
    }
    return !hasQuit_;
}

void Player::RunFixedSteps(const FrameInput& input) {
    // Read once, so a fixed delta changed during a step counts from the next frame.
    const int64_t step = Time::get_fixedDeltaMicros();
    int64_t steps = 0;
    if (input.fixedSteps.has_value()) {
        steps = std::max<int32_t>(*input.fixedSteps, 0);
        // Forced steps drop the carried remainder, so time saved up earlier does not cause extra
        // steps later. A negative count runs none.
        accumulator_ = 0;
    } else {
        // Whole steps are taken out and the rest is carried over. With a step of 20000 and a delta
        // of 50000, two steps run and 10000 stays; a next delta of 10000 then completes one more
        // step.
        accumulator_ += Time::get_deltaMicros();
        steps = accumulator_ / step;
        accumulator_ -= steps * step;
    }
    lastFixedSteps_ = static_cast<int32_t>(std::min<int64_t>(steps, INT32_MAX));
    for (int64_t i = 0; i < steps; ++i) {
        Time::BeginFixedStep();
        updates_.RunPendingStarts();
        updates_.RunUpdates(UpdateLists::Call::FixedUpdate);
        RunHooks(FramePhase::FixedSteps);
        coroutines_.RunFixedUpdatePass();
        Time::EndFixedStep();
    }
}

// Callbacks run first, while the objects still exist, then the roots are destroyed. The quit flag
// is set last, so get_hasQuit is still false inside OnApplicationQuit.
void Player::Quit() {
    for (const Ref<MonoBehaviour>& handle : BehavioursInSceneOrder()) {
        MonoBehaviour* behaviour = handle.Get();
        // An earlier callback may have destroyed this behaviour or deactivated its object, so both
        // are tested again.
        if (behaviour != nullptr && behaviour->get_awakeCalled() &&
            behaviour->get_gameObject()->get_activeInHierarchy()) {
            CallGuarded(*behaviour, "OnApplicationQuit", [&] { behaviour->OnApplicationQuit(); });
        }
    }
    // The scenes are listed again because the quit callbacks may have changed them.
    std::vector<Scene> scenes = SceneList::get_loadedScenes();
    scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
    for (const Scene& scene : scenes) {
        for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
            Object::DestroyImmediate(root);
        }
    }
    // Remaining routine frames are destroyed before the objects are freed, so the destructors of
    // their locals run first.
    coroutines_.DestroyAll();
    Lifecycle::FreeDestroyedObjects();
    hasQuit_ = true;
}

void Player::SendApplicationFocus(bool hasFocus) {
    // Set before the callbacks, so a behaviour that reads the application's focus state sees the
    // new value.
    Application::set_isFocused(hasFocus);
    for (const Ref<MonoBehaviour>& handle : BehavioursInSceneOrder()) {
        MonoBehaviour* behaviour = handle.Get();
        if (behaviour != nullptr && behaviour->get_isLive()) {
            CallGuarded(*behaviour, "OnApplicationFocus", [&] { behaviour->OnApplicationFocus(hasFocus); });
        }
    }
}

void Player::SendApplicationPause(bool paused) {
    for (const Ref<MonoBehaviour>& handle : BehavioursInSceneOrder()) {
        MonoBehaviour* behaviour = handle.Get();
        if (behaviour != nullptr && behaviour->get_isLive()) {
            CallGuarded(*behaviour, "OnApplicationPause", [&] { behaviour->OnApplicationPause(paused); });
        }
    }
}

Player::HookId Player::AddPhaseHook(FramePhase phase, std::string name, std::function<void()> hook,
                                    int32_t order) {
    if (!hook) {
        throw ArgumentNullError("Player::AddPhaseHook: the hook is null");
    }
    auto entry = std::make_shared<Hook>();
    entry->id = nextHookId_++;
    entry->phase = phase;
    entry->order = order;
    entry->name = std::move(name);
    entry->run = std::move(hook);
    // Keeps the list sorted by phase, order, id. Within one phase, if ids 1 and 2 have order 0, a
    // new hook of order -1 goes before both, and one of order 0 goes after both.
    const auto at = std::upper_bound(hooks_.begin(), hooks_.end(), entry, [](const auto& a, const auto& b) {
        if (a->phase != b->phase) {
            return a->phase < b->phase;
        }
        if (a->order != b->order) {
            return a->order < b->order;
        }
        return a->id < b->id;
    });
    // The id is read before the entry is moved into the list.
    const HookId id = entry->id;
    hooks_.insert(at, std::move(entry));
    return id;
}

bool Player::RemovePhaseHook(HookId id) {
    auto found = std::find_if(hooks_.begin(), hooks_.end(), [&](const auto& hook) { return hook->id == id; });
    if (found == hooks_.end()) {
        return false;
    }
    (*found)->removed = true;
    // A running RunHooks may still hold this entry in its own list, so erasing is not enough: the
    // removed flag is what makes it skip the hook.
    hooks_.erase(found);
    return true;
}

bool Player::HasPhaseHook(std::string_view name) const {
    return std::any_of(hooks_.begin(), hooks_.end(), [&](const auto& hook) { return hook->name == name; });
}

void Player::RunHooks(FramePhase phase) {
    // Works on a copy of the shared pointers, so hooks may add or remove hooks while running, and
    // one that removes itself stays alive until the pass ends. A hook added to the running phase
    // first runs the next time that phase does.
    std::vector<std::shared_ptr<Hook>> due;
    for (const std::shared_ptr<Hook>& hook : hooks_) {
        if (hook->phase == phase) {
            due.push_back(hook);
        }
    }
    for (const std::shared_ptr<Hook>& hook : due) {
        if (hook->removed) {
            continue;
        }
        // Each hook is caught on its own, so one failure is logged and the rest of the phase still
        // runs.
        try {
            hook->run();
        } catch (const std::exception& error) {
            LogHookFailure(hook->name, error);
        } catch (...) {
            // A thrown value that is not a std::exception is wrapped, so that its log line has the
            // same form.
            LogHookFailure(hook->name, std::runtime_error("unknown exception"));
        }
    }
}

}  // namespace engine
