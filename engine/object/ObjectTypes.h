// The registration function of the object module's own types.
#pragma once

namespace engine {

/// Registers Object, GameObject, Component, Transform, Behaviour and MonoBehaviour with the type
/// registry; calling it again is harmless.
void RegisterObjectTypes();

}  // namespace engine
