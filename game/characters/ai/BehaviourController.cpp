// The behaviour controller: building the behaviours, the tick, orders, selection and targets.
#include "game/characters/ai/BehaviourController.h"

#include <limits>

#include "engine/base/Arithmetic.h"
#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/system/Debug.h"
#include "game/characters/Character.h"
#include "game/characters/ai/ActionLineBehaviour.h"
#include "game/characters/ai/AlertBehaviour.h"
#include "game/characters/ai/ApproachPlayerBehaviour.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/BehaviourType.h"
#include "game/characters/ai/ChaseBehaviour.h"
#include "game/characters/ai/EntranceBehaviour.h"
#include "game/characters/ai/HiddenEntranceBehaviour.h"
#include "game/characters/ai/IdleBehaviour.h"
#include "game/characters/ai/StepScriptBehaviour.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SharedNames.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelScriptRunner.h"
#include "game/levels/StageController.h"

namespace game {

namespace {

// Turns the unit's definitions into behaviour objects in `Awake`, then drives them from `Tick`,
// which the scheduler calls between `OnEnable` and `OnDisable`. Each tick refreshes the target
// first, so the behaviour that runs next sees it. Queued orders take the whole rest of the tick;
// only with an empty queue do the current behaviour and the selection run. `currentIndex` and the
// head of `orders` record what is running, and callbacks may change both, so they are read again
// after calls into behaviours.
bool IsKnownType(int32_t type) {
    return type >= 0 && type <= 7;
}

// Works on any settings record with `name`, `chance` and `chanceFixed`. Both forms are written
// together because `TestFloat` reads `chance` while `TestFixed` reads `chanceFixed`: 0.25 is
// stored as 0.25 and 250. Later entries with the same name keep their values.
template <typename S>
void SetFirstChance(std::vector<S>& list, const std::string& entryName, float chance) {
    for (S& entry : list) {
        if (entry.name == entryName) {
            entry.chance = chance;
            entry.chanceFixed = FixedMath::ToFixed(chance);
            return;
        }
    }
}

// Raises an error naming the scheduler when there is none, so callers can use the result
// unchecked.
TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

}  // namespace

BehaviourController::BehaviourController() = default;

BehaviourController::~BehaviourController() = default;

// The strings are the names content uses for fields and calls, so renaming one breaks existing
// content. Run-time state such as `target`, `orders` and `currentIndex` is left out. `OnHurt` is
// reached under the shared hurt message name, not its own.
void BehaviourController::Reflect(engine::Reflector<BehaviourController>& v) {
    v.field("decisionInterval", &BehaviourController::decisionInterval)
        .field("jumpHeight", &BehaviourController::jumpHeight)
        .field("baseSettings", &BehaviourController::baseSettings)
        .field("lineSettings", &BehaviourController::lineSettings)
        .field("stepSettings", &BehaviourController::stepSettings)
        .field("entranceSettings", &BehaviourController::entranceSettings)
        .field("definitions", &BehaviourController::definitions)
        .field("initialOrders", &BehaviourController::initialOrders)
        .field("retargetInterval", &BehaviourController::retargetInterval)
        .field("forcedRetargetInterval", &BehaviourController::forcedRetargetInterval)
        .method("AddOrderArgs", &BehaviourController::AddOrderArgs)
        .method("ClearOrders", &BehaviourController::ClearOrders)
        .method("SwitchToBehaviour", &BehaviourController::SwitchToBehaviour)
        .method("SwitchToDefaultBehaviour", &BehaviourController::SwitchToDefaultBehaviour)
        .method("SetChanceByName", &BehaviourController::SetChanceByName)
        .method("SetDefaultScript", &BehaviourController::SetDefaultScript)
        .method("EnqueueInitialOrders", &BehaviourController::EnqueueInitialOrders)
        .method("AcquireTargetNow", &BehaviourController::AcquireTargetNow)
        .method("ResetState", &BehaviourController::ResetState)
        .method(SharedNames::kHurtMessage, &BehaviourController::OnHurt);
}

std::unique_ptr<BehaviourBase> BehaviourController::CreateBehaviour(
    int32_t type, const std::string& name, const engine::Ref<engine::GameObject>& owner) {
    // The range test comes before the cast, so the switch only sees codes 0 to 7. A new type needs
    // both a wider range in `IsKnownType` and a case here; with the range alone this returns null,
    // which `Awake` and `AddOrder` would store and later dereference.
    if (!IsKnownType(type)) {
        return nullptr;
    }
    switch (static_cast<BehaviourType>(type)) {
        case BehaviourType::Idle:
            return std::make_unique<IdleBehaviour>(owner, name);
        case BehaviourType::Alert:
            return std::make_unique<AlertBehaviour>(owner, name);
        case BehaviourType::Chase:
            return std::make_unique<ChaseBehaviour>(owner, name);
        case BehaviourType::ActionLine:
            return std::make_unique<ActionLineBehaviour>(owner, name);
        case BehaviourType::ApproachPlayer:
            return std::make_unique<ApproachPlayerBehaviour>(owner, name);
        case BehaviourType::StepScript:
            return std::make_unique<StepScriptBehaviour>(owner, name);
        case BehaviourType::Entrance:
            return std::make_unique<EntranceBehaviour>(owner, name);
        case BehaviourType::HiddenEntrance:
            return std::make_unique<HiddenEntranceBehaviour>(owner, name);
    }
    return nullptr;
}

void BehaviourController::Awake() {
    // Set before anything else because registering, unregistering and the delayed start all use
    // this key.
    objectKey = ObjectUtil::ObjectKey(this);
    behaviours.clear();
    for (size_t i = 0; i < definitions.size(); ++i) {
        const BehaviourDefinition& definition = definitions[i];
        if (!IsKnownType(definition.type)) {
            // Kept, it would fail on every tick.
            engine::Debug::LogError(
                "BehaviourController::Awake: '" + get_gameObject()->get_name() + "' skips definition " +
                engine::NumberText::Format(static_cast<int32_t>(i)) + " ('" + definition.name +
                "'): unknown behaviour type " + engine::NumberText::Format(definition.type));
            // Skipping shifts the later entries: if definition 1 of 0, 1, 2 is unknown, definition
            // 2 becomes behaviour 1. `currentIndex` therefore indexes `behaviours`, not
            // `definitions`.
            continue;
        }
        behaviours.push_back(CreateBehaviour(definition.type, definition.name, get_gameObject()));
    }
    currentIndex = -1;
    retargetCounter = 0;
    forcedRetargetCounter = 0;
    orders.clear();
}

void BehaviourController::OnEnable() {
    Clock().Register(objectKey, engine::MakeDelegate(this, &BehaviourController::Tick));
}

void BehaviourController::OnDisable() {
    // Tests the instance directly because `Clock()` would raise once the scheduler is gone. The
    // key and delegate match those given in `OnEnable`.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(objectKey,
                                            engine::MakeDelegate(this, &BehaviourController::Tick));
    }
}

