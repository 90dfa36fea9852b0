// Renderer state shared by every drawing component.
#include "engine/render/Renderer.h"

#include "engine/math/Mathf.h"
#include "engine/object/Reflector.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayer.h"

namespace engine {

// Keeps what drawing components have in common: the material, the sorting keys and the number of
// the last pass that drew them. Beside the shared material, the renderer remembers the private
// copy made by get_material, so that it can destroy that copy when another material is set or when
// the renderer itself goes away. Visibility is worked out from the camera's pass counter.
void Renderer::Reflect(Reflector<Renderer>& v) {
    v.field("material", &Renderer::sharedMaterial_)
        .field("sortingLayerName", &Renderer::sortingLayerName_)
        .role(FieldRole::SortingLayer)
        .field("sortingOrder", &Renderer::sortingOrder_);
}

Renderer::~Renderer() = default;

Bounds Renderer::get_bounds() const {
    return Bounds(get_transform()->get_position(), Vector3::zero);
}

Bounds Renderer::WorldBoundsOf(std::span<const Vector3> localPoints) const {
    const Matrix4x4 toWorld = get_transform()->get_localToWorldMatrix();
    if (localPoints.empty()) {
        // The qualified name bypasses virtual dispatch; an override that calls WorldBoundsOf
        // without points would otherwise call itself again.
        return Renderer::get_bounds();
    }
    // The first point seeds both corners, as starting from zero would pull the world origin into
    // the box.
    Vector3 min = toWorld.MultiplyPoint3x4(localPoints.front());
    Vector3 max = min;
    for (const Vector3& local : localPoints) {
        const Vector3 p = toWorld.MultiplyPoint3x4(local);
        min = Vector3(Mathf::Min(min.x, p.x), Mathf::Min(min.y, p.y), Mathf::Min(min.z, p.z));
        max = Vector3(Mathf::Max(max.x, p.x), Mathf::Max(max.y, p.y), Mathf::Max(max.z, p.z));
    }
    Bounds bounds;
    bounds.SetMinMax(min, max);
    return bounds;
}

void Renderer::set_sharedMaterial(Ref<Material> value) {
    // Assigning the renderer's own copy back to it must not destroy that copy.
    if (value != ownedMaterial_) {
        DropOwnedMaterial();
    }
    sharedMaterial_ = value;
}

Ref<Material> Renderer::get_material() {
    if (ownedMaterial_ && sharedMaterial_ == ownedMaterial_) {
        return ownedMaterial_;
    }
    // The virtual getter lets a derived class supply its default material, which is then the one
    // copied.
    const Ref<Material> shared = get_sharedMaterial();
    if (!shared) {
        return nullptr;
    }
    // Reflect exposes sharedMaterial_ directly, so it can change without the setter; a copy left
    // from before is released here.
    DropOwnedMaterial();
    Ref<Material> copy = NewObject<Material>(shared);
    copy->set_name(shared->get_name() + " (Instance)");
    ownedMaterial_ = copy;
    sharedMaterial_ = copy;
    return copy;
}

int32_t Renderer::get_sortingLayerID() const {
    return SortingLayer::NameToIndex(sortingLayerName_);
}

void Renderer::set_sortingLayerID(int32_t value) {
    std::string name = SortingLayer::IndexToName(value);
    sortingLayerName_ = name.empty() ? SortingLayer::kDefaultName : std::move(name);
}

bool Renderer::get_isVisible() const {
    // A renderer marked at pass count 7 is visible until the count becomes 8; the first test keeps
    // the initial -1 from counting.
    return lastDrawnPass_ >= 0 && lastDrawnPass_ == Camera::get_renderPassCount();
}

void Renderer::MarkDrawn() {
    lastDrawnPass_ = Camera::get_renderPassCount();
}

void Renderer::OnDestroy() {
    DropOwnedMaterial();
}

void Renderer::DropOwnedMaterial() {
    if (ownedMaterial_) {
        Object::DestroyImmediate(ownedMaterial_);
    }
    ownedMaterial_ = nullptr;
}

}  // namespace engine
