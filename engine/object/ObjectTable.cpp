// The slot store behind Ref<T>: generations per slot, deferred frees, a main-thread check.
#include "engine/object/ObjectTable.h"

#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Object.h"

namespace engine {

/// The objects and their slots. A live slot's pointer owns its object (no second array for the owners,
/// so a kill touches one entry); `dead` owns the killed ones until they are freed.
struct ObjectStore {
    ObjectStore() = default;
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;
    // The killed objects go first, then the live ones by slot.
    ~ObjectStore() {
        for (Object* object : dead) {
            delete object;
        }
        for (const ObjectTable::Slot& slot : slots) {
            delete slot.object;
        }
    }

    std::vector<ObjectTable::Slot> slots =
        std::vector<ObjectTable::Slot>(1);  // slot 0 stays empty: the zero id is "none"
    std::vector<uint32_t> freeSlots;
    std::vector<Object*> dead;
    int32_t nextInstanceId = 1;
    size_t live = 0;
    uint64_t resets = 0;

    void Publish() noexcept { ObjectTable::PublishSlots(slots.data(), slots.size()); }
};

namespace {

ObjectStore& TheStore() {
    static ObjectStore store;
    // Objects, scenes and destroy requests all go with the store between tests.
    static const bool registered = [] {
        store.Publish();
        StaticsRegistry::Register("engine.object.world", [] { Lifecycle::Reset(); });
        return true;
    }();
    (void)registered;
    return store;
}

}  // namespace

bool ObjectTable::ClaimOwner() noexcept {
    if (ownerClaimed_) {
        return false;
    }
    ownerClaimed_ = true;
    threadEpoch_ = ownerEpoch_;
    return true;
}

ObjectId ObjectTable::Add(std::unique_ptr<Object> object) {
    ENGINE_ASSERT(object != nullptr);
    ObjectStore& store = TheStore();
    ENGINE_ASSERT(OnOwnerThread());
    ENGINE_ASSERT(store.nextInstanceId < INT32_MAX);
    uint32_t index;
    if (!store.freeSlots.empty()) {
        index = store.freeSlots.back();
        store.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(store.slots.size());
        store.slots.emplace_back();
        store.Publish();
    }
    Slot& slot = store.slots[index];
    const ObjectId id{index, slot.generation};
    object->id_ = id;
    object->instanceId_ = store.nextInstanceId++;
    slot.object = object.release();
    ++store.live;
    return id;
}

void ObjectTable::PrefetchSlot(ObjectId id) noexcept {
    const ObjectStore& store = TheStore();
    if (id.index < store.slots.size()) {
        __builtin_prefetch(&store.slots[id.index]);
    }
}

void ObjectTable::Kill(Object& object) noexcept {
    ObjectStore& store = TheStore();
    const ObjectId id = object.id_;
    if (id.index == 0 || id.index >= store.slots.size()) {
        return;
    }
    Slot& slot = store.slots[id.index];
    if (slot.generation != id.generation || slot.object != &object) {
        return;
    }
    store.dead.push_back(slot.object);
    slot.object = nullptr;
    --store.live;
    // A slot whose generation would wrap is retired, so no id is ever issued twice.
    if (slot.generation == UINT32_MAX) {
        slot.generation = 0;
        return;
    }
    ++slot.generation;
    store.freeSlots.push_back(id.index);
}

void ObjectTable::FreeDead() noexcept {
    ObjectStore& store = TheStore();
    // Destructors may not reach other objects, but moving the list out keeps this safe if one kills more.
    std::vector<Object*> dead;
    dead.swap(store.dead);
    // The dead lie far apart and were last read a while ago: the next ones are asked for early.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < dead.size(); ++i) {
        if (i + kAhead < dead.size()) {
            PrefetchBlock(dead[i + kAhead], 192);
        }
        delete dead[i];
    }
    dead.clear();
    // The emptied list goes back, so a frame that kills many does not grow a new one from nothing.
    if (store.dead.empty()) {
        dead.swap(store.dead);
    }
}

void ObjectTable::Reset() noexcept {
    ObjectStore& store = TheStore();
    for (uint32_t index = 1; index < store.slots.size(); ++index) {
        if (Object* object = store.slots[index].object) {
            Kill(*object);
        }
    }
    FreeDead();
    store.nextInstanceId = 1;
    ownerClaimed_ = false;
    ++ownerEpoch_;
    ++store.resets;
}

size_t ObjectTable::get_liveCount() noexcept {
    return TheStore().live;
}

size_t ObjectTable::get_deadCount() noexcept {
    return TheStore().dead.size();
}

uint64_t ObjectTable::get_resetCount() noexcept {
    return TheStore().resets;
}

}  // namespace engine
