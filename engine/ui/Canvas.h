// Canvas: the root a UI subtree is laid out and drawn from: over the screen, in front of a camera or in
// the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/math/Matrix4x4.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;
class DrawContext;
struct CameraDrawItem;
class Graphic;
class Mask;

/// Where a canvas is drawn.
ENUM_TABLE(RenderMode, (ScreenSpaceOverlay, 0), (ScreenSpaceCamera, 1), (WorldSpace, 2))

/// One graphic of a canvas as its traversal finds it.
struct CanvasElement {
    Graphic* graphic = nullptr;
    /// The masks above it, outermost first.
    std::vector<const Mask*> masks;
    /// The product of the canvas groups' alphas above it.
    float groupAlpha = 1.0f;
    /// False below a canvas group that lets hits through.
    bool blocksRaycasts = true;
    /// Its place in the drawing order (later is on top).
    int32_t depth = 0;
};

/// A root canvas (one without an enabled canvas above it) lays out its own rectangle: an overlay covers
/// the screen (world units are screen pixels, scaled by `scaleFactor`), a camera-mode canvas with a
/// camera stands `planeDistance` in front of it covering its view; a world canvas keeps its own layout.
/// Overlay canvases (and camera-mode ones without a camera) are drawn after every camera, by sorting
/// layer, `sortingOrder`, then creation; camera-mode and world canvases are drawn among the renderers
/// of their camera (world ones: of every camera whose culling mask holds their layer) as transparent
/// geometry. Inside a canvas graphics draw in pre-order (later siblings on top). Canvases below a root
/// draw as part of it. Main thread only.
class Canvas final : public Behaviour {
    ENGINE_TYPE(Canvas, Behaviour, "Engine.Canvas")
    REQUIRE_COMPONENT(RectTransform)

public:
    Canvas() = default;

    RenderMode get_renderMode() const noexcept { return renderMode_; }
    void set_renderMode(RenderMode value) noexcept { renderMode_ = value; }
    Ref<Camera> get_worldCamera() const noexcept;
    void set_worldCamera(Ref<Camera> value) noexcept;
    float get_planeDistance() const noexcept { return planeDistance_; }
    void set_planeDistance(float value) noexcept { planeDistance_ = value; }
    int32_t get_sortingOrder() const noexcept { return sortingOrder_; }
    void set_sortingOrder(int32_t value) noexcept { sortingOrder_ = value; }
    const std::string& get_sortingLayerName() const noexcept { return sortingLayerName_; }
    void set_sortingLayerName(std::string value) { sortingLayerName_ = std::move(value); }
    /// Canvas units to screen pixels; a canvas scaler on the object sets it at each layout.
    float get_scaleFactor() const noexcept { return scaleFactor_; }
    void set_scaleFactor(float value) noexcept { scaleFactor_ = value; }

    /// No enabled canvas above it.
    bool get_isRootCanvas() const;
    /// The topmost enabled canvas of this one's chain (itself for a root).
    Ref<Canvas> get_rootCanvas() const;
    /// The camera pointer events on the root see it through: null for overlays and camera-mode roots
    /// without a camera.
    Ref<Camera> get_eventCamera() const;
    /// Drawn after the cameras, over the back buffer.
    bool get_drawsAsOverlay() const;
    Ref<RectTransform> get_rectTransform() const { return get_transform().As<RectTransform>(); }

    /// Lays out every root canvas now (the UI phase and the render phase do so too).
    static void ForceUpdateCanvases();
    /// The enabled root canvases on active objects in drawing order.
    static std::vector<Ref<Canvas>> GetRootCanvases();

    /// The graphics this root draws, in drawing order.
    std::vector<CanvasElement> CollectElements() const;
    /// Draws this root's graphics into `draw` (geometry placed by world matrices).
    void Draw(DrawContext& draw) const;
    /// Draws the overlay roots into the back buffer (when the render phase draws).
    static void DrawOverlays();
    /// The camera-mode roots of `camera` and the world roots on its culling mask's layers, as items it
    /// sorts among its renderers.
    static void CollectCameraItems(const Camera& camera, std::vector<CameraDrawItem>& items);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static void Reflect(Reflector<Canvas>& v);
    /// Sets the root's rectangle from the screen or the camera.
    void UpdateLayout();

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    int32_t sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
    float scaleFactor_ = 1.0f;
};

}  // namespace engine
