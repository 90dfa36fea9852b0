// The modules the game is built from: their registrations and frame phases in one place.
#include "app/EngineModules.h"

#include "engine/animation/AnimationPhase.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/input/Input.h"
#include "engine/object/ObjectTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderPhase.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneTypes.h"
#include "engine/ui/UiPhase.h"
#include "engine/ui/UiTypes.h"
#include "game/analytics/AnalyticsTypes.h"
#include "game/characters/CharacterTypes.h"
#include "game/characters/ai/AiTypes.h"
#include "game/core/CoreTypes.h"
#include "game/data/DataTypes.h"
#include "game/input/InputTypes.h"
#include "game/levels/LevelTypes.h"
#include "game/objects/LevelObjectTypes.h"
#include "game/ui/UiTypes.h"
#include "platform/inputkit/InputManager.h"
#include "platform/soundkit/RuntimeManager.h"
#include "platform/soundkit/SoundkitTypes.h"

namespace game {

// Gathers the startup calls of the engine, sound and game modules into two functions, so the hosts
// need not know the modules. `GameSession::Start` runs the type registration before it reads the
// project, and the phase installation once the player exists. Neither function keeps state of its
// own.
void RegisterModuleTypes() {
    engine::RegisterObjectTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    engine::RegisterSceneTypes();
    engine::RegisterAudioTypes();
    engine::RegisterUiTypes();
    soundkit::RegisterSoundkitTypes();
    RegisterCoreTypes();
    RegisterDataTypes();
    RegisterLevelTypes();
    RegisterInputTypes();
    RegisterLevelObjectTypes();
    RegisterCharacterTypes();
    RegisterAiTypes();
    // Resolves to `game::RegisterUiTypes`, a different function from the `engine::RegisterUiTypes`
    // called above. Both calls are needed.
    RegisterUiTypes();
    RegisterAnalyticsTypes();
}

// Each module receives the same player, which must already be constructed.
void InstallModulePhases(engine::Player& player) {
    // When an input script was given, `GameSession::Start` has already set it as the input source
    // by this point.
    engine::Input::Install(player);
    inputkit::InputManager::Install(player);
    engine::AnimationPhase::Install(player);
    engine::RenderPhase::Install(player);
    engine::UiPhase::Install(player);
    engine::AudioSystem::Install(player);
    soundkit::RuntimeManager::Install(player);
}

}  // namespace game
