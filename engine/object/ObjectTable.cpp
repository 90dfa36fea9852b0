// The slot store behind Ref<T>: generations per slot, deferred frees, a main-thread check.
#include "engine/object/ObjectTable.h"

#include <thread>
#include <vector>

#include "engine/base/Assert.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Object.h"

namespace engine {
namespace {

struct Slot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
};

struct Store {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: the zero id is "none"
    std::vector<uint32_t> freeSlots;
    std::vector<std::unique_ptr<Object>> dead;
    int32_t nextInstanceId = 1;
    size_t live = 0;
    uint64_t resets = 0;
    std::thread::id owner;
    bool ownerSet = false;
};

Store& TheStore() {
    static Store store;
    // Objects, scenes and destroy requests all go with the store between tests.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.object.world", [] { Lifecycle::Reset(); });
        return true;
    }();
    (void)registered;
    return store;
}

bool OnOwnerThread(Store& store) noexcept {
    if (!store.ownerSet) {
        store.owner = std::this_thread::get_id();
        store.ownerSet = true;
    }
    return store.owner == std::this_thread::get_id();
}

}  // namespace

ObjectId ObjectTable::Add(std::unique_ptr<Object> object) {
    ENGINE_ASSERT(object != nullptr);
    Store& store = TheStore();
    ENGINE_ASSERT(OnOwnerThread(store));
    ENGINE_ASSERT(store.nextInstanceId < INT32_MAX);
    uint32_t index;
    if (!store.freeSlots.empty()) {
        index = store.freeSlots.back();
        store.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(store.slots.size());
        store.slots.emplace_back();
    }
    Slot& slot = store.slots[index];
    const ObjectId id{index, slot.generation};
    object->id_ = id;
    object->instanceId_ = store.nextInstanceId++;
    slot.object = std::move(object);
    ++store.live;
    return id;
}

Object* ObjectTable::Find(ObjectId id) noexcept {
    if (id.index == 0) {
        return nullptr;
    }
    Store& store = TheStore();
    ENGINE_ASSERT(OnOwnerThread(store));
    if (id.index >= store.slots.size()) {
        return nullptr;
    }
    const Slot& slot = store.slots[id.index];
    return slot.generation == id.generation ? slot.object.get() : nullptr;
}

void ObjectTable::Kill(Object& object) noexcept {
    Store& store = TheStore();
    const ObjectId id = object.id_;
    if (id.index == 0 || id.index >= store.slots.size()) {
        return;
    }
    Slot& slot = store.slots[id.index];
    if (slot.generation != id.generation || slot.object.get() != &object) {
        return;
    }
    store.dead.push_back(std::move(slot.object));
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
    Store& store = TheStore();
    // Destructors may not reach other objects, but moving the list out keeps this safe if one kills more.
    std::vector<std::unique_ptr<Object>> dead;
    dead.swap(store.dead);
    dead.clear();
}

void ObjectTable::Reset() noexcept {
    Store& store = TheStore();
    for (uint32_t index = 1; index < store.slots.size(); ++index) {
        Slot& slot = store.slots[index];
        if (slot.object != nullptr) {
            Kill(*slot.object);
        }
    }
    FreeDead();
    store.nextInstanceId = 1;
    store.ownerSet = false;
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
