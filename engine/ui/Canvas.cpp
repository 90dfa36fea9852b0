// Canvas: the enabled canvases, root lookup and the roots' layout.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/object/Reflector.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayer.h"
#include "engine/system/Screen.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {
namespace {

// Keeps the list of enabled canvases, finds the roots among them by walking up the parents, and
// fits each root's rectangle to the screen or its camera. OnEnable and OnDisable maintain the
// list; GetRootCanvases filters and sorts it anew on each call, and ForceUpdateCanvases passes the
// result to UpdateLayout. Whether a canvas is a root is computed on demand rather than stored, so
// reparenting or disabling an ancestor needs no bookkeeping here.
std::vector<Ref<Canvas>>& EnabledCanvases() {
    static std::vector<Ref<Canvas>> canvases;
    // The initialiser runs once, on the first call, so the clearing callback is registered a
    // single time however often the list is fetched.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.ui.canvases", [] { EnabledCanvases().clear(); });
        return true;
    }();
    (void)registered;
    return canvases;
}

// Compares exactly, with no tolerance: the smallest difference makes UpdateLayout write the value
// again.
bool Near(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

void Canvas::Reflect(Reflector<Canvas>& v) {
    v.field("renderMode", &Canvas::renderMode_)
        .field("worldCamera", &Canvas::worldCamera_)
        .field("planeDistance", &Canvas::planeDistance_)
        .field("sortingOrder", &Canvas::sortingOrder_)
        .field("sortingLayerName", &Canvas::sortingLayerName_)
        .role(FieldRole::SortingLayer)
        .field("scaleFactor", &Canvas::scaleFactor_);
}

Ref<Camera> Canvas::get_worldCamera() const noexcept {
    return worldCamera_;
}

void Canvas::set_worldCamera(Ref<Camera> value) noexcept {
    worldCamera_ = value;
}

void Canvas::OnEnable() {
    EnabledCanvases().emplace_back(this);
}

void Canvas::OnDisable() {
    std::vector<Ref<Canvas>>& canvases = EnabledCanvases();
    const Ref<Canvas> self(this);
    canvases.erase(std::remove(canvases.begin(), canvases.end(), self), canvases.end());
}

bool Canvas::get_isRootCanvas() const {
    // The walk starts at the parent, so a second canvas on the same object does not affect the
    // answer.
    for (const Transform* at = get_transform()->get_parent().Get(); at != nullptr;
         at = at->get_parent().Get()) {
        for (const Ref<Canvas>& canvas : at->get_gameObject()->GetComponents<Canvas>()) {
            if (canvas->get_enabled()) {
                return false;
            }
        }
    }
    return true;
}

Ref<Canvas> Canvas::get_rootCanvas() const {
    Ref<Canvas> root(const_cast<Canvas*>(this));
    for (const Transform* at = get_transform()->get_parent().Get(); at != nullptr;
         at = at->get_parent().Get()) {
        for (const Ref<Canvas>& canvas : at->get_gameObject()->GetComponents<Canvas>()) {
            if (canvas->get_enabled()) {
                // The outer loop carries on to the top, so the last match wins: with enabled
                // canvases A above B above this one, root becomes B and then A. The break only
                // ends the search on one object.
                root = canvas;
                break;
            }
        }
    }
    return root;
}

Ref<Camera> Canvas::get_eventCamera() const {
    const Ref<Canvas> root = get_rootCanvas();
    // The root's mode decides, so the mode and camera set on a nested canvas have no effect here.
    if (root->renderMode_ == RenderMode::ScreenSpaceOverlay) {
        return Ref<Camera>();
    }
    return root->worldCamera_;
}

bool Canvas::get_drawsAsOverlay() const {
    const Ref<Canvas> root = get_rootCanvas();
    // A camera-mode root without a camera counts as an overlay, which matches UpdateLayout falling
    // back to the screen size for it.
    return root->renderMode_ == RenderMode::ScreenSpaceOverlay ||
           (root->renderMode_ == RenderMode::ScreenSpaceCamera && !root->worldCamera_);
}

std::vector<Ref<Canvas>> Canvas::GetRootCanvases() {
    std::vector<Ref<Canvas>> roots;
    for (const Ref<Canvas>& canvas : EnabledCanvases()) {
        if (canvas && canvas->get_isActiveAndEnabled() && canvas->get_isRootCanvas()) {
            roots.push_back(canvas);
        }
    }
    // Layer outranks sorting order, so layer 0 with order 5 comes before layer 1 with order 0. The
    // instance id settles full ties, which keeps the order independent of when canvases were
    // enabled.
    std::stable_sort(roots.begin(), roots.end(), [](const Ref<Canvas>& a, const Ref<Canvas>& b) {
        const int32_t layerA = SortingLayer::NameToIndex(a->sortingLayerName_);
        const int32_t layerB = SortingLayer::NameToIndex(b->sortingLayerName_);
        if (layerA != layerB) {
            return layerA < layerB;
        }
        if (a->sortingOrder_ != b->sortingOrder_) {
            return a->sortingOrder_ < b->sortingOrder_;
        }
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return roots;
}

void Canvas::ForceUpdateCanvases() {
    // This iterates over a separate vector, so a canvas enabled or disabled during layout does not
    // invalidate the loop.
    for (const Ref<Canvas>& canvas : GetRootCanvases()) {
        if (canvas) {
            canvas->UpdateLayout();
        }
    }
}

void Canvas::UpdateLayout() {
    const Ref<RectTransform> rect = get_rectTransform();
    if (!rect || renderMode_ == RenderMode::WorldSpace) {
        return;
    }
    const Camera* camera = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.Get() : nullptr;
    const float width =
        static_cast<float>(camera != nullptr ? camera->get_pixelWidth() : Screen::get_width());
    const float height =
        static_cast<float>(camera != nullptr ? camera->get_pixelHeight() : Screen::get_height());
    // This must run before the size is derived below. An enabled scaler overwrites the stored
    // factor, and that value stays in place if the scaler is later disabled.
    if (const Ref<CanvasScaler> scaler = GetComponent<CanvasScaler>(); scaler && scaler->get_enabled()) {
        scaleFactor_ = scaler->ScaleFactorFor(width, height);
    }
    // The negated comparison also catches NaN, so the divisions below get a positive, finite
    // factor.
    if (!(scaleFactor_ > 0.0f) || !std::isfinite(scaleFactor_)) {
        scaleFactor_ = 1.0f;
    }
    // The size is in canvas units: 1920 pixels at factor 2 give 960 units, and the scale applied
    // below brings them back to 1920 pixels.
    const Vector2 size(width / scaleFactor_, height / scaleFactor_);
    if (!Near(rect->get_anchorMin(), Vector2::zero)) {
        rect->set_anchorMin(Vector2::zero);
    }
    if (!Near(rect->get_anchorMax(), Vector2::zero)) {
        rect->set_anchorMax(Vector2::zero);
    }
    if (!Near(rect->get_pivot(), Vector2(0.5f, 0.5f))) {
        rect->set_pivot(Vector2(0.5f, 0.5f));
    }
    if (!Near(rect->get_sizeDelta(), size)) {
        rect->set_sizeDelta(size);
    }
    // The centred pivot means the position is the middle of the view: (960, 540) for a 1920 x 1080
    // overlay.
    Vector3 position(width * 0.5f, height * 0.5f, 0.0f);
    Quaternion rotation = Quaternion::identity;
    float unitsPerPixel = 1.0f;
    if (camera != nullptr) {
        const Ref<Transform> eye = camera->get_transform();
        position = eye->get_position() + eye->get_forward() * planeDistance_;
        rotation = eye->get_rotation();
        // Height of the camera's view at the plane distance, in world units. A 60 degree field of
        // view at distance 100 gives 2 * 100 * tan(30), about 115.5; an orthographic size of 5
        // gives 10 at any distance.
        const float viewHeight =
            camera->get_orthographic()
                ? camera->get_orthographicSize() * 2.0f
                : 2.0f * planeDistance_ * Mathf::Tan(camera->get_fieldOfView() * 0.5f * Mathf::Deg2Rad);
        unitsPerPixel = height > 0.0f ? viewHeight / height : 1.0f;
    }
    // One canvas unit covers scaleFactor_ pixels, and each pixel covers unitsPerPixel world units.
    // For an overlay the second term is 1, so world units equal pixels.
    const float scale = unitsPerPixel * scaleFactor_;
    if (!rect->get_localScale().Equals(Vector3(scale, scale, scale))) {
        rect->set_localScale(Vector3(scale, scale, scale));
    }
    if (!rect->get_rotation().Equals(rotation)) {
        rect->set_rotation(rotation);
    }
    if (!rect->get_position().Equals(position)) {
        rect->set_position(position);
    }
}

}  // namespace engine
