// Graphic: the base of everything a canvas draws: colour, material, raycast target, geometry.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Camera;
class Canvas;
class Material;
class Texture;

/// Drawn by the nearest enabled canvas above it while enabled on an active object, after its earlier
/// siblings and their subtrees (pre-order). Its vertex colours are multiplied by its canvas renderer's
/// colour and alpha and by the alpha of the canvas groups above it. Main thread only.
class Graphic : public MonoBehaviour {
    ENGINE_TYPE(Graphic, MonoBehaviour, "Engine.Graphic")
    REQUIRE_COMPONENT(RectTransform, CanvasRenderer)

public:
    const Color& get_color() const noexcept { return color_; }
    /// Stored on the graphic; the material is never written.
    virtual void set_color(const Color& value);
    bool get_raycastTarget() const noexcept { return raycastTarget_; }
    void set_raycastTarget(bool value) noexcept { raycastTarget_ = value; }

    /// The material set, or the default one when none is (shared: never write into it).
    Ref<Material> get_material() const;
    void set_material(Ref<Material> value);
    /// What this kind of graphic draws with when no material is set.
    virtual Ref<Material> get_defaultMaterial() const;
    /// The shared default UI material (`UI/Default`).
    static Ref<Material> GetDefaultGraphicMaterial();
    /// `GetModifiedMaterial(material)`: what is drawn with.
    Ref<Material> get_materialForRendering();
    /// A hook for graphics that draw with a variant of their material; the base returns it unchanged.
    virtual Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial);
    /// The texture sampled as `_MainTex` (null: white).
    virtual Ref<Texture> get_mainTexture() const;

    /// The nearest enabled canvas on this object or above it (null when none).
    Ref<Canvas> get_canvas() const;
    Ref<CanvasRenderer> get_canvasRenderer() const;
    Ref<RectTransform> get_rectTransform() const;

    /// Marks the geometry and material for rebuilding (they are rebuilt when next needed).
    virtual void SetAllDirty();
    void SetVerticesDirty() noexcept { verticesDirty_ = true; }
    void SetMaterialDirty() noexcept {}

    /// Sets the canvas renderer's colour at once (`useAlpha` off keeps its alpha); the duration is not
    /// animated.
    void CrossFadeColor(const Color& targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    /// Sets the canvas renderer colour's alpha at once.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    /// Whether a hit at `screenPoint` counts (after the rectangle test); the base says yes.
    virtual bool Raycast(const Vector2& screenPoint, const Ref<Camera>& eventCamera);

    /// The geometry in the rectangle's local space, rebuilt from the current values.
    void BuildMesh(VertexHelper& mesh);

protected:
    Graphic() = default;
    /// Fills `mesh`; the base draws the rectangle in `color`.
    virtual void OnPopulateMesh(VertexHelper& mesh);
    void OnEnable() override;

private:
    static void Reflect(Reflector<Graphic>& v);

    Color color_ = Color::white;
    Ref<Material> material_;
    bool raycastTarget_ = true;
    bool verticesDirty_ = true;
};

}  // namespace engine
