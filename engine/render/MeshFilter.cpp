// The mesh filter's field.
#include "engine/render/MeshFilter.h"

#include "engine/object/Reflector.h"
#include "engine/render/Mesh.h"

namespace engine {

void MeshFilter::Reflect(Reflector<MeshFilter>& v) {
    v.field("mesh", &MeshFilter::mesh_);
}

}  // namespace engine
