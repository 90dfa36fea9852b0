// Registers the collider types.
#include "engine/physics/PhysicsTypes.h"

#include "engine/object/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"

namespace engine {

// Enters the box, circle and edge colliders in the type registry, one call each; a further
// collider type needs its own call here.
void RegisterPhysicsTypes() {
    TypeRegistry::Register<BoxCollider2D>();
    TypeRegistry::Register<CircleCollider2D>();
    TypeRegistry::Register<EdgeCollider2D>();
}

}  // namespace engine
