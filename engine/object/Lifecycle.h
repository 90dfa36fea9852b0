// Lifecycle: activation batches, OnDisable on deactivation, enabled switches and destruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class MonoBehaviour;
class Object;

/// What the frame loop hears about script behaviours, to keep pending `Start`s, update lists and
/// coroutines. Enabled and disabled come as the state changes, before `OnEnable`/`OnDisable` run, so they
/// pair up even when a callback flips the state again.
class LifecycleObserver {
public:
    virtual ~LifecycleObserver() = default;
    /// The behaviour goes live (`OnEnable` follows); `first` on its first enable (its
    /// `firstEnableSequence` is set).
    virtual void BehaviourEnabled(MonoBehaviour& behaviour, bool first) = 0;
    /// The behaviour stops being live (`OnDisable` follows): disabled, deactivated or being destroyed.
    virtual void BehaviourDisabled(MonoBehaviour& behaviour) = 0;
    /// After `OnDisable`: the behaviour's object left the active hierarchy, or the behaviour is being
    /// destroyed (enabled or not): its routines and delayed calls stop.
    virtual void BehaviourDeactivated(MonoBehaviour& behaviour) = 0;
    /// `OnDestroy` ran or was skipped (never awake); its handle dies right after.
    virtual void BehaviourDestroyed(MonoBehaviour& behaviour) = 0;
};

/// The engine's side of the message-order rules. Main-thread only.
class Lifecycle {
public:
    /// Installs the frame loop's observer (null: none); returns the previous one.
    static LifecycleObserver* SetObserver(LifecycleObserver* observer) noexcept;

    /// Runs one activation batch over the subtrees of `roots`, in their order: every component of an
    /// object active in the hierarchy, sorted by (execution order, pre-order position, component index),
    /// gets `Awake` once in its life (also when disabled), then `OnEnable` if enabled and not live. What
    /// a callback changes is seen by the calls after it. Scene loads and `Instantiate` call this once their
    /// objects exist.
    static void RunActivationBatch(std::span<const Ref<GameObject>> roots);

    /// The destroy clock in microseconds of scaled time; the frame loop advances it.
    static void set_destroyClock(int64_t micros) noexcept;
    static int64_t get_destroyClock() noexcept;
    /// Destroys, in request order, every object whose `Destroy` is due by the destroy clock; requests made
    /// during this call wait for the next one. Each: subtree pre-order `OnDisable` (live ones), then
    /// `OnDestroy` where `Awake` ran; handles dead after.
    static void RunDueDestroys();
    /// Requests not yet carried out.
    static size_t get_pendingDestroyCount() noexcept;
    /// Frees the memory of destroyed objects (the frame's end).
    static void FreeDestroyedObjects() noexcept;

    /// Drops every object, scene and request without callbacks, and the observer (between tests).
    static void Reset() noexcept;

    /// One queued `Destroy` (the lifecycle's own).
    struct DestroyRequest;

private:
    friend class Object;
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend class ActivationSuspension;

    static bool IsSuspended() noexcept;
    static void Suspend() noexcept;
    static void Resume() noexcept;
    /// `root` entered the active hierarchy: a batch over it (unless suspended).
    static void EnteredActiveHierarchy(GameObject& root);
    /// `root` left the active hierarchy: OnDisable pre-order, routines stop.
    static void LeftActiveHierarchy(GameObject& root);
    /// A new component on a live object: a batch of that component (unless suspended).
    static void ComponentAdded(Component& component);
    static void EnabledChanged(Behaviour& behaviour);
    /// Queues the object's destroy by its id, so a request does not read the object.
    static void QueueDestroy(ObjectId object, float seconds);
    /// Prefetches what destroying the requests just after `next` will read.
    static void PrefetchDestroy(std::span<const DestroyRequest> due, size_t next) noexcept;
    static void DestroyNow(Object& object);
    static void DestroyGameObject(GameObject& object);
    static void DestroyComponent(Component& component);
    /// Pre-order over `root`'s subtree; with `activeOnly` only through children active themselves.
    static void CollectTree(GameObject& root, bool activeOnly, std::vector<GameObject*>& out);
    static void RunBatch(std::vector<Component*> components, const std::vector<int32_t>& positions);
    static void GoLive(Component& component);
    static void GoDormant(Component& component);
};

/// While one exists nothing goes live: builders of scenes and prefabs make their objects, then run
/// `Lifecycle::RunActivationBatch` over the roots.
class ActivationSuspension {
public:
    ActivationSuspension() noexcept { Lifecycle::Suspend(); }
    ~ActivationSuspension() { Lifecycle::Resume(); }
    ActivationSuspension(const ActivationSuspension&) = delete;
    ActivationSuspension& operator=(const ActivationSuspension&) = delete;
};

}  // namespace engine
