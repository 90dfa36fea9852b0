// The determinism scene and its headless run.
#include "tests/support/DeterminismScene.h"

#include <atomic>
#include <functional>
#include <memory>

#include "app/EngineModules.h"
#include "engine/base/Delegate.h"
#include "engine/base/Log.h"
#include "engine/base/LogSink.h"
#include "engine/base/NumberText.h"
#include "engine/base/ScriptedClock.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"
#include "engine/object/TypeRegistry.h"
#include "engine/runtime/Player.h"
#include "engine/runtime/Time.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/AlignedCondition.h"
#include "game/characters/ai/BehaviourController.h"
#include "game/characters/ai/BehaviourType.h"
#include "game/characters/ai/StepScriptBehaviour.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"
#include "game/objects/CameraController.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/ObjectBuilders.h"
#include "tests/support/UnitKit.h"

namespace testkit {

namespace {

// A pooled character that wanders: each tick it draws a step and sometimes heads for the first
// wanderer of the registry (so the order handlers run in shows in the positions).
class Wanderer : public engine::MonoBehaviour {
    ENGINE_TYPE(Wanderer, engine::MonoBehaviour, "Test.Wanderer")

public:
    void OnSpawned() {
        // The key is kept in a field because `OnDespawned` has to unregister under the same key,
        // and `Hop` is queued under it as well.
        key = game::ObjectUtil::ObjectKey(this);
        game::TickScheduler::Instance->Register(key, engine::MakeDelegate(this, &Wanderer::OnTick));
    }
    void OnDespawned() {
        game::TickScheduler::Instance->Unregister(key, engine::MakeDelegate(this, &Wanderer::OnTick));
    }

    // Makes the two methods reachable by name through reflection; nothing in this file calls them
    // directly.
    static void Reflect(engine::Reflector<Wanderer>& v) {
        v.method("OnSpawned", &Wanderer::OnSpawned).method("OnDespawned", &Wanderer::OnDespawned);
    }

private:
    void OnTick(float seconds) {
        const engine::Ref<game::Character> self = GetComponent<game::Character>();
        game::FixInt3 at = self->get_FixedPosition();
        // With `seconds` at 0.02 the factor 0.02 * 50 is 1, so the step stays within about half a
        // unit either way. This draw and the two RandomInt tests below are made on every call,
        // whatever their outcome, so each handler call takes three values here. A handler that
        // runs earlier or later therefore shifts the values the others get.
        const float step = game::FixedMath::RandomRange(-0.5f, 0.5f) * seconds * 50.0f;
        at.x = engine::WrapAdd(at.x, game::FixedMath::ToFixed(step));
        if (game::FixedMath::RandomInt(0, 4) == 0) {
            const std::vector<engine::Ref<game::SpawnTag>> all =
                game::SpawnRegistry::Instance->FindAllByName("wanderer");
            if (!all.empty()) {
                // For the first wanderer itself this is its own stored position, still without the
                // step just added to the local copy `at`, so the blend pulls it back toward where
                // it stood.
                const game::FixInt3 leader =
                    all.front()->GetComponent<game::Character>()->get_FixedPosition();
                at = game::FixInt3::Lerp1024(at, leader, 256);
            }
        }
        if (game::FixedMath::RandomInt(0, 10) == 0) {
            // Queued rather than called, so the extra draw inside `Hop` happens when the scheduler
            // runs the action and not in the middle of this handler.
            game::TickScheduler::Instance->RunNextTick(key, engine::MakeDelegate<void()>([this] { Hop(); }));
        }
        const engine::Vector3 world = at.ToVector3();
        self->SetPosition(world.x, world.y, world.z);
    }
    void Hop() {
        const engine::Ref<game::Character> self = GetComponent<game::Character>();
        // Reads the position anew instead of taking one over from `OnTick`, because `OnTick` has
        // stored a new position after queuing this action.
        game::FixInt3 at = self->get_FixedPosition();
        // Wraps the height so that it stays below 5000 in fixed units and does not go negative: a
        // height of 100 with a draw of -300 gives -200, which a positive modulus of 5000 turns
        // into 4800.
        at.y =
            game::FixedMath::PositiveMod(engine::WrapAdd(at.y, game::FixedMath::RandomInt(-300, 700)), 5000);
        const engine::Vector3 world = at.ToVector3();
        self->SetPosition(world.x, world.y, world.z);
    }

