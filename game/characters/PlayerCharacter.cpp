// The player character's theme, its death cues and its per-mode setting factor.
#include "game/characters/PlayerCharacter.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/base/Text.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Routine.h"
#include "game/core/GameRoot.h"
#include "game/data/SaveManager.h"
#include "game/objects/FmodSoundPlayer.h"
#include "game/objects/SoundPlayer.h"

namespace game {

// Plays a character's own theme in place of the level music, ends it at death, release or reset,
// and picks a setting factor by game mode. A start raises this shared flag, pauses the music and
// begins the loop only in the pause callback, so a start can be cancelled in between. Tokens
// settle that: the callback compares its own number with the one on the character and with the
// last active one. A stop that finds no loop leaves a pending callback to give the music back.
bool PlayerCharacter::themePlaying = false;

namespace {

/// The start that set `themePlaying` last, and the last start issued.
int32_t activeThemeToken = 0;
// Counted up before use, so the first start gets 1 and a themeToken of 0 stands for no pending
// start.
int32_t lastThemeToken = 0;

const bool staticsRegistered = [] {
    engine::StaticsRegistry::Register("game.PlayerCharacter", [] { PlayerCharacter::ResetStaticState(); });
    return true;
}();

FmodSoundPlayer& Fmod() {
    engine::CheckNotNull(FmodSoundPlayer::Instance, "FmodSoundPlayer.Instance");
    return *FmodSoundPlayer::Instance;
}

SoundPlayer& Sounds() {
    engine::CheckNotNull(SoundPlayer::Instance, "SoundPlayer.Instance");
    return *SoundPlayer::Instance;
}

/// The music's pause callback runs just before the pause itself: a resume has to wait for the next step.
engine::Routine ResumeMusicNextStep() {
    co_yield engine::WaitForFixedUpdate();
    // Looked up again because the player may have gone during the wait.
    if (FmodSoundPlayer::Instance) {
        FmodSoundPlayer::Instance->ResumeMusic(1.0f);
    }
}

}  // namespace

void PlayerCharacter::Reflect(engine::Reflector<PlayerCharacter>& v) {
    (void)staticsRegistered;
    v.field("themeClip", &PlayerCharacter::themeClip)
        .field("deathClip", &PlayerCharacter::deathClip)
        .field("resumeMusicAfterDeath", &PlayerCharacter::resumeMusicAfterDeath)
        .field("themeEvent", &PlayerCharacter::themeEvent)
        .runtimeField("themeHandle", &PlayerCharacter::themeHandle)
        .field("settingFactors", &PlayerCharacter::settingFactors)
        .method("StartTheme", &PlayerCharacter::StartTheme)
        .method("SetResumeMusic", &PlayerCharacter::SetResumeMusic);
}

void PlayerCharacter::ResetStaticState() {
    themePlaying = false;
    activeThemeToken = 0;
    lastThemeToken = 0;
}

// One theme at a time across all player characters. The early returns come before any state
// changes, so a refused start leaves the flag, the tokens and the music untouched.
void PlayerCharacter::StartTheme() {
    if (themePlaying) {
        return;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    if (GameRoot::Instance->modeFlagA || GameRoot::Instance->modeFlagB) {
        return;
    }
    if (dead || themeHandle != -1) {
        return;
    }
    if (!themeClip && themeEvent.empty()) {
        return;
    }
    FmodSoundPlayer& fmod = Fmod();
    // Without level music nothing would ever run the pause callback: the flag would block every theme.
    if (!fmod.music) {
        return;
    }
    const int32_t token = ++lastThemeToken;
    themeToken = token;
    // Tokens and flag are set before the pause is requested, so the callback finds them in place
    // however soon it runs.
    activeThemeToken = token;
    themePlaying = true;
    const engine::Ref<PlayerCharacter> self(this);
    fmod.PauseMusic([self, token] {
        // The character may have died, been released or been reset since the request, and each of
        // these zeroes its token.
        if (self && self->themeToken == token && !self->dead) {
            const int32_t handle = self->themeClip ? Sounds().PlayLoop(self->themeClip, false, 1)
                                                   : Fmod().PlayLoop(self->themeEvent, false, 1);
            // Only a positive handle counts as a running loop; any other result falls through to
            // the music's return.
            if (handle > 0) {
                self->themeHandle = handle;
                return;
            }
        }
        // Cancelled, or nothing to loop: give the music back unless another theme holds it now.
        if (activeThemeToken != token) {
            return;
        }
        activeThemeToken = 0;
        themePlaying = false;
        Fmod().StartCoroutine(ResumeMusicNextStep());
    });
}

// Case and surrounding spaces do not matter, so " True " turns the setting on; any other word
// leaves it unchanged.
void PlayerCharacter::SetResumeMusic(const std::string& text) {
    const std::string word = engine::Trim(text);
    if (engine::OrdinalEqualsIgnoreCase(word, "true")) {
        resumeMusicAfterDeath = true;
    } else if (engine::OrdinalEqualsIgnoreCase(word, "false")) {
        resumeMusicAfterDeath = false;
    }
}

float PlayerCharacter::GetSettingFactor() const {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    // The empty check also protects the clamp below, whose upper bound would otherwise be -1.
    if (settingFactors.empty() || GameRoot::Instance->modeFlagA || GameRoot::Instance->modeFlagB) {
        return 0.0f;
    }
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    const int32_t last = static_cast<int32_t>(settingFactors.size()) - 1;
    // The mode comes from the save file: a negative one takes the first factor.
    const int32_t mode = std::clamp(SaveManager::Instance->GetModeIndex(), 0, last);
    // With three factors, mode 1 takes the second, mode 5 the third and mode -1 the first.
    return settingFactors[static_cast<size_t>(mode)];
}

void PlayerCharacter::OnDeath(const engine::AnimationCurve& deathCurveX,
                              const engine::AnimationCurve& deathCurveY, bool pushRight, float curveSeconds) {
    Character::OnDeath(deathCurveX, deathCurveY, pushRight, curveSeconds);
    PlayDeathCues();
}

void PlayerCharacter::PlayDeathCues() {
    if (const engine::Ref<engine::Camera> camera = engine::Camera::get_main()) {
        if (const engine::Ref<engine::Animator> cameraAnimator = camera->GetComponent<engine::Animator>()) {
            cameraAnimator->SetTrigger(kCameraDeathTrigger);
        }
    }
    // Cancels a start whose pause callback has not run yet.
    themeToken = 0;
    // With no loop running, the death clip and the resume are skipped. The flag stays as it is,
    // because it may belong to another character's theme or to a pending start whose callback will
    // clear it.
    if (!StopTheme()) {
        return;
    }
    if (deathClip) {
        const engine::Ref<PlayerCharacter> self(this);
        Sounds().PlayClip(
            deathClip,
            [self] {
                // The setting is read when the callback runs, so a SetResumeMusic call made in the
                // meantime still counts.
                if (self && self->resumeMusicAfterDeath) {
                    Fmod().ResumeMusic(1.0f);
                }
            },
            0.0f);
    } else if (resumeMusicAfterDeath) {
        Fmod().ResumeMusic(1.0f);
    }
    themePlaying = false;
}

bool PlayerCharacter::RequiresUnlock(std::string_view) {
    return false;
}

// Clears the shared flag only if this character's own loop was stopped; otherwise another
// character's theme would lose its claim. The music is not resumed from here.
void PlayerCharacter::Release() {
    themeToken = 0;
    if (StopTheme()) {
        themePlaying = false;
    }
    Character::Release();
}

// Unlike Release, this clears the shared flag whether or not a loop was running, so a new theme
// can start at once.
void PlayerCharacter::ResetExtras() {
    themeToken = 0;
    StopTheme();
    themePlaying = false;
}

// Returns whether a loop was running, which callers use to tell if the shared flag was theirs to
// clear.
bool PlayerCharacter::StopTheme() {
    if (themeHandle == -1) {
        return false;
    }
    // The clip is tested first, as in StartTheme, because the handle belongs to whichever player
    // started the loop.
    if (themeClip) {
        Sounds().StopLoop(themeHandle, false, 1.0f);
    } else if (!themeEvent.empty()) {
        Fmod().StopLoop(themeHandle, false, 1.0f);
    }
    // Forgetting the handle makes a second stop return false and lets StartTheme pass its handle
    // check again.
    themeHandle = -1;
    return true;
}

}  // namespace game
