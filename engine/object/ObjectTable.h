// Owns every engine object: slots with generations, so a handle to a destroyed object never resolves again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/object/ObjectId.h"

namespace engine {

class Object;

/// The process-wide object store. Main-thread only (asserted when resolving handles).
class ObjectTable {
public:
    /// Takes ownership of a new object, gives it an id and the next instance id; returns the id.
    static ObjectId Add(std::unique_ptr<Object> object);
    /// The live object behind `id`, or null when the id is none, dead or stale.
    static Object* Find(ObjectId id) noexcept;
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
};

}  // namespace engine
