// Owns every engine object: slots with generations, so a handle to a destroyed object never resolves again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/Assert.h"
#include "engine/object/ObjectId.h"

namespace engine {

class Object;

/// The process-wide object store. Main-thread only (asserted when resolving handles).
class ObjectTable {
public:
    /// Takes ownership of a new object, gives it an id and the next instance id; returns the id.
    static ObjectId Add(std::unique_ptr<Object> object);
    /// The live object behind `id`, or null when the id is none, dead or stale. Inline: every handle
    /// goes through it.
    static Object* Find(ObjectId id) noexcept {
        ENGINE_ASSERT(OnOwnerThread());
        if (id.index >= slotCount_) {
            return nullptr;
        }
        // Slot 0 never holds an object, so the zero id finds nothing.
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    /// Asks the memory system early for what a lookup and a `Kill` of `id` read (a hint, no effect
    /// otherwise).
    static void PrefetchSlot(ObjectId id) noexcept;
    /// Asks early for the first `bytes` of the block at `address` and its allocator header (a hint).
    static void PrefetchBlock(const void* address, size_t bytes) noexcept {
        const char* at = static_cast<const char*>(address) - 16;
        for (size_t offset = 0; offset < bytes + 16; offset += 64) {
            __builtin_prefetch(at + offset);
        }
    }
    /// Makes `object`'s handles dead at once; its memory stays until `FreeDead` (a caller inside it
    /// survives).
    static void Kill(Object& object) noexcept;
    /// Frees the memory of every object killed since the last call (the frame's end).
    static void FreeDead() noexcept;
    /// Drops every object without callbacks and restarts instance ids (between tests); slots keep their
    /// generations, so handles from before never resolve to new objects.
    static void Reset() noexcept;
    /// Objects alive now.
    static size_t get_liveCount() noexcept;
    /// Objects killed but not yet freed.
    static size_t get_deadCount() noexcept;
    /// How many times `Reset` ran: caches that hold objects start over when it changes.
    static uint64_t get_resetCount() noexcept;

private:
    /// What a lookup reads; the store owns the objects.
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

    /// True on the thread that owns the objects (the first to use the table after a reset).
    static bool OnOwnerThread() noexcept { return threadEpoch_ == ownerEpoch_ || ClaimOwner(); }
    static bool ClaimOwner() noexcept;
    /// Points the lookup at the store's slots after they moved.
    static void PublishSlots(Slot* slots, size_t count) noexcept {
        slots_ = slots;
        slotCount_ = count;
    }

    static inline Slot* slots_ = nullptr;
    static inline size_t slotCount_ = 0;
    // The owner thread holds the current epoch; a reset starts a new one, which the next user claims.
    static inline uint64_t ownerEpoch_ = 1;
    static inline bool ownerClaimed_ = false;
    static inline thread_local uint64_t threadEpoch_ = 0;

    friend struct ObjectStore;
};

}  // namespace engine
