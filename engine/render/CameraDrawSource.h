// CameraDrawSource: things a camera draws among its renderers without their being renderers (the UI's
// camera-space canvases).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Camera;
class DrawContext;

/// One thing to draw, sorted with the renderers by the same keys (see `Camera`).
struct CameraDrawItem {
    int32_t queue = 3000;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    /// Distance along the camera's forward axis (far ones first among transparent queues).
    float depth = 0.0f;
    int32_t instanceId = 0;
    std::function<void(DrawContext& draw)> draw;
};

/// Named sources asked for their items by every camera render. Registrations last for the process (a
/// module registers with its types; the same name replaces). Main thread only.
class CameraDrawSources {
public:
    using Source = std::function<void(const Camera& camera, std::vector<CameraDrawItem>& items)>;

    static void Register(std::string name, Source source);
    /// Every source's items for `camera`, in registration order.
    static void Collect(const Camera& camera, std::vector<CameraDrawItem>& items);
};

}  // namespace engine
