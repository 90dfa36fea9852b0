// Cameras: settings, the main-camera cache, matrices and point conversions.
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Reflector.h"
#include "engine/object/Transform.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/system/Screen.h"

namespace engine {
namespace {

// Keeps a process-wide camera list in instance-id order and derives from it the live cameras, the
// main camera and the rendering order. Changes that can alter the choice of main camera raise a
// version counter, which the main-camera lookup compares, together with the tag change count, with
// the values stored at its last search. Matrices are computed on request from the settings and the
// transform unless a custom one is set, and the point conversions run through those matrices, so
// they follow custom ones too.
struct CameraStatics {
    std::vector<Ref<Camera>> cameras;  // creation order
    uint64_t version = 1;
    // Starts below `version`, so the first get_main has to search.
    uint64_t cachedVersion = 0;
    uint64_t cachedTagChanges = 0;
    Ref<Camera> cachedMain;
    // Tells a search that found no camera, whose null may be reused, from a found camera whose
    // reference has since become null.
    bool cachedHadCamera = false;
    int64_t renderPasses = 0;
};

CameraStatics& Statics() {
    static CameraStatics statics;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.cameras", [] { Camera::ResetStatics(); });
        return true;
    }();
    (void)registered;
    return statics;
}

void Touch() {
    ++Statics().version;
}

// With these three entries zero, clip w is the same for every point, as in an orthographic
// projection; a perspective one takes w from the depth.
bool IsAffine(const Matrix4x4& m) {
    return m.m30 == 0.0f && m.m31 == 0.0f && m.m32 == 0.0f;
}

}  // namespace

void Camera::Reflect(Reflector<Camera>& v) {
    v.field("fieldOfView", &Camera::fieldOfView_)
        .field("orthographic", &Camera::orthographic_)
        .field("orthographicSize", &Camera::orthographicSize_)
        .field("nearClipPlane", &Camera::nearClipPlane_)
        .field("farClipPlane", &Camera::farClipPlane_)
        .field("depth", &Camera::depth_)
        .field("cullingMask", &Camera::cullingMask_)
        .field("clearFlags", &Camera::clearFlags_)
        .field("backgroundColor", &Camera::backgroundColor_)
        .field("targetTexture", &Camera::targetTexture_);
}

Camera::Camera() = default;

Camera::~Camera() = default;

void Camera::OnEnable() {
    CameraStatics& statics = Statics();
    // Dead references must go first, because the search below calls GetInstanceID on the entries
    // it visits.
    std::erase_if(statics.cameras, [](const Ref<Camera>& camera) { return !camera; });
    if (std::find(statics.cameras.begin(), statics.cameras.end(), Ref<Camera>(this)) ==
        statics.cameras.end()) {
        // Creation order is instance-id order.
        const auto at =
            std::upper_bound(statics.cameras.begin(), statics.cameras.end(), GetInstanceID(),
                             [](int32_t id, const Ref<Camera>& c) { return id < c->GetInstanceID(); });
        // With ids 3 and 8 listed, enabling camera 5 stops the search at 8 and gives 3, 5, 8,
        // however late it was enabled. A camera enabled again is already listed and is not added
        // twice.
        statics.cameras.insert(at, Ref<Camera>(this));
    }
    Touch();
}

// The camera stays in the list, where get_allCameras skips it while it is inactive; only the
// cached main camera has to be looked up again.
void Camera::OnDisable() {
    Touch();
}

void Camera::OnDestroy() {
    Touch();
}

Ref<Camera> Camera::get_main() {
    CameraStatics& statics = Statics();
    // The cached answer holds while neither counter has moved and the camera found is still alive.
    // A cached null counts as an answer only if the last search found nothing.
    if (statics.cachedVersion == statics.version &&
        statics.cachedTagChanges == GameObject::get_tagChangeCount() &&
        (statics.cachedMain || !statics.cachedHadCamera)) {
        return statics.cachedMain;
    }
    Ref<Camera> best;
    // The list comes sorted by depth, then instance id, so the first tagged camera is the one
    // wanted.
    for (const Ref<Camera>& camera : get_allCameras()) {
        if (camera->get_gameObject()->get_tag() == ProjectSettings::kMainCameraTag) {
            best = camera;
            break;
        }
    }
    statics.cachedMain = best;
    statics.cachedHadCamera = static_cast<bool>(best);
    statics.cachedVersion = statics.version;
    statics.cachedTagChanges = GameObject::get_tagChangeCount();
    return best;
}

std::vector<Ref<Camera>> Camera::get_allCameras() {
    std::vector<Ref<Camera>> live;
    for (const Ref<Camera>& camera : Statics().cameras) {
        Camera* c = camera.Get();
        if (c != nullptr && c->get_isActiveAndEnabled()) {
            live.push_back(camera);
        }
    }
    // The sort must be stable to keep id order among equal depths: ids 3, 5, 8 with depths 1, 0, 0
    // come out as 5, 8, 3.
    std::stable_sort(live.begin(), live.end(),
                     [](const Ref<Camera>& a, const Ref<Camera>& b) { return a->depth_ < b->depth_; });
    return live;
}

