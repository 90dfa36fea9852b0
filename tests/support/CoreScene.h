// The game scene's permanent objects, built in code as the shipped main scene holds them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/object/Ref.h"
#include "tests/support/ObjectBuilders.h"
#include "tests/support/TestWorld.h"

namespace game {
class GameRoot;
class LevelManager;
class LevelPreviewManager;
class PlayerSlotManager;
class SpawnRegistry;
class ThresholdCounter;
class TickScheduler;
}  // namespace game

namespace testkit {

/// What `LoadCoreScene` made.
struct CoreScene {
    ObjectTree tree;
    engine::Ref<game::TickScheduler> clock;
    engine::Ref<game::GameRoot> root;
    engine::Ref<game::LevelManager> levels;
    engine::Ref<game::LevelPreviewManager> previews;
    engine::Ref<game::PlayerSlotManager> slots;
    engine::Ref<game::ThresholdCounter> meter;
    engine::Ref<game::SpawnRegistry> registry;
};

/// The `BuildTree` layout of the core objects: "Clock", "GameRoot(-PoolStorage <rootChildren>)",
/// "Managers", then `extraLayout`.
std::string CoreLayout(std::string_view extraLayout = "", std::string_view rootChildren = "");
/// Adds the core components to a tree built from `CoreLayout` (before it goes live) and sets the
/// project's execution order (clock, then root): the main `TickScheduler` on "Clock"; `GameRoot`,
/// `SlowMotionController` and `ResolutionWatcher` on "GameRoot" (its inactive child "PoolStorage" parks
/// pooled objects); level manager, preview manager, player slots, a two-level meter and the spawn
/// registry on "Managers".
CoreScene PopulateCore(const ObjectTree& tree);

/// Loads the core scene into `world`: `CoreLayout(extraLayout, rootChildren)`, `PopulateCore`, then
/// `populate` (which may also change the core components' settings) before the scene goes live.
CoreScene LoadCoreScene(TestWorld& world, std::string_view extraLayout = "",
                        std::string_view rootChildren = "",
                        const std::function<void(const ObjectTree&)>& populate = {});

}  // namespace testkit
