// Small builders for collider tests: objects placed in the world with one collider each.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/RaycastHit2D.h"

namespace testkit {

/// A new root object named `name` at world (x, y, z) on `layer`.
inline engine::Ref<engine::GameObject> PlacedObject(const std::string& name, engine::Vector3 position,
                                                    int32_t layer = 0) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
    object->get_transform()->set_position(position);
    object->set_layer(layer);
    return object;
}

/// A box of `size` centred on (x, y) at depth z.
inline engine::Ref<engine::BoxCollider2D> PlacedBox(const std::string& name, engine::Vector3 center,
                                                    engine::Vector2 size, int32_t layer = 0) {
    auto box = PlacedObject(name, center, layer)->AddComponent<engine::BoxCollider2D>();
    box->set_size(size);
    return box;
}

/// A circle of `radius` around (x, y) at depth z.
inline engine::Ref<engine::CircleCollider2D> PlacedCircle(const std::string& name, engine::Vector3 center,
                                                          float radius, int32_t layer = 0) {
    auto circle = PlacedObject(name, center, layer)->AddComponent<engine::CircleCollider2D>();
    circle->set_radius(radius);
    return circle;
}

/// An edge through `points` (local to the object at `position`).
inline engine::Ref<engine::EdgeCollider2D> PlacedEdge(const std::string& name, engine::Vector3 position,
                                                      std::vector<engine::Vector2> points,
                                                      int32_t layer = 0) {
    auto edge = PlacedObject(name, position, layer)->AddComponent<engine::EdgeCollider2D>();
    edge->set_points(std::move(points));
    return edge;
}

/// The hit collider's object name, or "none".
inline std::string HitName(const engine::RaycastHit2D& hit) {
    return hit ? hit.get_collider()->get_name() : "none";
}

}  // namespace testkit
