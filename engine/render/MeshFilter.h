// MeshFilter: holds the mesh its object's MeshRenderer draws.
#pragma once

#include "engine/object/Component.h"

namespace engine {

// Stores one mesh reference as a component, for the renderer on the same object to look up when it
// draws or measures.
class Mesh;

class MeshFilter final : public Component {
    ENGINE_TYPE(MeshFilter, Component, "Engine.MeshFilter")

public:
    MeshFilter() = default;

    Ref<Mesh> get_mesh() const noexcept { return mesh_; }
    void set_mesh(Ref<Mesh> value) noexcept { mesh_ = value; }
    // Both pairs of accessors use the same field, so no per-object copy is made.
    Ref<Mesh> get_sharedMesh() const noexcept { return mesh_; }
    void set_sharedMesh(Ref<Mesh> value) noexcept { mesh_ = value; }

private:
    static void Reflect(Reflector<MeshFilter>& v);

    Ref<Mesh> mesh_;
};

}  // namespace engine
