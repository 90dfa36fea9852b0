// EntranceBehaviour: a short script of animations and waits a unit plays after it spawned, optionally
// gliding in hidden from a start point first.
#pragma once

#include <string>

#include "engine/runtime/Routine.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/EntranceSettings.h"
#include "game/characters/ai/SettingsRef.h"

namespace game {

/// Not interruptible. Steps: a number waits that many seconds (read in the invariant form); the show
/// word ends a hidden start (the glide ends, the character and its collisions come back); anything else
/// is an animation step, played when the animator overrides its clip, then waited out. With
/// `hiddenStart` the unit faces the way its start point's yaw points, glides there with its character
/// and collisions off, and glides there again at each animation step. With `once` (the default) it
/// runs once until the controller is reset, which also puts back a script `SetDefaultScript` replaced.
class EntranceBehaviour : public BehaviourBase {
public:
    static constexpr const char* kShowWord = "Show";

    /// A name without an `entranceSettings` entry raises `NullReferenceError` naming it.
    EntranceBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);
    /// Stops a running script, which refers to this behaviour.
    ~EntranceBehaviour() override;

    /// The controller's target.
    engine::Ref<engine::GameObject> GetTarget() const;

    /// Not run yet (with `once`), not busy, a target, the condition (when set), then the fixed-point range
    /// and chance test.
    bool CanStart() override;
    /// Starts the current script; with `hiddenStart` (a start point required) faces and glides there with
    /// the character and collisions off.
    void Start() override;
    bool IsFinished() override;
    /// Stops the script; a unit still held by a hidden start gets its character, collisions and free
    /// movement back, also after its script ended.
    void Stop() override;
    /// Startable again, with the script the entry had at construction.
    void Reset() override;
    /// The hurt event stops the script unless the unit's `Vitals` is dead.
    void HandleEvent(const std::string& eventName) override;
    /// Called once an animation step has begun; nothing here.
    virtual void OnAnimationStepStarted();

    SettingsRef<EntranceSettings> settings;
    /// The running script (null: none), on the owner's character.
    engine::Routine routine;
    bool hasRun = false;
    /// The entry's script at construction.
    std::string savedScript;
    /// Set while a hidden start holds the unit (its glide, its character and collisions off): from `Start`
    /// (and each animation step's glide) until the show word or `Stop`.
    bool hiddenActive = false;

private:
    engine::Routine RunScript(std::string script);
    /// The glide to the start point over `moveSeconds`; a missing start point raises
    /// `NullReferenceError`.
    void GlideToStart(Character& character);
    /// Ends the glide and gives the character and its collisions back.
    void Release(Character& character);
};

}  // namespace game
