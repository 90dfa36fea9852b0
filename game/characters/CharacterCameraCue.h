// CharacterCameraCue: fires a camera animator trigger when a watched character dies, and releases that
// character on a named event.
#pragma once

#include <string>

#include "engine/object/MonoBehaviour.h"

namespace game {

class Character;

/// Checked in its tick handler, so the cue fires on the tick the death is seen. It fires once per
/// component life. Main thread only.
class CharacterCameraCue : public engine::MonoBehaviour {
    ENGINE_TYPE(CharacterCameraCue, engine::MonoBehaviour, "Characters.CharacterCameraCue")

public:
    /// The camera animator's trigger when the watched character dies.
    static constexpr const char* kCueTrigger = "DeathCue";
    /// The event text that releases the watched character.
    static constexpr const char* kReleaseWord = "Release";

    engine::Ref<Character> WatchedCharacter;
    bool Fired = false;
    std::string ObjectKey;

    static void Reflect(engine::Reflector<CharacterCameraCue>& v);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Once the watched character is dead: the cue trigger on the governing camera's animator (when
    /// both exist), and `Fired`.
    void OnTick(float seconds);
    /// The animation event message: the release word releases the watched character.
    void OnEvent(const std::string& text);
};

}  // namespace game
