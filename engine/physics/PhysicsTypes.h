// The 2D physics module's type registration.
#pragma once

namespace engine {

/// Registers the collider types with the type registry (content names them); calling it again is harmless.
void RegisterPhysicsTypes();

}  // namespace engine