float Camera::get_aspect() const {
    if (customAspect_) {
        return aspect_;
    }
    return static_cast<float>(get_pixelWidth()) / static_cast<float>(get_pixelHeight());
}

void Camera::set_aspect(float value) noexcept {
    aspect_ = value;
    customAspect_ = true;
}

void Camera::set_depth(float value) noexcept {
    depth_ = value;
    // Depth decides which of several tagged cameras is main, so the cached choice is no longer
    // valid.
    Touch();
}

Ref<RenderTexture> Camera::get_targetTexture() const noexcept {
    return targetTexture_;
}

void Camera::set_targetTexture(Ref<RenderTexture> value) noexcept {
    targetTexture_ = value;
}

int32_t Camera::get_pixelWidth() const {
    const RenderTexture* target = targetTexture_.Get();
    return target != nullptr ? target->get_width() : Screen::get_width();
}

int32_t Camera::get_pixelHeight() const {
    const RenderTexture* target = targetTexture_.Get();
    return target != nullptr ? target->get_height() : Screen::get_height();
}

Matrix4x4 Camera::get_worldToCameraMatrix() const {
    if (customWorldToCamera_) {
        return worldToCamera_;
    }
    const Ref<Transform> transform = get_transform();
    // Built with unit scale, so the object's scale does not affect the view, and the transpose of
    // this pure rotation is its inverse.
    const Matrix4x4 rotation = Matrix4x4::TRS(Vector3::zero, transform->get_rotation(), Vector3::one);
    Matrix4x4 view = rotation.get_transpose();
    const Vector3 position = transform->get_position();
    // The translation is the position rotated into camera axes and negated. An unrotated camera at
    // (0, 0, -10) gets m23 = 10, which the z flip below turns into -10, so the world origin lies
    // at z = -10, ten units ahead.
    const Vector3 moved = view.MultiplyVector(position);
    view.m03 = -moved.x;
    view.m13 = -moved.y;
    view.m23 = -moved.z;
    // Negating the whole third row, translation included, makes the camera look down -z; it must
    // come after m23 is filled in.
    view.m20 = -view.m20;
    view.m21 = -view.m21;
    view.m22 = -view.m22;
    view.m23 = -view.m23;
    return view;
}

void Camera::set_worldToCameraMatrix(const Matrix4x4& value) noexcept {
    worldToCamera_ = value;
    customWorldToCamera_ = true;
}

Matrix4x4 Camera::get_projectionMatrix() const {
    if (customProjection_) {
        return projection_;
    }
    const float aspect = get_aspect();
    if (orthographic_) {
        // A size of 5 with an aspect of 2 spans -10 to 10 across and -5 to 5 upwards.
        const float halfWidth = orthographicSize_ * aspect;
        return Matrix4x4::Ortho(-halfWidth, halfWidth, -orthographicSize_, orthographicSize_, nearClipPlane_,
                                farClipPlane_);
    }
    return Matrix4x4::Perspective(fieldOfView_, aspect, nearClipPlane_, farClipPlane_);
}

void Camera::set_projectionMatrix(const Matrix4x4& value) noexcept {
    projection_ = value;
    customProjection_ = true;
}

Matrix4x4 Camera::CalculateObliqueMatrix(const Vector4& clipPlane) const {
    Matrix4x4 projection = get_projectionMatrix();
    // The corner of the clip volume's far face on the side the plane's normal points to, brought
    // back to camera space as q.
    const Vector4 corner(Mathf::Sign(clipPlane.x), Mathf::Sign(clipPlane.y), 1.0f, 1.0f);
    const Vector4 q = Rasterizer::Multiply(projection.get_inverse(), corner);
    // Scales the plane so that its dot product with q is 2. As q has clip w = 1, its new clip z is
    // 2 - 1 = 1, which keeps that corner on the far bound.
    const float scale = 2.0f / Vector4::Dot(clipPlane, q);
    const Vector4 c(clipPlane.x * scale, clipPlane.y * scale, clipPlane.z * scale, clipPlane.w * scale);
    // The third row becomes the scaled plane minus the fourth row, so clip z + w equals the
    // plane's dot product with the point. The near test z >= -w then passes just on the plane's
    // positive side.
    projection.m20 = c.x - projection.m30;
    projection.m21 = c.y - projection.m31;
    projection.m22 = c.z - projection.m32;
    projection.m23 = c.w - projection.m33;
    return projection;
}

