// Hit tests of canvases' graphics, and their order across canvases.
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
#include <tuple>

#include "engine/render/Camera.h"
#include "engine/render/SortingLayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

// Collects the graphics under a screen point and orders them topmost first. `Raycast` filters the
// elements of one canvas and sorts what is left by depth. `RaycastAll` runs it for each root
// canvas, ranks the canvases that had hits by a key, and joins their lists in that order, so depth
// is only compared within one canvas. Nothing is kept between calls.
std::vector<RaycastResult> GraphicRaycaster::Raycast(const Canvas& canvas, const Vector2& screenPoint) {
    std::vector<RaycastResult> hits;
    const Ref<Camera> camera = canvas.get_eventCamera();
    // The upper bounds are exclusive: on a camera 1920 pixels wide, x = 1919.5 goes on and x =
    // 1920 returns no hits. A canvas without an event camera skips this test.
    if (const Camera* eye = camera.Get()) {
        if (screenPoint.x < 0.0f || screenPoint.y < 0.0f ||
            screenPoint.x >= static_cast<float>(eye->get_pixelWidth()) ||
            screenPoint.y >= static_cast<float>(eye->get_pixelHeight())) {
            return hits;
        }
    }
    for (const CanvasElement& element : canvas.CollectElements()) {
        Graphic* graphic = element.graphic;
        if (!element.blocksRaycasts || !graphic->get_raycastTarget()) {
            continue;
        }
        const Ref<RectTransform> rect = graphic->get_rectTransform();
        if (!RectTransformUtility::RectangleContainsScreenPoint(rect, screenPoint, camera)) {
            continue;
        }
        // Missing a single mask is enough to drop the graphic, and the remaining masks are then
        // not tested. An element with no masks is never clipped.
        bool clipped = false;
        for (const Mask* mask : element.masks) {
            clipped = clipped || !RectTransformUtility::RectangleContainsScreenPoint(
                                     mask->get_rectTransform(), screenPoint, camera);
        }
        if (clipped || !graphic->Raycast(screenPoint, camera)) {
            continue;
        }
        RaycastResult hit;
        hit.gameObject = graphic->get_gameObject();
        hit.eventCamera = camera;
        hit.sortingLayer = SortingLayer::NameToIndex(canvas.get_sortingLayerName());
        hit.sortingOrder = canvas.get_sortingOrder();
        hit.depth = element.depth;
        hit.screenPosition = screenPoint;
        RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screenPoint, camera,
                                                                 hit.worldPosition);
        hits.push_back(hit);
    }
    // Larger depth comes first; equal depths keep the order in which `CollectElements` gave them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
    return hits;
}

std::vector<RaycastResult> GraphicRaycaster::RaycastAll(const Vector2& screenPoint) {
    struct Ranked {
        // Compared from left to right, larger first: overlay flag, camera depth, sorting layer,
        // sorting order, camera-space z, index among the roots. The index makes each key distinct,
        // so on a full tie the later root canvas ranks higher.
        std::tuple<int32_t, float, int32_t, int32_t, float, size_t> key;
        std::vector<RaycastResult> hits;
    };
    std::vector<Ranked> ranked;
    const std::vector<Ref<Canvas>> roots = Canvas::GetRootCanvases();
    for (size_t i = 0; i < roots.size(); ++i) {
        const Canvas& canvas = *roots[i];
        Ranked entry;
        const Ref<Camera> camera = canvas.get_eventCamera();
        float distance = 0.0f;
        if (camera) {
            distance =
                camera->get_worldToCameraMatrix().MultiplyPoint3x4(canvas.get_transform()->get_position()).z;
        }
        entry.key = std::make_tuple(canvas.get_drawsAsOverlay() ? 1 : 0, camera ? camera->get_depth() : 0.0f,
                                    SortingLayer::NameToIndex(canvas.get_sortingLayerName()),
                                    canvas.get_sortingOrder(), distance, i);
        entry.hits = Raycast(canvas, screenPoint);
        if (!entry.hits.empty()) {
            ranked.push_back(std::move(entry));
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.key > b.key; });
    std::vector<RaycastResult> all;
    for (Ranked& entry : ranked) {
        all.insert(all.end(), entry.hits.begin(), entry.hits.end());
    }
    return all;
}

}  // namespace engine