void BehaviourController::Start() {
    Clock().RunNextTick(objectKey, engine::MakeDelegate(this, &BehaviourController::EnqueueInitialOrders));
}

void BehaviourController::Tick(float seconds) {
    const engine::Ref<Character> character = GetComponent<Character>();
    engine::CheckNotNull(character, "Character");
    // Leaves before any counter moves, so a dead unit's timers stand still and its orders stay
    // queued.
    if (character->get_IsDead()) {
        return;
    }
    const engine::Ref<SlowMotionController> slowMotion = ObjectUtil::GetSlowMotionFor(get_gameObject());
    engine::CheckNotNull(slowMotion, "SlowMotionController");
    // A factor of 1.0 adds 1000 and 0.5 adds 500, so at half speed a decision takes twice as many
    // ticks. This also runs while orders are active, so a selection can already be due when the
    // queue empties.
    decisionAccumulator =
        engine::WrapAdd(decisionAccumulator, FixedMath::ToFixed(slowMotion->get_CurrentFactor()));

    TickScheduler& clock = Clock();
    retargetCounter = engine::WrapAdd(retargetCounter, 1);
    if (retargetCounter >= clock.SecondsToTicks(retargetInterval)) {
        // A target that is still active is kept, and the counter restarts either way. Only the
        // active flag counts here; a dead but active target stays until the forced retarget below.
        if (!target || !target->get_activeSelf()) {
            target = AcquireTarget();
        }
        retargetCounter = 0;
    }
    forcedRetargetCounter = engine::WrapAdd(forcedRetargetCounter, 1);
    if (forcedRetargetCounter >= clock.SecondsToTicks(forcedRetargetInterval)) {
        // Replaces even a valid target, so the unit can turn to a nearer one. The result may be
        // null, which clears the target.
        target = AcquireTarget();
        forcedRetargetCounter = 0;
    }

    if (!orders.empty()) {
        // The shared pointer keeps the behaviour alive if its own `Tick` or `Stop` clears the
        // queue, and gives an identity to compare the new head with.
        const std::shared_ptr<BehaviourBase> head = orders.front().behaviour;
        head->Tick(seconds);
        // The behaviour may have cleared or replaced the queue itself.
        if (orders.empty() || orders.front().behaviour != head || !head->IsFinished()) {
            return;
        }
        head->Stop();
        // `Stop` may also have changed the queue. Popping without this test could remove an order
        // that has not run yet.
        if (orders.empty() || orders.front().behaviour != head) {
            return;
        }
        orders.pop_front();
        if (!orders.empty()) {
            // The next order starts now but gets its first `Tick` on the following tick, since
            // this branch returns.
            orders.front().behaviour->Start();
        }
        return;
    }

    if (currentIndex != -1) {
        BehaviourBase& current = *behaviours[static_cast<size_t>(currentIndex)];
        current.Tick(seconds);
        if (current.IsFinished()) {
            // Leaves no current behaviour but does not return: if the decision timer has elapsed,
            // a successor is chosen in this same tick, otherwise the unit has none until it does.
            SelectBehaviour(false);
        }
    }
    if (decisionAccumulator < clock.SecondsToFixedTicks(decisionInterval)) {
        return;
    }
    // A behaviour that can't be interrupted uses up the decision, so the next chance comes a full
    // interval later, not on the next tick.
    if (currentIndex != -1 && !behaviours[static_cast<size_t>(currentIndex)]->interruptible) {
        decisionAccumulator = 0;
        return;
    }
    SelectBehaviour(true);
    // Any excess is dropped, not carried over: with a threshold of 15000, a timer at 15400
    // restarts from 0.
    decisionAccumulator = 0;
}

