// The animation module's type registration.
#pragma once

namespace engine {

/// Registers the animator and the animation asset types with the type registry (content names them), and
/// the loaders of clip-library, controller and override files with the asset database; calling it again
/// is harmless.
void RegisterAnimationTypes();

}  // namespace engine
