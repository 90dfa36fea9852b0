// The level script's per-player step and its target names.
#include "game/levels/LevelScriptRunner.h"

#include "engine/base/Exception.h"
#include "game/levels/StageController.h"

namespace game {

// Indexes the script's serialized objects by name on waking, then resolves targets by the stage's
// shared rules, with its own names tried first.
void LevelScriptRunner::Reflect(engine::Reflector<LevelScriptRunner>& v) {
    v.field("namedObjects", &LevelScriptRunner::namedObjects);
}

void LevelScriptRunner::Awake() {
    names.clear();
    for (const NamedObject& entry : namedObjects) {
        // `emplace` keeps the first entry when a name occurs twice; later ones are ignored.
        names.emplace(entry.name, entry.value.As<engine::GameObject>());
    }
}

void LevelScriptRunner::ForEachPlayer() {
    throw engine::NotSupportedError("LevelScriptRunner::ForEachPlayer: level scripts are not supported yet");
}

engine::Ref<engine::GameObject> LevelScriptRunner::FindTarget(std::string_view name) const {
    return StageController::ResolveTarget(names, name, get_transform()->get_position());
}

}  // namespace game
