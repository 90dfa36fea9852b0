// Activation batches, deactivation, enabled switches, destroy requests and destruction.
#include "engine/object/Lifecycle.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Arithmetic.h"
#include "engine/object/CachedCast.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

namespace engine {

// Drives components through Awake, OnEnable, OnDisable and OnDestroy, and carries out delayed
// destroys. Activation gathers a subtree, sorts its components in RunBatch and passes each to
// GoLive; GoDormant is the reverse step, shared by disabling, deactivation and destruction.
// Destroys wait in a queue until RunDueDestroys finds them due by the destroy clock. A callback
// may destroy, move or switch anything, so flags are set before callbacks run and components are
// held by Ref and looked up again afterwards. Observer, clock, queue and suspension count live in
// one static State.
struct Lifecycle::DestroyRequest {
    Ref<Object> object;
    int64_t due = 0;
};

namespace {

using DestroyRequest = Lifecycle::DestroyRequest;

struct State {
    LifecycleObserver* observer = nullptr;
    // A depth, not a flag, so suspensions can nest; activation resumes when the last one ends.
    int32_t suspended = 0;
    int64_t clock = 0;
    std::vector<DestroyRequest> requests;
    // The due list's buffer between runs.
    std::vector<DestroyRequest> spare;
    // The last number handed out. Numbers start at 1, because a firstEnableSequence_ of 0 marks a
    // behaviour that was never enabled.
    uint64_t enableSequence = 0;
};

State& TheState() {
    static State state;
    return state;
}

/// A vector lent from a pool of emptied ones, so a walk that runs once per destroyed object does not
/// allocate; nested walks (a callback destroying more) each borrow their own.
template <typename T>
class Scratch {
public:
    Scratch() {
        std::vector<std::vector<T>>& pool = Pool();
        if (!pool.empty()) {
            items = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~Scratch() {
        // clear destroys the elements but keeps the capacity, which is what makes returning the
        // buffer to the pool worthwhile.
        items.clear();
        Pool().push_back(std::move(items));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::vector<T> items;

private:
    static std::vector<std::vector<T>>& Pool() {
        static std::vector<std::vector<T>> pool;
        return pool;
    }
};

// One component of a batch with its sort keys. The keys are copied before the first callback, so
// later changes to the hierarchy do not reorder a running batch, and the Ref shows when an earlier
// callback destroyed the component.
struct BatchEntry {
    Ref<Component> component;
    int32_t order;
    int32_t position;
    int32_t index;
};

}  // namespace

// The previous observer is returned so that a caller can put it back.
LifecycleObserver* Lifecycle::SetObserver(LifecycleObserver* observer) noexcept {
    LifecycleObserver* previous = TheState().observer;
    TheState().observer = observer;
    return previous;
}

// RunActivationBatch does not ask this, so a builder can run its batch while it still holds a
// suspension.
bool Lifecycle::IsSuspended() noexcept {
    return TheState().suspended > 0;
}

void Lifecycle::Suspend() noexcept {
    ++TheState().suspended;
}

// Must pair with an earlier Suspend; the count has no lower bound of its own.
void Lifecycle::Resume() noexcept {
    --TheState().suspended;
}

// A parent is added before its children, and siblings keep their order. The root is added without
// a test of its own flag, even with activeOnly; one inactive child hides its whole subtree.
void Lifecycle::CollectTree(GameObject& root, bool activeOnly, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform_->children_) {
        if (!activeOnly || child->gameObject_->activeSelf_) {
            CollectTree(*child->gameObject_, activeOnly, out);
        }
    }
}

void Lifecycle::RunActivationBatch(std::span<const Ref<GameObject>> roots) {
    std::vector<Component*> components;
    // Runs parallel to components: positions[i] is the pre-order number of the object that owns
    // components[i].
    std::vector<int32_t> positions;
    int32_t position = 0;
    for (const Ref<GameObject>& root : roots) {
        GameObject* object = root.Get();
        if (object == nullptr || !object->activeInHierarchy_) {
            continue;
        }
        std::vector<GameObject*> objects;
        CollectTree(*object, true, objects);
        for (GameObject* member : objects) {
            for (Component* component : member->components_) {
                components.push_back(component);
                positions.push_back(position);
            }
            // Counts on across roots, so objects of an earlier root sort first. Two roots with
            // three and two objects get positions 0 to 2 and 3 to 4.
            ++position;
        }
    }
    RunBatch(std::move(components), positions);
}

// Both vectors must have the same length. Everything is resolved and sorted first, and only then
// do callbacks run.
void Lifecycle::RunBatch(std::vector<Component*> components, const std::vector<int32_t>& positions) {
    std::vector<BatchEntry> entries;
    entries.reserve(components.size());
    for (size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i];
        const auto& list = component->gameObject_->components_;
        const auto index = std::find(list.begin(), list.end(), component) - list.begin();
        entries.push_back({Ref<Component>(component), ProjectSettings::ExecutionOrderOf(component->GetType()),
                           positions[i], static_cast<int32_t>(index)});
    }
    // Execution order outranks the hierarchy: a child's component with order -10 runs before its
    // parent's with order 0. With equal orders the parent comes first, then the place in the
    // component list decides.
    std::stable_sort(entries.begin(), entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
        if (a.order != b.order) {
            return a.order < b.order;
        }
        if (a.position != b.position) {
            return a.position < b.position;
        }
        return a.index < b.index;
    });
    for (const BatchEntry& entry : entries) {
        if (Component* component = entry.component.Get()) {
            GoLive(*component);
        }
    }
}

// Takes a component as far towards live as its state allows: Awake if it has not run, then
// OnEnable if it is enabled. Calling it again for a live component does nothing.
void Lifecycle::GoLive(Component& component) {
    const Ref<Component> alive(&component);
    const auto canRun = [&]() {
        // The handle is tested first because the reference may no longer be used once the
        // component is dead. The rest is read afresh on each call, so a change made in Awake
        // counts.
        return alive && !component.destroying_ && !component.gameObject_->destroying_ &&
               component.gameObject_->activeInHierarchy_ &&
               !SceneList::IsDormant(component.gameObject_->get_scene());
    };
    if (!canRun()) {
        return;
    }
    if (!component.awakeCalled_) {
        // Set before the call, so that an activation started from within Awake does not run it a
        // second time.
        component.awakeCalled_ = true;
        CallGuarded(component, "Awake", [&] { component.Awake(); });
        if (!canRun()) {
            return;
        }
    }
    // Tested after Awake, which may have disabled the component or already caused it to go live.
    if (!component.IsEnabledSelf() || component.live_) {
        return;
    }
    // Set before the observer and OnEnable run. If OnEnable disables the component, GoDormant then
    // finds it live and runs the matching OnDisable.
    component.live_ = true;
    if (auto* behaviour = CachedCast<MonoBehaviour>(&component)) {
        const bool first = behaviour->firstEnableSequence_ == 0;
        if (first) {
            behaviour->firstEnableSequence_ = ++TheState().enableSequence;
        }
        if (LifecycleObserver* observer = TheState().observer) {
            observer->BehaviourEnabled(*behaviour, first);
        }
    }
    CallGuarded(component, "OnEnable", [&] { component.OnEnable(); });
}

void Lifecycle::GoDormant(Component& component) {
    if (!component.live_) {
        return;
    }
    // Cleared first, so a nested call made from OnDisable stops at the test above.
    component.live_ = false;
    if (auto* behaviour = CachedCast<MonoBehaviour>(&component)) {
        if (LifecycleObserver* observer = TheState().observer) {
            observer->BehaviourDisabled(*behaviour);
        }
    }
    CallGuarded(component, "OnDisable", [&] { component.OnDisable(); });
}

void Lifecycle::EnteredActiveHierarchy(GameObject& root) {
    if (IsSuspended()) {
        return;
    }
    const Ref<GameObject> handle(&root);
    RunActivationBatch(std::span<const Ref<GameObject>>(&handle, 1));
}

// Expects activeInHierarchy_ to be false already for the objects that left; the loop below skips
// components whose object still counts as active.
void Lifecycle::LeftActiveHierarchy(GameObject& root) {
    std::vector<GameObject*> objects;
    // Reached through children active themselves: what was active in the hierarchy before the switch.
    CollectTree(root, true, objects);
    // All handles are collected before the first callback, because callbacks may change the
    // component lists and the tree.
    std::vector<Ref<Component>> components;
    for (GameObject* object : objects) {
        for (Component* component : object->components_) {
            components.emplace_back(component);
        }
    }
    for (const Ref<Component>& handle : components) {
        Component* component = handle.Get();
        if (component == nullptr || component->gameObject_->activeInHierarchy_) {
            continue;
        }
        GoDormant(*component);
        // OnDisable may have switched the object back on (its OnEnable ran then): nothing left it.
        component = handle.Get();
        if (component == nullptr || component->gameObject_->activeInHierarchy_) {
            continue;
        }
        if (auto* behaviour = CachedCast<MonoBehaviour>(component)) {
            if (LifecycleObserver* observer = TheState().observer) {
                observer->BehaviourDeactivated(*behaviour);
            }
        }
        // Looked up once more, since the observer call may have destroyed the component. The last
        // hook goes only to components that have been awake and still sit on an inactive object.
        component = handle.Get();
        if (component != nullptr && component->awakeCalled_ && !component->destroying_ &&
            !component->gameObject_->activeInHierarchy_) {
            CallGuarded(*component, "OnLeftActiveHierarchy", [&] { component->OnLeftActiveHierarchy(); });
        }
    }
}

void Lifecycle::ComponentAdded(Component& component) {
    if (IsSuspended() || !component.gameObject_->activeInHierarchy_) {
        return;
    }
    // A batch of one still goes through RunBatch, so Awake and OnEnable follow the usual path; the
    // position has nothing to be compared with.
    RunBatch({&component}, {0});
}

void Lifecycle::EnabledChanged(Behaviour& behaviour) {
    if (!behaviour.get_enabled()) {
        GoDormant(behaviour);
    } else if (behaviour.awakeCalled_) {
        GoLive(behaviour);
    }
}

void Lifecycle::set_destroyClock(int64_t micros) noexcept {
    TheState().clock = micros;
}

int64_t Lifecycle::get_destroyClock() noexcept {
    return TheState().clock;
}

void Lifecycle::QueueDestroy(ObjectId object, float seconds) {
    State& state = TheState();
    int64_t delay = 0;
    // Zero, negative and NaN delays fail this test and are due at the present clock value.
    if (seconds > 0.0f) {
        // Rounds to the nearest microsecond: 0.5 seconds gives 500000, and 1.6 microseconds gives
        // 2. The sum below saturates, so a huge delay cannot wrap round to an early due time.
        delay = TruncToInt64(std::floor(static_cast<double>(seconds) * 1e6 + 0.5));
    }
    state.requests.push_back({Ref<Object>(object), SaturatingAdd64(state.clock, delay)});
}

void Lifecycle::RunDueDestroys() {
    State& state = TheState();
    // Both lists keep their buffers, so a frame of many destroys grows neither from nothing.
    std::vector<DestroyRequest> due;
    due.swap(state.spare);
    size_t waiting = 0;
    // Splits the queue in one pass and keeps the order on both sides. With A and C due and B and D
    // waiting in A, B, C, D, due becomes A, C while B and D move to slots 0 and 1. The index test
    // avoids moving an element onto itself.
    for (size_t i = 0; i < state.requests.size(); ++i) {
        DestroyRequest& request = state.requests[i];
        if (request.due <= state.clock) {
            due.push_back(std::move(request));
        } else if (waiting++ != i) {
            state.requests[waiting - 1] = std::move(request);
        }
    }
    // The queue is complete again before the first destroy, so requests added by callbacks go
    // behind the waiting ones and are not touched by this run.
    state.requests.resize(waiting);
    for (size_t i = 0; i < due.size(); ++i) {
        PrefetchDestroy(due, i);
        // An object requested twice, or already gone with its parent, gives null here and is
        // skipped.
        if (Object* object = due[i].object.Get()) {
            DestroyNow(*object);
        }
    }
    due.clear();
    // Hands the buffer back for the next run, unless spare already holds one at least as large.
    if (state.spare.capacity() < due.capacity()) {
        state.spare.swap(due);
    }
}

// Each call moves the upcoming requests one step further. For request 7 the slot is fetched at
// next = 2, the object at 3, its component list at 4, the components at 5, and their slots and
// routine blocks at 6, just before its own turn. It only warms the cache and changes no state.
void Lifecycle::PrefetchDestroy(std::span<const DestroyRequest> due, size_t next) noexcept {
    // A destroy reads the object's slot, the object, its component list and its components, each far
    // from the previous request's: each comes in a step after the one it is found through.
    // The routines a behaviour runs are listed in a block of their own, read in the step after it.
    const auto objectAt = [&](size_t at) { return at < due.size() ? due[at].object.Get() : nullptr; };
    if (next + 5 < due.size()) {
        ObjectTable::PrefetchSlot(due[next + 5].object.get_id());
    }
    if (Object* object = objectAt(next + 4)) {
        ObjectTable::PrefetchBlock(object, sizeof(GameObject));
    }
    if (auto* gameObject = CachedCast<GameObject>(objectAt(next + 3))) {
        ObjectTable::PrefetchBlock(gameObject->components_.data(),
                                   gameObject->components_.size() * sizeof(Component*));
    }
    if (auto* gameObject = CachedCast<GameObject>(objectAt(next + 2))) {
        for (Component* component : gameObject->components_) {
            ObjectTable::PrefetchBlock(component, 128);
        }
    }
    if (auto* gameObject = CachedCast<GameObject>(objectAt(next + 1))) {
        for (Component* component : gameObject->components_) {
            ObjectTable::PrefetchSlot(component->GetObjectId());
            if (auto* behaviour = CachedCast<MonoBehaviour>(component);
                behaviour && !behaviour->routines_.empty()) {
                ObjectTable::PrefetchBlock(behaviour->routines_.data(), behaviour->routines_.size() * 8);
            }
        }
    }
}

size_t Lifecycle::get_pendingDestroyCount() noexcept {
    return TheState().requests.size();
}

void Lifecycle::FreeDestroyedObjects() noexcept {
    ObjectTable::FreeDead();
}

// Objects that are neither game objects nor components have no callbacks and are killed at once. A
// Transform is refused because its game object depends on it for its place in the tree.
void Lifecycle::DestroyNow(Object& object) {
    if (auto* gameObject = CachedCast<GameObject>(&object)) {
        DestroyGameObject(*gameObject);
    } else if (auto* component = CachedCast<Component>(&object)) {
        if (CachedCast<Transform>(component) != nullptr) {
            EngineLog(EngineLogKind::Error, "Object::Destroy: the Transform of '" + component->get_name() +
                                                "' cannot be destroyed; destroy the game object instead");
            return;
        }
        DestroyComponent(*component);
    } else {
        ObjectTable::Kill(object);
    }
}

void Lifecycle::DestroyGameObject(GameObject& root) {
    // Stops a callback that destroys an object of the dying tree from starting a second pass over
    // it.
    if (root.destroying_) {
        return;
    }
    Scratch<GameObject*> tree;
    std::vector<GameObject*>& objects = tree.items;
    CollectTree(root, false, objects);
    // The whole tree is marked before any callback, so GoLive refuses its components from here on.
    for (GameObject* object : objects) {
        object->destroying_ = true;
    }
    // Points to the field rather than copying it, so an observer replaced during a callback is
    // seen by the next test.
    LifecycleObserver* const* observer = &TheState().observer;
    // Objects and components the callbacks put into the dying tree go with it, with their own callbacks
    // in a later round; a tree that keeps growing is cut off after a few rounds.
    constexpr int32_t kRounds = 16;
    Scratch<Ref<Component>> roundComponents;
    std::vector<Ref<Component>>& components = roundComponents.items;
    Scratch<GameObject*> grown;
    std::vector<GameObject*>& now = grown.items;
    for (int32_t round = 0; round < kRounds; ++round) {
        components.clear();
        for (GameObject* object : objects) {
            for (Component* component : object->components_) {
                // Leaves out components handled in an earlier round or being destroyed by a call
                // further up the stack.
                if (!component->destroying_) {
                    components.emplace_back(component);
                }
            }
        }
        if (components.empty()) {
            break;
        }
        // The whole round goes dormant before the first OnDestroy, so no component sees OnDestroy
        // while another of its round has yet to get OnDisable.
        for (const Ref<Component>& handle : components) {
            if (Component* component = handle.Get()) {
                GoDormant(*component);
                if (auto* behaviour = CachedCast<MonoBehaviour>(handle.Get()); behaviour && *observer) {
                    (*observer)->BehaviourDeactivated(*behaviour);
                }
            }
        }
        for (const Ref<Component>& handle : components) {
            Component* component = handle.Get();
            if (component == nullptr || component->destroying_) {
                continue;
            }
            // Set before OnDestroy, so a Destroy of the same component from there returns early
            // and the next round does not collect it again.
            component->destroying_ = true;
            if (component->awakeCalled_) {
                CallGuarded(*component, "OnDestroy", [&] { component->OnDestroy(); });
            }
            if (auto* behaviour = CachedCast<MonoBehaviour>(handle.Get()); behaviour && *observer) {
                (*observer)->BehaviourDestroyed(*behaviour);
            }
        }
        now.clear();
        CollectTree(root, false, now);
        for (GameObject* object : now) {
            // Only newcomers are appended. Objects already listed stay listed even if a callback
            // moved them out of the tree, so they still die.
            if (!object->destroying_) {
                object->destroying_ = true;
                objects.push_back(object);
            }
        }
    }
    // Unlink every dying object from a parent or scene that stays, then kill them all.
    for (GameObject* object : objects) {
        Transform* transform = object->transform_;
        // Links between two dying objects are left as they are. Only the scene's root list and a
        // surviving parent's child list must not keep a pointer to them.
        if (transform->parent_ == nullptr) {
            SceneList::RemoveRoot(*object);
        } else if (!transform->parent_->gameObject_->destroying_) {
            transform->DetachFromParent();
        }
    }
    for (GameObject* object : objects) {
        for (Component* component : object->components_) {
            // Also covers components that the last round left without callbacks.
            component->destroying_ = true;
            ObjectTable::Kill(*component);
        }
        ObjectTable::Kill(*object);
    }
}

void Lifecycle::DestroyComponent(Component& component) {
    if (component.destroying_) {
        return;
    }
    // Set before OnDisable runs, so that neither a repeated Destroy nor a re-enable from the
    // callbacks can start over.
    component.destroying_ = true;
    const Ref<Component> handle(&component);
    LifecycleObserver* const* observer = &TheState().observer;
    GoDormant(component);
    auto* behaviour = CachedCast<MonoBehaviour>(&component);
    if (behaviour != nullptr && *observer) {
        (*observer)->BehaviourDeactivated(*behaviour);
    }
    if (component.awakeCalled_) {
        CallGuarded(component, "OnDestroy", [&] { component.OnDestroy(); });
    }
    if (behaviour != nullptr && *observer) {
        (*observer)->BehaviourDestroyed(*behaviour);
    }
    // A callback may have destroyed the owning game object, whose final loop kills this component
    // too. The reference must not be used after that.
    if (!handle) {
        return;
    }
    auto& list = component.gameObject_->components_;
    // Searched only now, as callbacks may have changed the list; the entry is removed before the
    // kill so the game object keeps no pointer to a dead component.
    auto found = std::find(list.begin(), list.end(), &component);
    if (found != list.end()) {
        list.erase(found);
    }
    ObjectTable::Kill(component);
}

void Lifecycle::Reset() noexcept {
    State& state = TheState();
    // Replaces observer, suspension count, clock, queue and sequence in one step, so numbering
    // starts again at 1.
    state = State();
    ObjectTable::Reset();
    SceneList::Reset();
}

}  // namespace engine
