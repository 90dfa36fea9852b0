// Camera: a view of the scenes drawn into a render texture or the back buffer, with its matrices and
// point conversions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/object/Behaviour.h"
#include "engine/object/LayerMask.h"

namespace engine {

class RenderSurface;
class RenderTexture;
class Shader;

/// What a camera clears before drawing.
enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

/// World space is left-handed (x right, y up, z away from a default camera); camera space looks down -z;
/// clip z runs -1..1. The maths use the engine's float steps and trigonometry, so the same pose gives the
/// same numbers on every build (view bounds feed the simulation).
///
/// A render: clear by `clearFlags`; `OnPreRender` on the camera object's behaviours; every enabled
/// renderer of an active object in the loaded scenes whose layer is in `cullingMask`, plus this frame's
/// `Graphics.DrawMesh` calls for this camera or all, sorted by render queue, then (queues from 2500) by
/// sorting layer, sorting order, depth far to near and instance id, (lower queues) depth near to far and
/// instance id; `OnWillRenderObject` once per drawn renderer's behaviours; when behaviours of the camera's
/// object take `OnRenderImage`, the view goes through them in component order; then `OnPostRender`.
class Camera final : public Behaviour {
    ENGINE_TYPE(Camera, Behaviour, "Engine.Camera")

public:
    Camera();
    ~Camera() override;

    /// The first enabled camera on an active object tagged "MainCamera" (lowest depth, then creation),
    /// or null; cached until a camera, a tag or an activity changes.
    static Ref<Camera> get_main();
    /// Enabled cameras on active objects, by depth, then creation.
    static std::vector<Ref<Camera>> get_allCameras();
    static int32_t get_allCamerasCount() { return static_cast<int32_t>(get_allCameras().size()); }

    /// Vertical field of view in degrees (perspective).
    float get_fieldOfView() const noexcept { return fieldOfView_; }
    void set_fieldOfView(float value) noexcept { fieldOfView_ = value; }
    bool get_orthographic() const noexcept { return orthographic_; }
    void set_orthographic(bool value) noexcept { orthographic_ = value; }
    /// Half the view's height in world units (orthographic).
    float get_orthographicSize() const noexcept { return orthographicSize_; }
    void set_orthographicSize(float value) noexcept { orthographicSize_ = value; }
    /// Width over height: the target's unless set (`ResetAspect` goes back to the target's).
    float get_aspect() const;
    void set_aspect(float value) noexcept;
    void ResetAspect() noexcept { customAspect_ = false; }
    float get_nearClipPlane() const noexcept { return nearClipPlane_; }
    void set_nearClipPlane(float value) noexcept { nearClipPlane_ = value; }
    float get_farClipPlane() const noexcept { return farClipPlane_; }
    void set_farClipPlane(float value) noexcept { farClipPlane_ = value; }
    /// Rendering order: lower first.
    float get_depth() const noexcept { return depth_; }
    void set_depth(float value) noexcept;
    int32_t get_cullingMask() const noexcept { return cullingMask_.value; }
    void set_cullingMask(int32_t value) noexcept { cullingMask_.value = value; }
    CameraClearFlags get_clearFlags() const noexcept { return clearFlags_; }
    void set_clearFlags(CameraClearFlags value) noexcept { clearFlags_ = value; }
    const Color& get_backgroundColor() const noexcept { return backgroundColor_; }
    void set_backgroundColor(const Color& value) noexcept { backgroundColor_ = value; }
    /// Null: the back buffer.
    Ref<RenderTexture> get_targetTexture() const noexcept;
    void set_targetTexture(Ref<RenderTexture> value) noexcept;
    /// The target's size in pixels (the screen's without a target texture).
    int32_t get_pixelWidth() const;
    int32_t get_pixelHeight() const;

    /// World to camera space: the inverse of the pose (position and rotation), z negated; unless set.
    Matrix4x4 get_worldToCameraMatrix() const;
    void set_worldToCameraMatrix(const Matrix4x4& value) noexcept;
    void ResetWorldToCameraMatrix() noexcept { customWorldToCamera_ = false; }
    /// Camera to clip space from the projection settings; unless set.
    Matrix4x4 get_projectionMatrix() const;
    void set_projectionMatrix(const Matrix4x4& value) noexcept;
    void ResetProjectionMatrix() noexcept { customProjection_ = false; }
    /// The projection with its near plane replaced by `clipPlane` (camera space: normal and offset), so
    /// what lies behind the plane is clipped.
    Matrix4x4 CalculateObliqueMatrix(const Vector4& clipPlane) const;

    /// Screen pixels (from the bottom left) and z = depth along the camera's forward axis, to world.
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    /// World to screen pixels; z = depth along the forward axis.
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    /// Viewport (0..1 from the bottom left) and depth, to world.
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;

    /// Renders now, enabled or not (how hidden cameras render on request).
    void Render();
    /// Copies the settings, the pose and the layer of `other`; null raises `ArgumentNullError`.
    void CopyFrom(const Ref<Camera>& other);
    /// Draws everything with `shader`; with a `tag`, only objects whose shader has that tag with the value
    /// `shader` has, others not at all.
    void SetReplacementShader(Ref<Shader> shader, std::string tag);
    void ResetReplacementShader();

    /// Renders every enabled camera on an active object, by depth then creation (the render phase).
    static void RenderAll();
    /// Counts render phases; renderers drawn in the latest one are visible.
    static int64_t get_renderPassCount() noexcept;
    static void BeginRenderPass() noexcept;

    /// Forgets every cache (between tests).
    static void ResetStatics();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static void Reflect(Reflector<Camera>& v);
    Vector3 UnprojectNdc(float nx, float ny, float depth) const;
    void RenderInto(RenderSurface& target);
    void DrawScene(RenderSurface& target);

    float fieldOfView_ = 60.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float aspect_ = 1.0f;
    bool customAspect_ = false;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
    float depth_ = 0.0f;
    LayerMask cullingMask_{-1};
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    Ref<RenderTexture> targetTexture_;
    Matrix4x4 worldToCamera_;
    bool customWorldToCamera_ = false;
    Matrix4x4 projection_;
    bool customProjection_ = false;
    Ref<Shader> replacementShader_;
    std::string replacementTag_;
    bool rendering_ = false;
};

}  // namespace engine
