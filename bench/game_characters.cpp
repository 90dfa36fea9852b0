// The characters' tick: crowds of 1, 50 and 200 characters walking and falling onto the ground, per
// character per tick (the clock's animator step, the movement step with its probes and clamps, and the
// timers), against a smaller crowd; and one tick's probes of characters standing among 300 colliders,
// in time and heap allocations, against one ray cast down through them.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/EngineModules.h"
#include "bench/support/BenchWorld.h"
#include "bench/support/Figure.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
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

constexpr int32_t kProbeColliders = 300;
constexpr int32_t kProbers = 20;

/// The core scene, a camera rig, a floor and 299 boxes on the geometry layers scattered over 300 units,
/// and characters standing on the floor among them.
struct ProbeWorld {
    BenchWorld world;
    testkit::CoreScene core;
    std::vector<Ref<game::Character>> standing;

    ProbeWorld() {
        game::RegisterModuleTypes();
        game::InstallModulePhases(world.get_player());
        engine::SceneList::set_activeScene(engine::SceneList::Create("bench"));
        testkit::InstallProjectLayers();
        std::string layout = "Rig(Camera) Floor";
        for (int32_t i = 1; i < kProbeColliders; ++i) {
            layout += " Box" + std::to_string(i);
        }
        for (int32_t i = 0; i < kProbers; ++i) {
            layout += " " + testkit::CharacterLayout("P" + std::to_string(i));
        }
        {
            engine::ActivationSuspension building;
            const testkit::ObjectTree tree = testkit::BuildTree(testkit::CoreLayout(layout));
            core = testkit::PopulateCore(tree);
            testkit::AddCameraRig(tree, "Rig", "Camera");
            testkit::AddGroundBox(tree, "Floor", {0.0f, -1.0f}, {300.0f, 2.0f});
            std::mt19937 random(7);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            const std::array<int32_t, 4> layers = {engine::ProjectSettings::NameToLayer("Ground"),
                                                   engine::ProjectSettings::NameToLayer("Wall"),
                                                   engine::ProjectSettings::NameToLayer("PlayerWall"),
                                                   engine::ProjectSettings::NameToLayer("EnemyWall")};
            for (int32_t i = 1; i < kProbeColliders; ++i) {
                const std::string name = "Box" + std::to_string(i);
                testkit::AddGroundBox(tree, name,
                                      {unit(random) * 300.0f - 150.0f, 0.5f + unit(random) * 8.0f},
                                      {0.5f + unit(random), 0.5f + unit(random)});
                tree[name]->set_layer(layers[static_cast<size_t>(i) % layers.size()]);
            }
            testkit::CharacterParts parts;
            parts.controller = testkit::CharacterController();
            for (int32_t i = 0; i < kProbers; ++i) {
                const std::string name = "P" + std::to_string(i);
                standing.push_back(testkit::AddCharacter(tree, name, parts));
                tree[name]->get_transform()->set_position(
                    {static_cast<float>(i) * 15.0f - 140.0f, 0.0f, 0.0f});
            }
        }
        engine::Lifecycle::RunActivationBatch(core.tree.get_roots());
        world.RunFrame(0.02, 0);
        for (const Ref<game::Character>& character : standing) {
            character->ApplyFacing(character->get_FixedPosition().x < 0);
        }
        ProbeAll();  // the physics grid builds its cells on the first queries
    }

    /// One tick's probes of every standing character: collisions with both probe passes, then the
    /// ground crossing.
    void ProbeAll() {
        for (const Ref<game::Character>& character : standing) {
            game::FixInt3 at = character->get_FixedPosition();
            game::FixInt2 velocity = character->velocity;
            character->ResolveCollisions(velocity, at, true);
            character->CheckGroundCrossing(at, velocity);
        }
    }
};

/// One tick's probes of every standing character, per character.
Candidate StandingProbes(const std::shared_ptr<ProbeWorld>& probes) {
    Candidate candidate;
    candidate.run = [probes](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            probes->ProbeAll();
        }
    };
    candidate.items = static_cast<double>(probes->standing.size());
    return candidate;
}

/// The crossing check's far ray: from 9999 units up, straight down through the level.
Candidate FarRays(const std::shared_ptr<ProbeWorld>& probes) {
    Candidate candidate;
    candidate.run = [probes](int64_t reps) {
        std::array<engine::RaycastHit2D, game::Character::CastBufferSize> hits;
        for (int64_t i = 0; i < reps; ++i) {
            for (const Ref<game::Character>& character : probes->standing) {
                const float x = character->get_FixedPosition().ToVector3().x;
                benchmark::DoNotOptimize(engine::Physics2D::RaycastNonAlloc(
                    {x, 9999.0f}, {0.0f, -1.0f}, hits, engine::Mathf::Infinity,
                    engine::LayerMask::GetMask("Ground")));
            }
        }
    };
    candidate.items = static_cast<double>(probes->standing.size());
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
    // A probe pass may issue up to 18 casts (four per swept segment, two for the crossing).
    benchkit::Figure::Register(
        "character probes, per character per tick, among 300 colliders (vs one far ray)",
        Goal::RatioAtMost(18.0), [] {
            auto probes = std::make_shared<ProbeWorld>();
            return FigureSides{StandingProbes(probes), FarRays(probes)};
        });
    benchkit::Figure::Register("heap allocations per character probe tick (vs one far ray)",
                               benchkit::Metric::Allocations, Goal::MeasuredAtMost(0.0), [] {
                                   auto probes = std::make_shared<ProbeWorld>();
                                   return FigureSides{StandingProbes(probes), FarRays(probes)};
                               });
}

[[maybe_unused]] const bool registered = (RegisterFigures(), true);

}  // namespace
