// The characters' tick: crowds of 1, 50 and 200 characters walking and falling onto the ground, per
// character per tick (the clock's animator step, the movement step with its probes and clamps, and the
// timers), against a smaller crowd.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/EngineModules.h"
#include "bench/support/BenchWorld.h"
#include "bench/support/Figure.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/core/TickScheduler.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace {

using benchkit::BenchWorld;
using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;
using engine::Ref;

constexpr const char* kSizes[] = {"1", "50", "200"};

/// The core scene, a camera rig, a long floor and crowds of characters, each crowd under its own object
/// below the game root (only one active at a time).
struct Crowds {
    BenchWorld world;
    testkit::CoreScene core;
    std::vector<Ref<engine::GameObject>> roots;
    std::vector<std::vector<Ref<game::Character>>> members;

    Crowds() {
        game::RegisterModuleTypes();
        game::InstallModulePhases(world.get_player());
        engine::SceneList::set_activeScene(engine::SceneList::Create("bench"));
        testkit::InstallProjectLayers();
        std::string layout;
        for (const char* size : kSizes) {
            layout += std::string(layout.empty() ? "" : " ") + "-Crowd" + size + "(";
            for (int32_t i = 0; i < std::stoi(size); ++i) {
                layout += " " + testkit::CharacterLayout("C" + std::string(size) + "_" + std::to_string(i));
            }
            layout += ")";
        }
        {
            engine::ActivationSuspension building;
            // Under the game root, so the clock steps their animators.
            const testkit::ObjectTree tree =
                testkit::BuildTree(testkit::CoreLayout("Rig(Camera) Floor", layout));
            core = testkit::PopulateCore(tree);
            testkit::AddCameraRig(tree, "Rig", "Camera");
            testkit::AddGroundBox(tree, "Floor", {0.0f, -1.0f}, {100000.0f, 2.0f});
            testkit::CharacterParts parts;
            parts.controller = testkit::CharacterController();
            for (const char* size : kSizes) {
                roots.push_back(tree[std::string("Crowd") + size]);
                members.emplace_back();
                for (int32_t i = 0; i < std::stoi(size); ++i) {
                    members.back().push_back(testkit::AddCharacter(
                        tree, "C" + std::string(size) + "_" + std::to_string(i), parts));
                }
            }
        }
        engine::Lifecycle::RunActivationBatch(core.tree.get_roots());
        world.RunFrame(0.02, 0);
    }

    /// Makes crowd `index` the only active one (-1: none), every member falling from the air again and
    /// walking, half of them facing left.
    void Show(int32_t index) {
        for (size_t i = 0; i < roots.size(); ++i) {
            roots[i]->SetActive(static_cast<int32_t>(i) == index);
        }
        world.RunFrame(0.02, 0);  // the newly shown start
        if (index < 0) {
            return;
        }
        const std::vector<Ref<game::Character>>& crowd = members[static_cast<size_t>(index)];
        for (size_t i = 0; i < crowd.size(); ++i) {
            const Ref<game::Character>& character = crowd[i];
            character->velocity = game::FixInt2::Zero;
            character->SetPosition(static_cast<float>(i) * 3.0f, 2.0f + static_cast<float>(i % 5), 0.0f);
            character->ApplyFacing(i % 2 == 0);
            character->SetMoving(true);
        }
    }
};

/// `reps` ticks of the clock with crowd `index` shown, per character (per tick without one).
Candidate CrowdTicks(const std::shared_ptr<Crowds>& crowds, int32_t index) {
    Candidate candidate;
    candidate.prepare = [crowds, index] { crowds->Show(index); };
    candidate.run = [crowds](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            crowds->core.clock->Tick();
        }
    };
    candidate.items =
        index < 0 ? 1.0 : static_cast<double>(crowds->members[static_cast<size_t>(index)].size());
    return candidate;
}

void RegisterFigures() {
    benchkit::Figure::Register("character tick, per character, 1 walking and falling (vs a tick without one)",
                               Goal::MeasuredAtMost(2e-6), [] {
                                   auto crowds = std::make_shared<Crowds>();
                                   return FigureSides{CrowdTicks(crowds, 0), CrowdTicks(crowds, -1)};
                               });
    benchkit::Figure::Register("character tick, per character, 50 walking and falling (vs 1)",
                               Goal::MeasuredAtMost(2e-6), [] {
                                   auto crowds = std::make_shared<Crowds>();
                                   return FigureSides{CrowdTicks(crowds, 1), CrowdTicks(crowds, 0)};
                               });
    benchkit::Figure::Register("character tick, per character, 200 walking and falling (vs 1)",
                               Goal::MeasuredAtMost(2e-6), [] {
                                   auto crowds = std::make_shared<Crowds>();
                                   return FigureSides{CrowdTicks(crowds, 2), CrowdTicks(crowds, 0)};
                               });
}

[[maybe_unused]] const bool registered = (RegisterFigures(), true);

}  // namespace