void BehaviourController::SelectBehaviour(bool choose) {
    if (!choose) {
        if (currentIndex != -1) {
            behaviours[static_cast<size_t>(currentIndex)]->Stop();
        }
        currentIndex = -1;
        return;
    }
    int32_t winner = -1;
    // Stopping at the first success matters beyond speed: `CanStart` may draw random numbers, so
    // asking further behaviours would change the later draws. With three behaviours, if 2 refuses
    // and 1 accepts, 0 is never asked.
    for (int32_t i = static_cast<int32_t>(behaviours.size()) - 1; i >= 0; --i) {
        if (behaviours[static_cast<size_t>(i)]->CanStart()) {
            winner = i;
            break;
        }
    }
    // Also covers -1 on both sides, when nothing runs and nothing can start.
    if (winner == currentIndex) {
        return;
    }
    if (currentIndex != -1) {
        behaviours[static_cast<size_t>(currentIndex)]->Stop();
    }
    // Assigned between the two calls, so the old behaviour's `Stop` still sees its own index and
    // the new one's `Start` sees the new index.
    currentIndex = winner;
    if (winner != -1) {
        behaviours[static_cast<size_t>(winner)]->Start();
    }
}

void BehaviourController::AddOrderArgs(int32_t type, const std::string& name, const std::string& targetName) {
    AddOrder(BehaviourOrder(type, name, targetName));
}

// Does not retarget: `target` keeps its old value until a retarget timer fires or
// `AcquireTargetNow` is called.
void BehaviourController::AddOrder(const BehaviourOrder& order) {
    if (!IsKnownType(order.type)) {
        // Queued, it would fail on every tick while it heads the queue.
        engine::Debug::LogError("BehaviourController::AddOrder: '" + get_gameObject()->get_name() +
                                "' drops an order ('" + order.name + "') of unknown behaviour type " +
                                engine::NumberText::Format(order.type));
        return;
    }
    BehaviourOrder queued = order;
    // Built before the push, so an exception leaves the queue as it was. Working on a copy keeps
    // the caller's order without a behaviour.
    queued.Build(get_gameObject());
    orders.push_back(queued);
    // A size of 1 means the queue was empty and this order is the head. Later orders are started
    // by `Tick` when they reach the front.
    if (orders.size() == 1) {
        orders.front().behaviour->Start();
    }
}

void BehaviourController::EnqueueInitialOrders() {
    // A copy: an order's start may change the list.
    const std::vector<BehaviourOrder> entries = initialOrders;
    for (const BehaviourOrder& entry : entries) {
        AddOrderArgs(entry.type, entry.name, entry.targetName);
    }
}

void BehaviourController::ClearOrders() {
    if (!orders.empty()) {
        const std::shared_ptr<BehaviourBase> head = orders.front().behaviour;
        // Only the head was ever started, so only it is stopped. Orders added during this `Stop`
        // are dropped by the `clear` that follows.
        head->Stop();
    }
    orders.clear();
}

