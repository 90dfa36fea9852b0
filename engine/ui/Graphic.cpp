// Graphic: materials, colours and the rectangle's geometry.
#include "engine/ui/Graphic.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/object/Reflector.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// Supplies what a canvas needs to draw an element: a material, a tint and a mesh. The material is
// the graphic's own or a shared default made on demand, passed through GetModifiedMaterial before
// rendering. BuildMesh clears the mesh and lets OnPopulateMesh fill it, which derived graphics
// override to draw something other than a plain rectangle. Cross-fades write to the canvas
// renderer's colour and leave the graphic's own colour unchanged.
Ref<Material>& DefaultMaterial() {
    static Ref<Material> material;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.ui.defaultmaterial", [] { DefaultMaterial() = nullptr; });
        return true;
    }();
    (void)registered;
    return material;
}

}  // namespace

void Graphic::Reflect(Reflector<Graphic>& v) {
    v.field("color", &Graphic::color_)
        .field("material", &Graphic::material_)
        .field("raycastTarget", &Graphic::raycastTarget_);
}

void Graphic::set_color(const Color& value) {
    color_ = value;
    verticesDirty_ = true;
}

Ref<Material> Graphic::GetDefaultGraphicMaterial() {
    Ref<Material>& material = DefaultMaterial();
    // Made on first use, and made again after the registered reset has set the shared reference to
    // null.
    if (!material) {
        material = NewObject<Material>(Shader::Find(BuiltinShaders::kUiDefault));
        material->set_name("Default UI Material");
    }
    return material;
}

Ref<Material> Graphic::get_defaultMaterial() const {
    return GetDefaultGraphicMaterial();
}

Ref<Material> Graphic::get_material() const {
    return material_ ? material_ : get_defaultMaterial();
}

void Graphic::set_material(Ref<Material> value) {
    material_ = value;
}

Ref<Material> Graphic::get_materialForRendering() {
    // Starts from get_material, so an override of GetModifiedMaterial receives the default when
    // none is set.
    return GetModifiedMaterial(get_material());
}

Ref<Material> Graphic::GetModifiedMaterial(Ref<Material> baseMaterial) {
    return baseMaterial;
}

Ref<Texture> Graphic::get_mainTexture() const {
    return Ref<Texture>();
}

Ref<Canvas> Graphic::get_canvas() const {
    // The walk begins at the graphic's own object, and disabled canvases are passed over in favour
    // of one further up.
    for (const Transform* at = get_transform().Get(); at != nullptr; at = at->get_parent().Get()) {
        for (const Ref<Canvas>& canvas : at->get_gameObject()->GetComponents<Canvas>()) {
            if (canvas->get_enabled()) {
                return canvas;
            }
        }
    }
    return Ref<Canvas>();
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer() const {
    return GetComponent<CanvasRenderer>();
}

Ref<RectTransform> Graphic::get_rectTransform() const {
    return get_transform().As<RectTransform>();
}

void Graphic::SetAllDirty() {
    verticesDirty_ = true;
}

void Graphic::OnEnable() {
    SetAllDirty();
}

void Graphic::CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha) {
    (void)duration;
    (void)ignoreTimeScale;
    const Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer) {
        return;
    }
    Color color = targetColor;
    if (!useAlpha) {
        // With a target alpha of 0.2 and a renderer alpha of 0.7, the result keeps 0.7.
        color.a = renderer->GetColor().a;
    }
    renderer->SetColor(color);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    (void)duration;
    (void)ignoreTimeScale;
    if (const Ref<CanvasRenderer> renderer = get_canvasRenderer()) {
        Color color = renderer->GetColor();
        color.a = alpha;
        renderer->SetColor(color);
    }
}

bool Graphic::Raycast(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    (void)screenPoint;
    (void)eventCamera;
    return true;
}

void Graphic::BuildMesh(VertexHelper& mesh) {
    // Cleared before the check, so a graphic without a RectTransform yields an empty mesh rather
    // than old geometry.
    mesh.Clear();
    if (get_rectTransform()) {
        OnPopulateMesh(mesh);
    }
    verticesDirty_ = false;
}

void Graphic::OnPopulateMesh(VertexHelper& mesh) {
    const Rect r = get_rectTransform()->get_rect();
    // Texture coordinates run from 0 to 1 over the rectangle, so a texture is stretched across all
    // of it.
    mesh.AddRect(r.get_min(), r.get_max(), Vector2::zero, Vector2::one, color_);
}

}  // namespace engine
