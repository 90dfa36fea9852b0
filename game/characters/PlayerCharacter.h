// PlayerCharacter: the character a player controls: its own theme in place of the level music, the
// camera's and the music's reaction to its death, and a per-mode setting factor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/characters/Character.h"

namespace game {

/// A `Character` whose moves need no unlock. One theme plays at a time across all player characters.
/// Main thread only.
class PlayerCharacter : public Character {
    ENGINE_TYPE(PlayerCharacter, Character, "Characters.PlayerCharacter")

public:
    /// The trigger the main camera's animator gets on a player's death.
    static constexpr const char* kCameraDeathTrigger = "PlayerDeath";

    /// Played as a music loop on the engine's sound player; may be null.
    engine::Ref<engine::AudioClip> themeClip;
    /// Played once on a death while the theme plays; may be null.
    engine::Ref<engine::AudioClip> deathClip;
    bool resumeMusicAfterDeath = true;
    /// The middleware event of the theme, used when `themeClip` is null; may be empty.
    std::string themeEvent;
    /// The running theme loop; -1 when none.
    int32_t themeHandle = -1;
    /// One factor per game mode; the last one serves the modes past its end.
    std::vector<float> settingFactors;

    /// Some player character's theme has paused the music; no other theme starts meanwhile.
    static bool themePlaying;

    static void Reflect(engine::Reflector<PlayerCharacter>& v);
    /// Forgets the shared theme flag (a new world).
    static void ResetStaticState();

    /// Pauses the level music (a one-second fade) and then loops the theme. Nothing while a theme plays,
    /// in either special game mode, while dead or with the theme running, without a theme, or without
    /// level music to pause. A death, release or reset during the fade cancels the theme; the music is
    /// resumed instead.
    void StartTheme();
    /// "true" or "false" in any letter case, blanks around it allowed; any other text changes nothing.
    void SetResumeMusic(const std::string& text);
    /// The factor of the current game mode; 0 without factors and in either special game mode.
    float GetSettingFactor() const;

    /// The base reaction, then `PlayDeathCues`.
    void OnDeath(const engine::AnimationCurve& deathCurveX, const engine::AnimationCurve& deathCurveY,
                 bool pushRight, float curveSeconds) override;
    /// The camera's death trigger; with the theme running: the theme stops, the death clip plays (when
    /// there is one) and the music resumes after it when `resumeMusicAfterDeath` is set then.
    void PlayDeathCues();
    bool RequiresUnlock(std::string_view moveName) override;
    /// Stops a running theme without resuming the music, then the base release.
    void Release() override;
    /// Stops a running theme; the shared flag is cleared in every case.
    void ResetExtras() override;

private:
    /// Stops the theme loop when one runs; true when it did.
    bool StopTheme();
    /// Set by `StartTheme`, cleared by death, release and reset: the pause callback of a start that is no
    /// longer current does not start the loop.
    int32_t themeToken = 0;
};

}  // namespace game
