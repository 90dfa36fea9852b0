// Graphics: blits between textures and meshes queued for this frame's cameras.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/object/Ref.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Texture;

/// Main thread only.
class Graphics {
public:
    /// A mesh queued by `DrawMesh`.
    struct QueuedMesh {
        Ref<Mesh> mesh;
        Matrix4x4 matrix;
        Ref<Material> material;
        int32_t layer = 0;
        /// Null: every camera.
        Ref<Camera> camera;
    };

    /// Copies `source` into `destination` (null: the back buffer), resampled by the source's filter mode
    /// at each destination pixel's centre. A null source reads white. `RenderTexture.active` is
    /// `destination` afterwards.
    static void Blit(Ref<Texture> source, Ref<RenderTexture> destination);
    /// The same through `material` with `_MainTex` = `source`: every pass in order (`pass` < 0) or pass
    /// `pass` alone (an index the shader lacks draws nothing). A null material raises `ArgumentNullError`.
    static void Blit(Ref<Texture> source, Ref<RenderTexture> destination, Ref<Material> material,
                     int32_t pass = -1);
    /// Queues `mesh` at `matrix` with `material` on `layer` for `camera` (null: every camera whose culling
    /// mask holds the layer), drawn by the cameras that render in this frame's render phase. Null meshes
    /// or materials are ignored.
    static void DrawMesh(Ref<Mesh> mesh, const Matrix4x4& matrix, Ref<Material> material, int32_t layer,
                         Ref<Camera> camera = nullptr);

    /// This frame's queue (cameras read it).
    static const std::vector<QueuedMesh>& GetQueuedMeshes();
    /// Empties the queue (the end of the render phase).
    static void ClearQueuedMeshes();
};

}  // namespace engine