    std::string key;
};

// Spawns a wanderer every 37 ticks through a late one-shot action (making room by despawning the newest
// once there are 12) and despawns the oldest every 53 while more than 3 are out.
class Director : public engine::MonoBehaviour {
    ENGINE_TYPE(Director, engine::MonoBehaviour, "Test.Director")

public:
    engine::Ref<engine::GameObject> prefab;

    void OnEnable() override {
        // The director belongs to the scene and is not spawned, so it registers when enabled,
        // unlike `Wanderer`, which waits for `OnSpawned`.
        key = game::ObjectUtil::ObjectKey(this);
        game::TickScheduler::Instance->Register(key, engine::MakeDelegate(this, &Director::OnTick));
    }

private:
    void OnTick(float) {
        const int32_t tick = game::TickScheduler::Instance->get_CurrentTick();
        if (tick % 37 == 0) {
            const std::vector<engine::Ref<game::SpawnTag>> all =
                game::SpawnRegistry::Instance->FindAllByName("wanderer");
            // The size test also guarantees that `back()` has an element to return. Going from 12
            // to 11 first leaves room for the spawn queued below, so the count returns to 12 and
            // does not climb further.
            if (all.size() >= 12) {
                game::SpawnRegistry::Instance->Despawn(all.back());
            }
            game::TickScheduler::Instance->RunNextTickLate(
                key, engine::MakeDelegate<void()>([this] {
                    // The position is drawn when the late action runs, not when it is queued, so
                    // the draw's place in the random sequence depends on the order of late actions
                    // too.
                    const float x = static_cast<float>(game::FixedMath::RandomInt(-20, 20));
                    game::SpawnRegistry::Instance->Spawn(prefab, "wanderers", x, 0.0f, 0.0f);
                }));
        }
        // Tested independently of the spawn rule: ticks 0 and 1961 (37 * 53) meet both. The list
        // is fetched again because the branch above may have despawned a wanderer on this same
        // tick.
        if (tick % 53 == 0) {
            const std::vector<engine::Ref<game::SpawnTag>> all =
                game::SpawnRegistry::Instance->FindAllByName("wanderer");
            if (all.size() > 3) {
                game::SpawnRegistry::Instance->Despawn(all.front());
            }
        }
    }

    std::string key;
};

// Registers the character as player 0 when play starts; walks it to and fro, turning every 60 ticks,
// and hurts the unit `victim` every 97 ticks.
class Pacer : public engine::MonoBehaviour {
    ENGINE_TYPE(Pacer, engine::MonoBehaviour, "Test.Pacer")

public:
    engine::Ref<engine::GameObject> victim;

    void Start() override {
        // Both `GameRoot::Instance` and `TickScheduler::Instance` are used without a null test, so
        // the core objects must be awake before this component starts.
        game::GameRoot::Instance->AddPlayer(GetComponent<game::Character>());
        key = game::ObjectUtil::ObjectKey(this);
        game::TickScheduler::Instance->Register(key, engine::MakeDelegate(this, &Pacer::OnTick));
    }

private:
    void OnTick(float) {
        const int32_t tick = game::TickScheduler::Instance->get_CurrentTick();
        const engine::Ref<game::Character> self = GetComponent<game::Character>();
        if (tick % 60 == 0) {
            // The whole-number division numbers the 60-tick stretches, and odd ones face one way,
            // even ones the other: tick 0 passes false, tick 60 true, tick 120 false.
            self->SetFacing((tick / 60) % 2 == 1, true);
        }
        self->SetMoving(true);
        // Comparing with 96 instead of 0 keeps tick 0 free of a hurt message; the first ones go
        // out on ticks 96, 193 and 290.
        if (tick % 97 == 96) {
            game::CommonUtils::InvokeOnComponents(victim, game::SharedNames::kHurtMessage,
                                                  game::CommonUtils::noArgs);
        }
    }

