// The client's lock and its holder: every lock of the client is an error-checking mutex released once.
#pragma once

#include "engine/base/ErrorCheckMutex.h"
#include "engine/base/ScopedLock.h"

namespace game {

/// Relocking from the owning thread fails instead of blocking; so does a foreign unlock.
using Mutex = engine::ErrorCheckMutex;
/// Locks at construction and unlocks once, only when it took the lock (on `Unlock` or at scope end).
using ScopedLock = engine::ScopedLock<engine::ErrorCheckMutex>;

}  // namespace game
