// The game scene's permanent objects for tests.
#include "tests/support/CoreScene.h"

#include "engine/object/ProjectSettings.h"
#include "game/core/GameRoot.h"
#include "game/core/ResolutionWatcher.h"
#include "game/core/SlowMotionController.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/TickScheduler.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewManager.h"
#include "game/objects/ThresholdCounter.h"

namespace testkit {

// Builds the layout text by appending, so the parenthesis of GameRoot stays open until the root
// children are in. For example, extra layout "Floor" and root children "Hero" give "Clock
// GameRoot(-PoolStorage Hero) Managers Floor"; with both empty it is "Clock GameRoot(-PoolStorage)
// Managers". `PopulateCore` looks objects up by these same names, so a name changed here must
// change there too.
std::string CoreLayout(std::string_view extraLayout, std::string_view rootChildren) {
    std::string layout = "Clock GameRoot(-PoolStorage";
    if (!rootChildren.empty()) {
        layout += " " + std::string(rootChildren);
    }
    layout += ") Managers";
    if (!extraLayout.empty()) {
        layout += " " + std::string(extraLayout);
    }
    return layout;
}

CoreScene PopulateCore(const ObjectTree& tree) {
    engine::ProjectSettings::set_executionOrder({"TickScheduler", "GameRoot"});
    CoreScene scene;
    scene.tree = tree;
    scene.clock = tree.Add<game::TickScheduler>("Clock");
    scene.root = tree.Add<game::GameRoot>("GameRoot");
    tree.Add<game::SlowMotionController>("GameRoot");
    tree.Add<game::ResolutionWatcher>("GameRoot");
    scene.root->poolStorage = tree["PoolStorage"];
    scene.levels = tree.Add<game::LevelManager>("Managers");
    scene.previews = tree.Add<game::LevelPreviewManager>("Managers");
    scene.slots = tree.Add<game::PlayerSlotManager>("Managers");
    scene.meter = tree.Add<game::ThresholdCounter>("Managers");
    scene.meter->thresholds = {10.0f, 20.0f};
    scene.meter->decayRates = {1.0f, 2.0f};
    scene.registry = tree.Add<game::SpawnRegistry>("Managers");
    return scene;
}

CoreScene LoadCoreScene(TestWorld& world, std::string_view extraLayout, std::string_view rootChildren,
                        const std::function<void(const ObjectTree&)>& populate) {
    CoreScene scene;
    // The callback fills the local `scene` by reference, so it has to run before `LoadScene`
    // returns. `PopulateCore` comes first, which lets `populate` find the core components and
    // override what they were given. The test on `populate` is needed because calling an empty
    // std::function throws.
    const ObjectTree tree = world.LoadScene("main", CoreLayout(extraLayout, rootChildren),
                                            [&scene, &populate](const ObjectTree& built) {
                                                scene = PopulateCore(built);
                                                if (populate) {
                                                    populate(built);
                                                }
                                            });
    // Replaces the tree stored inside the callback with the one `LoadScene` returned.
    scene.tree = tree;
    return scene;
}

}  // namespace testkit
