// The unit AI tests' world: the core scene with a camera rig, a floor, a stage, a player "Hero" and an
// enemy unit "Grunt", plus probe behaviours whose answers a test sets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/TypeRegistry.h"
#include "game/characters/Character.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/characters/ai/BehaviourType.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/TickScheduler.h"
#include "game/levels/StageController.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/UnitKit.h"

namespace game {

constexpr int32_t kIdle = static_cast<int32_t>(BehaviourType::Idle);
constexpr int32_t kAlert = static_cast<int32_t>(BehaviourType::Alert);
constexpr int32_t kApproach = static_cast<int32_t>(BehaviourType::ApproachPlayer);
constexpr int32_t kChase = static_cast<int32_t>(BehaviourType::Chase);
constexpr int32_t kActionLine = static_cast<int32_t>(BehaviourType::ActionLine);
constexpr int32_t kStepScript = static_cast<int32_t>(BehaviourType::StepScript);

/// A behaviour that answers as told and counts what the controller asked of it.
class ProbeBehaviour : public BehaviourBase {
public:
    ProbeBehaviour(engine::Ref<engine::GameObject> unit, bool canStart, bool canInterrupt)
        : BehaviourBase(std::move(unit), "probe"), startable(canStart) {
        interruptible = canInterrupt;
    }

    bool CanStart() override {
        ++asked;
        return startable;
    }
    void Start() override { ++starts; }
    void Tick(float) override { ++ticks; }
    bool IsFinished() override { return finished; }
    void Stop() override { ++stops; }

    bool startable;
    bool finished = false;
    int32_t asked = 0;
    int32_t starts = 0;
    int32_t ticks = 0;
    int32_t stops = 0;
};

/// Counts the alerted broadcasts its object gets.
class AlertListener : public engine::MonoBehaviour {
    ENGINE_TYPE(AlertListener, engine::MonoBehaviour, "Test.AlertListener")

public:
    int32_t alerts = 0;

    static void Reflect(engine::Reflector<AlertListener>& v) {
        v.method("OnAlerted", &AlertListener::OnAlerted);
    }
    void OnAlerted() { ++alerts; }
};

class UnitTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Prepare();
    }

    /// The project's layers and tags and the test types, again after `RestartWorld`.
    void Prepare() {
        testkit::InstallProjectLayers();
        testkit::InstallProjectTags();
        engine::TypeRegistry::Register<AlertListener>();
    }

    /// Loads the world: "Rig(Camera) Floor Stage(<stageChildren>)" and, under the game root, "Hero" (the
    /// player, at x 3) and "Grunt" (an enemy unit made from `gruntParts`, at the origin, whose base settings
    /// "alert" and "approach" accept 0..10 by 0..5 with chance 1), then `rootChildren`; `configure` adds to
    /// it before it goes live. Starts everything (no tick yet) and registers Hero as player 0 unless
    /// `withPlayer` is off.
    void Build(const std::function<void(const testkit::ObjectTree&)>& configure = {},
               std::string_view stageChildren = "", std::string_view rootChildren = "",
               bool withPlayer = true) {
        const std::string stage =
            stageChildren.empty() ? "Stage" : "Stage(" + std::string(stageChildren) + ")";
        const std::string root = testkit::CharacterLayout("Hero") + " " + testkit::CharacterLayout("Grunt") +
                                 " " + std::string(rootChildren);
        scene = testkit::LoadCoreScene(world(), "Rig(Camera) Floor " + stage, root,
                                       [&](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {60.0f, 2.0f});
                                           stageController = testkit::AddStage(t, "Stage");
                                           testkit::AddCharacter(t, "Hero");
                                           t["Hero"]->set_tag(SharedNames::kPlayerTag);
                                           t["Hero"]->get_transform()->set_position({3.0f, 0.0f, 0.0f});
                                           grunt = testkit::AddUnit(t, "Grunt", gruntParts);
                                           grunt->baseSettings = {Settings("alert"), Settings("approach")};
                                           if (configure) {
                                               configure(t);
                                           }
                                       });
        hero = scene.tree["Hero"]->GetComponent<Character>();
        world().RunFrame(0.02, 0);
        if (withPlayer) {
            scene.root->AddPlayer(hero);
        }
    }

    /// Settings accepting 0..10 by 0..5 world units with `chance`.
    static BehaviourSettings Settings(const std::string& name, float chance = 1.0f) {
        BehaviourSettings settings;
        settings.name = name;
        settings.rangeX = {0.0f, 10.0f};
        settings.rangeY = {0.0f, 5.0f};
        settings.chance = chance;
        return settings;
    }

    void Tick(int32_t ticks = 1) {
        for (int32_t i = 0; i < ticks; ++i) {
            world().RunFrame(0.02, 1);
        }
    }

    /// Grunt plays the action kit's moves, with the clips of `mapped` overridden on the ground and in the
    /// air (every kit move when empty); call before `Build`.
    void UseMoveSet(std::vector<std::string> mapped = {}) {
        if (mapped.empty()) {
            mapped = testkit::ActionMoves();
        }
        std::vector<std::string> slots;
        for (const std::string& move : mapped) {
            slots.push_back(move);
            slots.push_back(move + CommonUtils::kClipSuffix);
        }
        gruntParts.character.controller = testkit::MoveSet(testkit::ActionController(), slots);
    }

    /// The moves Grunt's animator entered since the last call (a step of no time first), as
    /// "move:<name>".
    std::vector<std::string> Entered() {
        scene.tree["Grunt"]->GetComponent<Character>()->animator->Update(0.0f);
        std::vector<std::string> moves;
        for (std::string& entry : testkit::CallJournal::Take()) {
            if (entry.starts_with("move:")) {
                moves.push_back(std::move(entry));
            }
        }
        return moves;
    }

    /// Appends a probe to `controller`'s behaviours and returns it.
    static ProbeBehaviour& AddProbe(BehaviourController& controller, bool canStart,
                                    bool canInterrupt = true) {
        auto probe = std::make_unique<ProbeBehaviour>(controller.get_gameObject(), canStart, canInterrupt);
        ProbeBehaviour& added = *probe;
        controller.behaviours.push_back(std::move(probe));
        return added;
    }

    /// How `Build` makes Grunt.
    testkit::UnitParts gruntParts;
    testkit::CoreScene scene;
    engine::Ref<StageController> stageController;
    engine::Ref<Character> hero;
    engine::Ref<BehaviourController> grunt;
};

}  // namespace game