// Skips `CanStart` and ignores `interruptible`. The decision timer keeps running, so a behaviour
// that can be interrupted may be replaced at the next decision. While orders are queued, the
// chosen behaviour is started but not ticked.
void BehaviourController::SwitchToBehaviour(const std::string& behaviourName) {
    for (size_t i = 0; i < behaviours.size(); ++i) {
        if (behaviours[i]->name != behaviourName) {
            continue;
        }
        if (currentIndex != -1) {
            behaviours[static_cast<size_t>(currentIndex)]->Stop();
        }
        currentIndex = static_cast<int32_t>(i);
        behaviours[i]->Start();
        return;
    }
}

void BehaviourController::SwitchToDefaultBehaviour() {
    SwitchToBehaviour(DefaultBehaviourName);
}

// The four arrays are searched independently, so one name can change up to four entries.
void BehaviourController::SetChanceByName(const std::string& entryName, float chance) {
    SetFirstChance(baseSettings, entryName, chance);
    SetFirstChance(lineSettings, entryName, chance);
    SetFirstChance(stepSettings, entryName, chance);
    SetFirstChance(entranceSettings, entryName, chance);
}

void BehaviourController::SetDefaultScript(const std::string& script) {
    for (EntranceSettings& entry : entranceSettings) {
        if (entry.name == DefaultBehaviourName) {
            entry.script = script;
            return;
        }
    }
}

void BehaviourController::AcquireTargetNow() {
    target = AcquireTarget();
}

// Clears the index before the resets, so no behaviour counts as current while `Reset` runs. With
// both retarget counters at 0, the kept target stays for a full interval unless `AcquireTargetNow`
// is called.
void BehaviourController::ResetState() {
    decisionAccumulator = 0;
    currentIndex = -1;
    alerted = false;
    retargetCounter = 0;
    forcedRetargetCounter = 0;
    for (const std::unique_ptr<BehaviourBase>& behaviour : behaviours) {
        behaviour->Reset();
    }
}

void BehaviourController::OnHurt() {
    const std::string hurt = SharedNames::kHurtName;
    if (currentIndex != -1) {
        // The current behaviour is told twice: here as the current one, then again in the loop
        // with the others.
        behaviours[static_cast<size_t>(currentIndex)]->HandleEventAsCurrent(hurt);
    }
    for (const std::unique_ptr<BehaviourBase>& behaviour : behaviours) {
        behaviour->HandleEvent(hurt);
    }
}

engine::Ref<engine::GameObject> BehaviourController::AcquireTarget() {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    const LevelManager& levels = *LevelManager::Instance;
    if (levels.isLoading) {
        return {};
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const GameRoot& root = *GameRoot::Instance;
    if (!orders.empty()) {
        // Only the head order's name counts, so the same call can give another target once the
        // queue moves on.
        const std::string& name = orders.front().targetName;
        if (root.activeScript) {
            return root.activeScript->FindTarget(name);
        }
        engine::CheckNotNull(levels.currentStage, "LevelManager.currentStage");
        return levels.currentStage->FindTarget(name, get_transform()->get_position());
    }

    const std::string& tag = get_gameObject()->get_tag();
    // Stays false for an ally, which then accepts only enemies. A unit tagged as a player leaves
    // through the return below.
    bool wantsPlayerSide = false;
    if (tag == SharedNames::kEnemyTag) {
        wantsPlayerSide = true;
    } else if (tag != SharedNames::kAllyTag) {
        return {};
    }
    engine::CheckNotNull(levels.currentStage, "LevelManager.currentStage");
    std::vector<engine::Ref<Character>> candidates =
        CommonUtils::GetComponentsInChildrenList<Character>(root.get_gameObject(), false);
    const std::vector<engine::Ref<Character>> staged =
        CommonUtils::GetComponentsInChildrenList<Character>(levels.currentStage->get_gameObject(), false);
    candidates.insert(candidates.end(), staged.begin(), staged.end());

    const float x = get_transform()->get_position().x;
    float best = std::numeric_limits<float>::max();
    engine::Ref<engine::GameObject> found;
    for (const engine::Ref<Character>& candidate : candidates) {
        if (candidate->get_IsDead()) {
            continue;
        }
        const std::string& other = candidate->get_gameObject()->get_tag();
        const bool matches = wantsPlayerSide
                                 ? (other == SharedNames::kAllyTag || other == SharedNames::kPlayerTag)
                                 : other == SharedNames::kEnemyTag;
        if (!matches) {
            continue;
        }
        const float distance = engine::Mathf::Abs(x - candidate->get_transform()->get_position().x);
        // The strict comparison keeps the first of equal distances: from x = 10, candidates at 7
        // and 13 are both 3 away and the one listed first wins. Height is ignored.
        if (distance < best) {
            best = distance;
            found = candidate->get_gameObject();
        }
    }
    return found;
}

}  // namespace game
