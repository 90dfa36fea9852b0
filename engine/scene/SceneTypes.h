// The scene module's registration function.
#pragma once

namespace engine {

/// Registers the prefab loader with the asset database; calling it again is harmless.
void RegisterSceneTypes();

}  // namespace engine
