// The animation module's type registration.
#pragma once

namespace engine {

/// Registers the animator and the animation asset types with the type registry (content names them);
/// calling it again is harmless.
void RegisterAnimationTypes();

}  // namespace engine
