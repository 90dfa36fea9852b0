// CameraController: the camera rig; here, its follow targets, the anchor point of a character swap, the
// group focus, the view's half-widths and the visible x range at a depth.
#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

namespace game {

/// The rig object carries it; the game's perspective camera is a child. Visible-range arithmetic uses
/// `verticalFov`, not the child camera's field of view. Limits of +-3.4028235e38 stand for none.
class CameraController : public engine::MonoBehaviour {
    ENGINE_TYPE(CameraController, engine::MonoBehaviour, "Objects.CameraController")

public:
    static constexpr float kNoLimit = 3.4028235e38f;
    /// World units inside the left and right edges of the visible range within which characters that
    /// keep themselves on screen stay.
    static float EdgeMarginLeft;
    static float EdgeMarginRight;

    /// The follow group.
    std::vector<engine::Ref<engine::Transform>> targets;
    float maxX = kNoLimit;
    float minX = -kNoLimit;
    /// Last aspect used for the horizontal field of view (overwritten by every `GetHorizontalFov`).
    float aspect = 1.7778f;
    /// Vertical field of view in degrees.
    float verticalFov = 45.0f;
    /// While `anchorActive`, the point `anchorLocalPoint` in the space of `anchor` (none: world space) is
    /// followed (a character swap holds the view on the outgoing character's spot).
    engine::Ref<engine::Transform> anchor;
    engine::Vector3 anchorLocalPoint;
    bool anchorActive = false;
    /// The first camera among the children, found in `Awake`.
    engine::Ref<engine::Camera> childCamera;

    static void Reflect(engine::Reflector<CameraController>& v);

    void Awake() override;

    /// Adds a follow target unless it is already one.
    void AddTarget(const engine::Ref<engine::Transform>& target);
    /// Removes a follow target; false when it was none.
    bool RemoveTarget(const engine::Ref<engine::Transform>& target);
    void ClearTargets() { targets.clear(); }
    bool HasTarget(const engine::Ref<engine::Transform>& target) const;
    void SetAnchor(const engine::Ref<engine::Transform>& anchorTransform, const engine::Vector3& localPoint) {
        anchor = anchorTransform;
        anchorLocalPoint = localPoint;
        anchorActive = true;
    }
    void ClearAnchor() {
        anchor = nullptr;
        anchorLocalPoint = engine::Vector3::zero;
        anchorActive = false;
    }
    /// Moves the rig at once to its targets' focus: x = the group focus clamped into [minX, maxX]; y and
    /// z stay. Nothing without targets.
    void SnapToFocus();

    /// The targets' extremes placed in the proportion of the view's parts left and right of its centre:
    /// x = smallest x + (largest - smallest) x leftHalf / (leftHalf + rightHalf) (clamped to 0..1), with
    /// the targets' average y and z. (0, 0, 0) without targets.
    engine::Vector3 ComputeGroupFocus();
    /// The distances from the rig's x to the left and right edges of the view on the plane z = `depth`,
    /// for the rig's yaw folded to 0..180 degrees and the camera `zc` behind the rig.
    void GetViewHalfWidths(float& left, float& right, float depth);
    /// 2 atan(tan(v / 2) x aspect) in degrees, aspect = Screen.width / Screen.height (stored).
    float GetHorizontalFov(float verticalFovDegrees);
    /// The visible x range at `depth`: with `atLimits` the range seen with the rig at each limit (a side
    /// without limit stays unlimited); else with `atCurrentPosition` around the rig's x; else around the
    /// registered players (their smallest and largest x, each clamped into [minX, maxX]).
    void GetVisibleRangeX(float& left, float& right, bool atLimits, bool atCurrentPosition, float depth);
};

}  // namespace game
