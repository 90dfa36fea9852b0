// BehaviourController: drives one AI unit: keeps its target, runs its current behaviour or its queued
// orders, and chooses which of its behaviours runs next.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Reflector.h"
#include "game/characters/ai/ActionLineSettings.h"
#include "game/characters/ai/ActionTable.h"
#include "game/characters/ai/BehaviourOrder.h"
#include "game/characters/ai/BehaviourSettings.h"
#include "game/characters/ai/EntranceSettings.h"

namespace game {

class BehaviourBase;

/// One of the unit's own behaviours: a `BehaviourType` code and the settings entry name it gets.
struct BehaviourDefinition {
    static constexpr const char* kRecordName = "BehaviourDefinition";

    int32_t type = 0;
    std::string name;

    static void Reflect(engine::Reflector<BehaviourDefinition>& v) {
        v.field("type", &BehaviourDefinition::type).field("name", &BehaviourDefinition::name);
    }
};

/// On the unit's object beside its `Character`. Each tick (under the clock, keyed by `objectKey`): a
/// dead unit does nothing; otherwise the decision timer advances by the slow-motion factor in
/// thousandths, the target is checked every `retargetInterval` seconds and re-acquired every
/// `forcedRetargetInterval` seconds (raw ticks), then the head order runs, or else the current own
/// behaviour, and every `decisionInterval` seconds a selection scans the behaviours from the last to the
/// first and makes the first that can start current. Every random draw it causes comes from the seeded
/// generator in that order. Main thread only.
class BehaviourController : public engine::MonoBehaviour {
    ENGINE_TYPE(BehaviourController, engine::MonoBehaviour, "Characters.BehaviourController")

public:
    /// The behaviour spawners switch a unit to after spawning it, and the entrance settings entry whose
    /// script `SetDefaultScript` replaces.
    static constexpr const char* DefaultBehaviourName = "Entrance";
    /// The settings entries whose chance spawners tune through `SetChanceByName`.
    static constexpr const char* TunedSettingsName = "Tuned";

    /// Seconds between selections, scaled by slow motion.
    float decisionInterval = 0.0f;
    /// World units one jump reaches (step and ledge checks of the chasing and scripted behaviours).
    float jumpHeight = 0.0f;
    /// Thousandths of ticks since the last selection.
    int32_t decisionAccumulator = 0;
    /// Set once the unit noticed its target; the hostile behaviours start only then.
    bool alerted = false;
    std::vector<BehaviourSettings> baseSettings;
    std::vector<ActionLineSettings> lineSettings;
    std::vector<ActionTable> stepSettings;
    std::vector<EntranceSettings> entranceSettings;
    /// The unit's own behaviours in priority order (last first).
    std::vector<BehaviourDefinition> definitions;
    /// Queued by `EnqueueInitialOrders`, which `Start` hands to the next tick.
    std::vector<BehaviourOrder> initialOrders;
    /// Index in `behaviours` of the current one, -1 for none.
    int32_t currentIndex = -1;
    /// One per valid definition, in order.
    std::vector<std::unique_ptr<BehaviourBase>> behaviours;
    /// Pending orders; the head is the running one.
    std::deque<BehaviourOrder> orders;
    engine::Ref<engine::GameObject> target;
    float retargetInterval = 0.5f;
    int32_t retargetCounter = 0;
    float forcedRetargetInterval = 8.0f;
    int32_t forcedRetargetCounter = 0;
    std::string objectKey;

    BehaviourController();
    ~BehaviourController() override;

    static void Reflect(engine::Reflector<BehaviourController>& v);

    /// The behaviour of `type` (a `BehaviourType` code) for (owner, name); null for a code outside 0..7.
    /// The settings entry is looked up now: a missing one raises `NullReferenceError` naming it.
    static std::unique_ptr<BehaviourBase> CreateBehaviour(int32_t type, const std::string& name,
                                                          const engine::Ref<engine::GameObject>& owner);

    /// Builds one behaviour per definition; a definition with an unknown type is logged and skipped; a
    /// failing construction stops the build (logged by the engine) and the unit runs with what was built.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Hands `EnqueueInitialOrders` to the start of the next tick.
    void Start() override;

    /// The tick handler (see the class comment); `seconds` (the tick length) goes to the behaviours.
    void Tick(float seconds);

    /// Queues a new order (see `AddOrder`).
    void AddOrderArgs(int32_t type, const std::string& name, const std::string& targetName);
    /// Builds a new behaviour for a copy of the order and queues it; into an empty queue it starts at
    /// once. An order with an unknown type is logged and dropped; a failing construction propagates and
    /// queues nothing. The current own behaviour is not stopped.
    void AddOrder(const BehaviourOrder& order);
    /// Stops the head order's behaviour and drops every order.
    void ClearOrders();
    /// Stops the current behaviour and starts the first one named `behaviourName` (restarting it when it
    /// is current); nothing when none is named so.
    void SwitchToBehaviour(const std::string& behaviourName);
    void SwitchToDefaultBehaviour();
    /// In each settings array the first entry named `entryName` gets `chance` and its thousandths.
    void SetChanceByName(const std::string& entryName, float chance);
    /// The script of the first entrance entry named `DefaultBehaviourName`; nothing without one.
    void SetDefaultScript(const std::string& script);
    engine::Ref<engine::GameObject> get_Target() const { return target; }

    // Reached by name from content.
    void EnqueueInitialOrders();
    void AcquireTargetNow();
    /// Back to the post-`Awake` state except for the orders and the target; every behaviour is reset
    /// (the current one is not stopped).
    void ResetState();
    /// The hurt event: to the current behaviour, then to every own behaviour in order.
    void OnHurt();

    /// `choose` false: stops the current behaviour, none is current. `choose` true: the last behaviour
    /// that can start becomes current (earlier ones are not asked); the current one is kept, not
    /// restarted, when it wins; none startable stops it.
    void SelectBehaviour(bool choose);
    /// During a level load none. With orders, the head order's target name resolved by the active level
    /// script (or else the stage). Otherwise the nearest living character (horizontal distance, first
    /// found on ties: under the game root, then under the stage) of the other side: players and allies
    /// for an enemy, enemies for an ally; none for any other tag.
    engine::Ref<engine::GameObject> AcquireTarget();
};

}  // namespace game
