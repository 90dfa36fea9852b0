// Skybox: the material a camera that clears to its skybox draws behind everything.
#pragma once

#include "engine/object/Behaviour.h"

namespace engine {

class Material;

/// Used by the camera on the same object while enabled; without it (or a material) the camera clears to
/// the default sky colour.
class Skybox final : public Behaviour {
    ENGINE_TYPE(Skybox, Behaviour, "Engine.Skybox")

public:
    Skybox() = default;

    Ref<Material> get_material() const noexcept { return material_; }
    void set_material(Ref<Material> value) noexcept { material_ = value; }

private:
    static void Reflect(Reflector<Skybox>& v);

    Ref<Material> material_;
};

}  // namespace engine
