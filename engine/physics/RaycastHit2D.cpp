// RaycastHit2D: a hit records its collider's transform.
#include "engine/physics/RaycastHit2D.h"

#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"

namespace engine {

// Builds a hit from its collider alone, testing the reference before asking it for the transform,
// so a null or dead collider gives a null transform.
RaycastHit2D::RaycastHit2D(const Vector2& point, const Vector2& normal, float distance, float fraction,
                           Ref<Collider2D> collider)
    : point_(point),
      normal_(normal),
      distance_(distance),
      fraction_(fraction),
      collider_(collider),
      transform_(collider ? collider->get_transform() : Ref<Transform>()) {}

}  // namespace engine