Vector3 Camera::UnprojectNdc(float nx, float ny, float depth) const {
    const Matrix4x4 projection = get_projectionMatrix();
    const Matrix4x4 inverse = projection.get_inverse();
    Vector3 local;
    if (IsAffine(projection)) {
        // Without perspective, x and y do not depend on depth, so any clip z would do and the
        // depth is put in directly.
        const Vector3 p = inverse.MultiplyPoint(Vector3(nx, ny, 0.0f));
        local = Vector3(p.x, p.y, -depth);
    } else {
        const Vector3 far = inverse.MultiplyPoint(Vector3(nx, ny, 1.0f));
        // Slides the far-plane point along the ray from the camera until it lies at the wanted
        // depth. With far.z = -1000 and depth 10 the scale is 0.01, so an x of 500 becomes 5.
        const float scale = depth / -far.z;
        local = Vector3(far.x * scale, far.y * scale, -depth);
    }
    return get_worldToCameraMatrix().get_inverse().MultiplyPoint3x4(local);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
    const float w = static_cast<float>(get_pixelWidth());
    const float h = static_cast<float>(get_pixelHeight());
    // Maps pixels to -1..1: x = 200 in a width of 800 gives 0.25 * 2 - 1 = -0.5.
    return UnprojectNdc(position.x / w * 2.0f - 1.0f, position.y / h * 2.0f - 1.0f, position.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
    return UnprojectNdc(position.x * 2.0f - 1.0f, position.y * 2.0f - 1.0f, position.z);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Matrix4x4 view = get_worldToCameraMatrix();
    const Vector3 local = view.MultiplyPoint3x4(position);
    const Vector4 clip = Rasterizer::ToClip(get_projectionMatrix(), local);
    // Dividing by w gives -1..1, which is moved to 0..1, so -0.5 becomes 0.25. The returned z is
    // the camera-space depth, not clip z, as ViewportToWorldPoint expects; it is negative behind
    // the camera.
    return Vector3((clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, -local.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    const Vector3 viewport = WorldToViewportPoint(position);
    return Vector3(viewport.x * static_cast<float>(get_pixelWidth()),
                   viewport.y * static_cast<float>(get_pixelHeight()), viewport.z);
}

void Camera::CopyFrom(const Ref<Camera>& other) {
    if (!other) {
        throw ArgumentNullError("Camera::CopyFrom: the camera is null");
    }
    const Camera& source = *other;
    fieldOfView_ = source.fieldOfView_;
    orthographic_ = source.orthographic_;
    orthographicSize_ = source.orthographicSize_;
    aspect_ = source.aspect_;
    // Copied along with the value, so if the source follows its target's aspect, this camera goes
    // on following its own target, which is also copied below.
    customAspect_ = source.customAspect_;
    nearClipPlane_ = source.nearClipPlane_;
    farClipPlane_ = source.farClipPlane_;
    // Goes through the setter so that the cached main camera is dropped.
    set_depth(source.depth_);
    cullingMask_ = source.cullingMask_;
    clearFlags_ = source.clearFlags_;
    backgroundColor_ = source.backgroundColor_;
    targetTexture_ = source.targetTexture_;
    worldToCamera_ = source.worldToCamera_;
    customWorldToCamera_ = source.customWorldToCamera_;
    projection_ = source.projection_;
    customProjection_ = source.customProjection_;
    replacementShader_ = source.replacementShader_;
    replacementTag_ = source.replacementTag_;
    // Position and rotation are copied but not scale, which the view matrix ignores anyway.
    const Ref<Transform> from = source.get_transform();
    get_transform()->set_position(from->get_position());
    get_transform()->set_rotation(from->get_rotation());
    get_gameObject()->set_layer(source.get_gameObject()->get_layer());
}

void Camera::SetReplacementShader(Ref<Shader> shader, std::string tag) {
    replacementShader_ = shader;
    replacementTag_ = std::move(tag);
}

void Camera::ResetReplacementShader() {
    replacementShader_ = nullptr;
    replacementTag_.clear();
}

int64_t Camera::get_renderPassCount() noexcept {
    return Statics().renderPasses;
}

void Camera::BeginRenderPass() noexcept {
    ++Statics().renderPasses;
}

void Camera::RenderAll() {
    for (const Ref<Camera>& camera : get_allCameras()) {
        // Checked again because the list is a snapshot: behaviours run by an earlier camera's
        // render may have disabled or destroyed this one. Cameras enabled meanwhile wait for the
        // next call.
        if (Camera* c = camera.Get(); c != nullptr && c->get_isActiveAndEnabled()) {
            c->Render();
        }
    }
}

void Camera::ResetStatics() {
    CameraStatics& statics = Statics();
    statics.cameras.clear();
    statics.cachedMain = nullptr;
    statics.cachedVersion = 0;
    statics.renderPasses = 0;
    // The version is raised rather than set back, so it cannot match the zeroed cachedVersion and
    // the next get_main searches again.
    ++statics.version;
}

}  // namespace engine
