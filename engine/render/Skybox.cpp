// The skybox's field.
#include "engine/render/Skybox.h"

#include "engine/object/Reflector.h"
#include "engine/render/Material.h"

namespace engine {

void Skybox::Reflect(Reflector<Skybox>& v) {
    v.field("material", &Skybox::material_);
}

}  // namespace engine