    std::string key;
};

// Sets every character under the game root walking when play starts.
class Walker : public engine::MonoBehaviour {
    ENGINE_TYPE(Walker, engine::MonoBehaviour, "Test.Walker")

public:
    void Start() override {
        // Searches below the game root only. "Left" and "Right" are found because
        // `RunCharacterScene` passes them as root children of the layout; a character placed
        // beside the root would not be set walking.
        for (const engine::Ref<game::Character>& character :
             game::CommonUtils::GetComponentsInChildrenList<game::Character>(
                 game::GameRoot::Instance->get_gameObject(), false)) {
            character->SetMoving(true);
        }
    }
};

class ErrorCounter : public engine::LogSink {
public:
    void Write(const engine::LogEntry& entry, const std::string&) override {
        if (entry.type == engine::LogType::Error || entry.type == engine::LogType::Assert ||
            entry.type == engine::LogType::Exception) {
            count.fetch_add(1);
        }
    }
    // Atomic, so that entries written from several threads at once are all counted.
    std::atomic<int32_t> count{0};
};

/// Runs `ticks` ticks of the scene `build` makes (inside one activation batch, after the modules and
/// `registerTypes` are registered), one fixed step per frame, after resetting the clock with `seed`.
/// `leadingLines` (when set) goes before each tick's state text.
DeterminismRun RunScene(int32_t ticks, int32_t seed, const std::function<void()>& registerTypes,
                        const std::function<CoreScene()>& build,
                        const std::function<std::string()>& leadingLines = {}) {
    // Clears what an earlier run in the same process left in the statics, so that two runs with
    // the same ticks and seed start alike and their state texts can be compared.
    engine::StaticsRegistry::ResetAll();
    const bool stderrWasEnabled = engine::Log::get_StderrEnabled();
    engine::Log::set_StderrEnabled(false);  // errors are counted, not printed
    engine::ScriptedClock clock;
    // Puts the scripted clock in place as the time source until this function returns, so real
    // time does not enter the run. Declared after `clock`, it is destroyed before the clock it
    // refers to.
    const engine::Clock::ScopedSource clockSource(clock);
    const auto errors = std::make_shared<ErrorCounter>();
    // Added before the types are registered and the scene is built, so errors logged in those
    // steps count as well as errors from the ticks.
    engine::Log::AddSink(errors);
    game::RegisterModuleTypes();
    registerTypes();
    DeterminismRun run;
    {
        auto player = std::make_unique<engine::Player>();
        game::InstallModulePhases(*player);
        const engine::Scene scene = engine::SceneList::Create("determinism");
        // Has to come before `build()`, which is given no scene and relies on the active one for
        // its objects.
        engine::SceneList::set_activeScene(scene);
        CoreScene core;
        {
            // Holds back activation until the inner block ends, so the builders can add components
            // and then set their fields before any of them wakes. `core` is declared outside the
            // block because the activation and the tick loop still need it.
            engine::ActivationSuspension building;
            core = build();
        }
        // Outside the suspension, so components added while the scene wakes wake too.
        engine::Lifecycle::RunActivationBatch(core.tree.get_roots());
        // Comes after the activation batch, so ticks or random draws used up while the scene woke
        // do not carry into the run.
        core.clock->Reset(0, seed);
        for (int32_t tick = 0; tick < ticks; ++tick) {
            // The scripted clock moves by the same 0.02 seconds as the frame's delta, with one
            // fixed step per frame. Change the three together, or the time sources drift apart.
            clock.Advance(engine::Time::SecondsToMicros(0.02));
            engine::FrameInput input;
            input.realDelta = 0.02;
            input.fixedSteps = 1;
            player->RunFrame(input);
            // Taken after the frame, so entry 0 holds the state once the first frame has run. A
            // tick count of zero or less leaves the list empty.
            run.states.push_back((leadingLines ? leadingLines() : std::string()) +
                                 core.clock->BuildStateText());
        }
        // Ends the player while `core` still holds its references. Left to the closing brace,
        // `core` would go first, because locals are destroyed in reverse order.
        player.reset();
    }
    // The sink is still attached here, so errors logged while objects are torn down are counted.
    // It is removed before the count is read, and the static reset that follows adds nothing to
    // it.
    engine::Lifecycle::Reset();
    engine::Log::RemoveSink(errors);
    run.errors = errors->count.load();
    engine::StaticsRegistry::ResetAll();
    engine::Log::set_StderrEnabled(stderrWasEnabled);
    return run;
}

// Fills the part of the settings that the unit scenes vary; the vertical range is fixed at 0 to 3
// for all callers.
game::BehaviourSettings UnitSettings(const char* name, float maxX, float chance) {
    game::BehaviourSettings settings;
    settings.name = name;
    settings.rangeX = {0.0f, maxX};
    settings.rangeY = {0.0f, 3.0f};
    settings.chance = chance;
    return settings;
}

}  // namespace

DeterminismRun RunDeterminismScene(int32_t ticks, int32_t seed) {
    const auto registerTypes = [] {
        engine::TypeRegistry::Register<Wanderer>();
        engine::TypeRegistry::Register<Director>();
    };
    return RunScene(ticks, seed, registerTypes, [] {
        const ObjectTree tree = BuildTree(CoreLayout(CharacterLayout("Wanderer", true)));
        CoreScene core = PopulateCore(tree);
        CharacterParts parts;
        // Must equal the name that `Wanderer` and `Director` pass to `FindAllByName`. With another
        // name the lists stay empty: the limits of 12 and 3 never apply and no wanderer finds a
        // leader.
        parts.spawnName = "wanderer";
        const engine::Ref<game::Character> wanderer = AddCharacter(tree, "Wanderer", parts);
        // The wanderers move themselves: no gravity, no camera range.
        wanderer->gravityScale = 0.0f;
        wanderer->controllable = false;
        tree["Wanderer"]->AddComponent<Wanderer>();
        // The scene object itself serves as the prefab, so the character settings and the
        // `Wanderer` component above belong to what is spawned.
        tree.Add<Director>("Managers")->prefab = tree["Wanderer"];
        return core;
    });
}

DeterminismRun RunCharacterScene(int32_t ticks) {
    return RunScene(
        ticks, 7, [] { engine::TypeRegistry::Register<Walker>(); },
        [] {
            InstallProjectLayers();
            const ObjectTree tree = BuildTree(
                CoreLayout("Rig(Camera) Floor", CharacterLayout("Left") + " " + CharacterLayout("Right")));
            CoreScene core = PopulateCore(tree);
            const engine::Ref<game::CameraController> rig = AddCameraRig(tree, "Rig", "Camera");
            // Narrow limits, so the walkers meet the edge of the camera range.
            rig->minX = 0.0f;
            rig->maxX = 0.0f;
            AddGroundBox(tree, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
            CharacterParts parts;
            parts.moveSpeed = 3.1f;
            AddCharacter(tree, "Left", parts);
            tree["Left"]->get_transform()->set_position({-2.0f, 3.0f, 0.0f});
            // `parts` is reused, so "Right" takes over every setting of "Left" except the speed
            // and the layer changed here. "Left" must be added before these lines.
            parts.moveSpeed = 2.9f;
            parts.layer = 13;
            AddCharacter(tree, "Right", parts);
            tree["Right"]->get_transform()->set_position({2.5f, 5.25f, 0.0f});
            // `Walker` only sets the characters moving and gives them no direction, so this half
            // turn is what makes "Right" walk toward "Left".
            tree["Right"]->get_transform()->set_eulerAngles({0.0f, 180.0f, 0.0f});
            tree.Add<Walker>("Managers");
            return core;
        });
}

DeterminismRun RunUnitScene(int32_t ticks) {
    constexpr int32_t idle = static_cast<int32_t>(game::BehaviourType::Idle);
    constexpr int32_t alert = static_cast<int32_t>(game::BehaviourType::Alert);
    constexpr int32_t approach = static_cast<int32_t>(game::BehaviourType::ApproachPlayer);
    const char* names[] = {"UnitA", "UnitB", "UnitC"};
    // Shared by the two lambdas: `build` fills the list once, then `lines` reads it after each
    // frame. `names` can be captured by reference because `RunScene` finishes with `build` before
    // this function returns.
    const std::shared_ptr<std::vector<engine::Ref<game::BehaviourController>>> units =
        std::make_shared<std::vector<engine::Ref<game::BehaviourController>>>();
    const auto build = [&names, units] {
        InstallProjectLayers();
        InstallProjectTags();
        std::string layout = CharacterLayout("Hero");
        for (const char* name : names) {
            layout += " " + CharacterLayout(name);
        }
        const ObjectTree tree = BuildTree(CoreLayout("Rig(Camera) Floor Stage", layout));
        CoreScene core = PopulateCore(tree);
        AddCameraRig(tree, "Rig", "Camera");
        AddGroundBox(tree, "Floor", {0.0f, -1.0f}, {80.0f, 2.0f});
        AddStage(tree, "Stage");
        CharacterParts hero;
        hero.moveSpeed = 2.0f;
        AddCharacter(tree, "Hero", hero);
        tree["Hero"]->set_tag(game::SharedNames::kPlayerTag);
        tree.Add<Pacer>("Hero")->victim = tree[names[2]];
        // These three arrays run parallel to `names`: UnitB starts at 4, decides every 0.1 and has
        // 0.3 alert seconds. A further name needs an entry in each of them, or the loop reads past
        // their ends.
        const float starts[] = {-6.0f, 4.0f, 9.0f};
        const float intervals[] = {0.0f, 0.1f, 0.3f};
        const float alertSeconds[] = {0.0f, 0.3f, 0.5f};
        for (size_t i = 0; i < std::size(names); ++i) {
            UnitParts parts;
            parts.alertSeconds = alertSeconds[i];
            parts.character.moveSpeed = 1.0f + 0.25f * static_cast<float>(i);
            const engine::Ref<game::BehaviourController> unit = AddUnit(tree, names[i], parts);
            unit->decisionInterval = intervals[i];
            unit->baseSettings = {UnitSettings("alert", 6.0f, 0.3f), UnitSettings("approach", 8.0f, 0.9f)};
            // A definition refers to its settings by name, so "approach" and "alert" must match
            // the names given in `baseSettings`. The two lists are in different order, so
            // positions do not correspond.
            unit->definitions = {{idle, ""}, {approach, "approach"}, {alert, "alert"}};
            tree[names[i]]->get_transform()->set_position({starts[i], 0.0f, 0.0f});
            units->push_back(unit);
        }
        return core;
    };
    const auto lines = [units] {
        std::string text;
        for (const engine::Ref<game::BehaviourController>& unit : *units) {
            const engine::Ref<engine::GameObject> target = unit->get_Target();
            text += unit->get_gameObject()->get_name() + " " +
                    engine::NumberText::Format(unit->currentIndex) +
                    (unit->alerted ? " alerted " : " calm ") +
                    engine::NumberText::Format(unit->decisionAccumulator) + " " +
                    (target ? target->get_name() : std::string("-")) + "\n";
        }
        return text;
    };
    return RunScene(
        ticks, 11, [] { engine::TypeRegistry::Register<Pacer>(); }, build, lines);
}

DeterminismRun RunStepScriptScene(int32_t ticks) {
    constexpr int32_t steps = static_cast<int32_t>(game::BehaviourType::StepScript);
    // A shared holder for a reference that is still empty here: `build` assigns the unit, and
    // `lines` reads it only after the first frame.
    const std::shared_ptr<engine::Ref<game::BehaviourController>> unit =
        std::make_shared<engine::Ref<game::BehaviourController>>();
    const auto build = [unit] {
        InstallProjectLayers();
        InstallProjectTags();
        const ObjectTree tree =
            BuildTree(CoreLayout("Rig(Camera) Ui(Hud) Floor Stage Close",
                                 CharacterLayout("Hero") + " " + CharacterLayout("Striker")));
        CoreScene core = PopulateCore(tree);
        AddCameraRig(tree, "Rig", "Camera");
        // The right side of an assignment is evaluated first, so the `HudPanel` is added before
        // the `PanelManager` that receives it.
        tree.Add<game::PanelManager>("Ui")->hudPanel = tree.Add<game::HudPanel>("Hud");
        AddGroundBox(tree, "Floor", {0.0f, -1.0f}, {80.0f, 2.0f});
        AddStage(tree, "Stage");
        CharacterParts hero;
        hero.moveSpeed = 2.0f;
        AddCharacter(tree, "Hero", hero);
        tree["Hero"]->set_tag(game::SharedNames::kPlayerTag);
        tree["Hero"]->AddComponent<game::Vitals>();
        tree.Add<Pacer>("Hero")->victim = tree["Striker"];
        tree.Add<game::AlignedCondition>("Close")->tolerance = 1.5f;

        UnitParts parts;
        parts.character.moveSpeed = 1.5f;
        std::vector<std::string> slots;
        // Makes a flat list of pairs, each move name followed by the same name with the clip
        // suffix, so two moves give four entries.
        for (const std::string& move : ActionMoves()) {
            slots.push_back(move);
            slots.push_back(move + game::CommonUtils::kClipSuffix);
        }
        parts.character.controller = MoveSet(ActionController(), slots);
        *unit = AddUnit(tree, "Striker", parts);
        tree["Striker"]->get_transform()->set_position({5.0f, 0.0f, 0.0f});
        game::ActionTable table;
        // Assigns only the base part of the table through a base reference. The fields that
        // `ActionTable` adds keep their defaults until the lines below set them.
        static_cast<game::BehaviourSettings&>(table) = UnitSettings("strike", 12.0f, 0.8f);
        table.ownHealthRange = {0.0f, 1.0f};
        table.targetHealthRange = {0.0f, 1.0f};
        table.cooldownRange = {0.1f, 0.6f};
        // The "close" in "(wait:close)" names the entry set just below, so both must be renamed
        // together. That entry carries its own steps and the condition found on the object
        // "Close".
        table.steps = "Walking,0.3,Jump,Kick,(wait:close),Stop,0.2,BackingAway,0.2,[OnAlerted]";
        table.entries = {
            {"close", tree["Close"]->GetComponent<game::BehaviourCondition>(), "Primary,Walk,0.1", 1.0f}};
        (*unit)->stepSettings = {table};
        (*unit)->definitions = {{steps, "strike"}};
        (*unit)->alerted = true;
        return core;
    };
    const auto lines = [unit] {
        const game::BehaviourController& controller = **unit;
        // The striker has a single definition, a step script, so its behaviour is expected at
        // index 0. The cast is to a reference and throws std::bad_cast if another type stands
        // there, which ends the run instead of printing a wrong line.
        const auto& script = dynamic_cast<const game::StepScriptBehaviour&>(*controller.behaviours[0]);
        const engine::Ref<engine::GameObject> target = controller.get_Target();
        return "Striker " + engine::NumberText::Format(controller.currentIndex) + " " +
               engine::NumberText::Format(static_cast<int32_t>(script.scripts.size())) + " " +
               engine::NumberText::Format(script.nextStartTick) + (script.recovering ? " recovering " : " ") +
               (target ? target->get_name() : std::string("-")) + "\n";
    };
    return RunScene(
        ticks, 13, [] { engine::TypeRegistry::Register<Pacer>(); }, build, lines);
}

}  // namespace testkit
