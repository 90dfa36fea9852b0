// LevelScriptRunner: a running level script; the game root holds the one in cutscene mode. Here, its
// named objects and the target names it resolves.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/NamedObject.h"

namespace game {

class LevelScriptRunner : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelScriptRunner, engine::MonoBehaviour, "Levels.LevelScriptRunner")

public:
    /// The runner's own names for scene objects.
    std::vector<NamedObject> namedObjects;
    /// `namedObjects` by name, built when the runner wakes.
    std::map<std::string, engine::Ref<engine::GameObject>, engine::OrdinalLessCompare> names;

    static void Reflect(engine::Reflector<LevelScriptRunner>& v);

    void Awake() override;

    /// Applies the script's per-player step to every registered player.
    void ForEachPlayer();
    /// Runs the next cued steps; a runner holds none yet, so nothing is due.
    void RunDueSteps() {}
    /// `StageController::ResolveTarget` over `names`, nearest players measured from the runner.
    engine::Ref<engine::GameObject> FindTarget(std::string_view name) const;
};

}  // namespace game
