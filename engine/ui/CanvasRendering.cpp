// Canvas drawing: the traversal of a root's graphics, masks as clip rectangles, overlays and the
// canvases cameras draw among their renderers.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraDrawSource.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderPhase.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace engine {
namespace {

// Turns a canvas subtree into an ordered list of graphics and draws it, either over the back
// buffer or as items among a camera's renderers. CollectElements seeds a recursive walk with the
// state of the groups above the canvas, and the walk records each enabled graphic with its masks,
// alpha and depth. Draw narrows a pixel rectangle by those masks, builds the mesh and submits it
// with the combined tint. DrawOverlays and CollectCameraItems both test get_drawsAsOverlay, with
// opposite outcomes, so a root takes one route or the other.
struct ClipRect {
    int32_t minX = INT32_MIN;
    int32_t minY = INT32_MIN;
    int32_t maxX = INT32_MAX;
    int32_t maxY = INT32_MAX;
    // The max edges are exclusive, so equal edges hold no pixel. The default bounds leave drawing
    // unclipped.
    bool IsEmpty() const noexcept { return minX >= maxX || minY >= maxY; }
};

// The first pixel whose centre is at or right of `edge`, saturated to the int range.
int32_t PixelFrom(float edge) {
    // Pixel i has its centre at i + 0.5, so edge 10.5 gives 10 and 10.6 gives 11. Used for a right
    // edge, the result is the exclusive bound: a mask from 10 to 20 covers pixels 10 to 19.
    const double value = std::ceil(static_cast<double>(edge) - 0.5);
    // Written as a negation so that NaN lands here too; converting NaN or an out-of-range value to
    // an integer is undefined.
    if (!(value > static_cast<double>(INT32_MIN))) {
        return INT32_MIN;
    }
    if (value >= static_cast<double>(INT32_MAX)) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// The pixels of the target whose centres lie in the screen bounding box of `mask`'s rectangle.
ClipRect MaskPixels(const Mask& mask, const Matrix4x4& viewProjection, int32_t width, int32_t height) {
    ClipRect clip;
    const Ref<RectTransform> rect = mask.get_rectTransform();
    // Without a rectangle the clip stays unbounded, so the mask hides nothing.
    if (!rect) {
        return clip;
    }
    float minX = INFINITY;
    float minY = INFINITY;
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    for (const Vector3& corner : rect->GetWorldCorners()) {
        const Vector4 p = Rasterizer::ToClip(viewProjection, corner);
        // Dividing by a w of zero or less gives no usable screen position. One such corner is
        // enough to return an empty clip, and Draw then skips the graphics under this mask.
        if (!(p.w > 0.0f)) {
            return ClipRect{0, 0, 0, 0};
        }
        // Maps -1..1 to 0..width, so the middle of a 1920 pixel target is 960.
        const float x = (p.x / p.w * 0.5f + 0.5f) * static_cast<float>(width);
        const float y = (p.y / p.w * 0.5f + 0.5f) * static_cast<float>(height);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    clip.minX = PixelFrom(minX);
    clip.minY = PixelFrom(minY);
    clip.maxX = PixelFrom(maxX);
    clip.maxY = PixelFrom(maxY);
    return clip;
}

// Alpha and blocks are passed by value, so changes reach only this subtree. The mask stack and the
// depth counter are shared by the whole walk, so each call must leave the stack as it found it.
void Walk(const Transform& at, std::vector<const Mask*>& masks, float alpha, bool blocks,
          std::vector<CanvasElement>& out, int32_t& depth) {
    const GameObject& object = *at.get_gameObject();
    if (!object.get_activeInHierarchy()) {
        return;
    }
    // Groups are applied before the graphics are recorded, so a group also affects graphics on its
    // own object.
    for (const Ref<CanvasGroup>& group : object.GetComponents<CanvasGroup>()) {
        if (group->get_enabled()) {
            alpha *= group->get_alpha();
            blocks = blocks && group->get_blocksRaycasts();
        }
    }
    const Mask* mask = nullptr;
    for (const Ref<Mask>& candidate : object.GetComponents<Mask>()) {
        // Only the first enabled mask on an object takes effect.
        if (candidate->get_enabled()) {
            mask = candidate.Get();
            break;
        }
    }
    for (const Ref<Graphic>& graphic : object.GetComponents<Graphic>()) {
        if (graphic->get_enabled()) {
            CanvasElement element;
            element.graphic = graphic.Get();
            // The list is copied before this object's own mask is pushed, so a mask does not clip
            // the graphic beside it.
            element.masks = masks;
            // A hidden mask graphic is still recorded. Zero alpha makes Draw skip it, while the
            // element keeps its depth and raycast flag.
            element.groupAlpha = mask != nullptr && !mask->get_showMaskGraphic() ? 0.0f : alpha;
            element.blocksRaycasts = blocks;
            element.depth = depth++;
            out.push_back(std::move(element));
        }
    }
    if (mask != nullptr) {
        masks.push_back(mask);
    }
    // Children come after the object's own graphics and number on from them: a parent with one
    // graphic and two single-graphic children gets depths 0, 1 and 2.
    for (int32_t i = 0; i < at.get_childCount(); ++i) {
        Walk(*at.GetChild(i), masks, alpha, blocks, out, depth);
    }
    if (mask != nullptr) {
        masks.pop_back();
    }
}

// Clip space of an overlay: screen pixels from the bottom left, any z.
Matrix4x4 OverlayMatrix(int32_t width, int32_t height) {
    // On a 1920 pixel wide target, x = 480 maps to 480 * 2 / 1920 - 1 = -0.5. Zeroing m22 drops
    // the z of the geometry, and w stays 1, so masks pass the w test in MaskPixels.
    Matrix4x4 m = Matrix4x4::identity;
    m.m00 = 2.0f / static_cast<float>(width);
    m.m03 = -1.0f;
    m.m11 = 2.0f / static_cast<float>(height);
    m.m13 = -1.0f;
    m.m22 = 0.0f;
    return m;
}

bool InMask(int32_t mask, int32_t layer) {
    // Limiting the layer to 0..31 keeps the shift defined, and unsigned arithmetic lets bit 31
    // work like the rest. Mask 8 contains layer 3.
    return (static_cast<uint32_t>(mask) & (1u << (static_cast<uint32_t>(layer) & 31u))) != 0;
}

}  // namespace

std::vector<CanvasElement> Canvas::CollectElements() const {
    std::vector<CanvasElement> elements;
    std::vector<const Mask*> masks;
    const Ref<Transform> own = get_transform();
    float alpha = 1.0f;
    bool blocks = true;
    // Starts at the parent because Walk applies the canvas object's own groups; starting here
    // would multiply their alpha in twice.
    if (const Ref<Transform> parent = own->get_parent()) {
        alpha = CanvasGroup::AlphaOf(*parent->get_gameObject());
        blocks = CanvasGroup::BlocksRaycasts(*parent->get_gameObject());
    }
    int32_t depth = 0;
    Walk(*own, masks, alpha, blocks, elements, depth);
    return elements;
}

void Canvas::Draw(DrawContext& draw) const {
    const int32_t width = draw.get_target().get_width();
    const int32_t height = draw.get_target().get_height();
    VertexHelper mesh;
    for (const CanvasElement& element : CollectElements()) {
        Graphic* graphic = element.graphic;
        const Ref<Graphic> alive(graphic);
        if (!alive || element.groupAlpha <= 0.0f) {
            continue;
        }
        ClipRect clip;
        // Each mask can only narrow the rectangle, so nested masks leave their overlap: columns 0
        // to 100 and 50 to 200 leave 50 to 100.
        for (const Mask* mask : element.masks) {
            const ClipRect own = MaskPixels(*mask, draw.get_viewProjection(), width, height);
            clip.minX = std::max(clip.minX, own.minX);
            clip.minY = std::max(clip.minY, own.minY);
            clip.maxX = std::min(clip.maxX, own.maxX);
            clip.maxY = std::min(clip.maxY, own.maxY);
        }
        if (clip.IsEmpty()) {
            continue;
        }
        graphic->BuildMesh(mesh);
        const Ref<Material> material = graphic->get_materialForRendering();
        if (mesh.get_currentIndexCount() == 0 || !material) {
            continue;
        }
        Color tint = Color::white;
        float alpha = element.groupAlpha;
        if (const Ref<CanvasRenderer> renderer = graphic->get_canvasRenderer()) {
            tint = renderer->GetColor();
            alpha *= renderer->get_alpha();
        }
        // Factors multiply: group alpha 0.5, renderer alpha 0.5 and an opaque tint give 0.25.
        tint.a *= alpha;
        PropertySheet values;
        if (const Ref<Texture> texture = graphic->get_mainTexture()) {
            values.SetTexture(Material::kMainTex, texture);
        }
        MeshData data;
        data.vertices = mesh.get_positions();
        data.uv = mesh.get_uvs();
        data.colors = mesh.get_colors();
        data.triangles = mesh.get_indices();
        data.tint = tint;
        // Set for every drawn element, even an unmasked one, so the previous element's clip does
        // not carry over.
        draw.SetClipRect(clip.minX, clip.minY, clip.maxX, clip.maxY);
        draw.DrawMesh(data, graphic->get_transform()->get_localToWorldMatrix(), *material, nullptr, &values);
    }
    // A camera item draws into a context handed to it, so the clip must not remain for whatever is
    // drawn there next.
    draw.ClearClipRect();
}

void Canvas::DrawOverlays() {
    if (!RenderPhase::get_enabled()) {
        return;
    }
    RenderSurface& target = BackBuffer::GetSurface();
    // An empty target has nothing to draw on, and OverlayMatrix divides by its width and height.
    if (target.get_isEmpty()) {
        return;
    }
    DrawContext draw(target, OverlayMatrix(target.get_width(), target.get_height()), false);
    for (const Ref<Canvas>& canvas : GetRootCanvases()) {
        if (canvas && canvas->get_drawsAsOverlay()) {
            canvas->Draw(draw);
        }
    }
}

void Canvas::CollectCameraItems(const Camera& camera, std::vector<CameraDrawItem>& items) {
    const Matrix4x4 view = camera.get_worldToCameraMatrix();
    for (const Ref<Canvas>& canvas : GetRootCanvases()) {
        const Canvas* c = canvas.Get();
        if (c == nullptr || c->get_drawsAsOverlay() ||
            !InMask(camera.get_cullingMask(), c->get_gameObject()->get_layer())) {
            continue;
        }
        // A camera-mode canvas belongs to its one camera. World canvases skip this test and can be
        // collected by several cameras.
        if (c->renderMode_ == RenderMode::ScreenSpaceCamera && c->worldCamera_.Get() != &camera) {
            continue;
        }
        CameraDrawItem item;
        item.sortingLayer = SortingLayer::NameToIndex(c->sortingLayerName_);
        item.sortingOrder = c->sortingOrder_;
        // View-space z is negated, so a canvas at z = -10 gets depth 10.
        item.depth = -view.MultiplyPoint3x4(c->get_transform()->get_position()).z;
        item.instanceId = c->GetInstanceID();
        // The reference is captured by value and tested again, because the canvas may be gone by
        // the time the item is drawn.
        item.draw = [canvas](DrawContext& draw) {
            if (canvas) {
                canvas->Draw(draw);
            }
        };
        items.push_back(std::move(item));
    }
}

}  // namespace engine
