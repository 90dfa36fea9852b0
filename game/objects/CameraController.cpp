// The camera rig's view arithmetic (float steps, the engine's trigonometry).
#include "game/objects/CameraController.h"

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/system/Screen.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"

namespace game {
namespace {

// Works out where a perspective camera rig should stand and which stretch of x it shows.
// SnapToFocus takes the group focus of the targets, which weighs their extremes by the view's
// half-widths; those come from the rig's yaw, the child camera's distance and the horizontal field
// of view. GetVisibleRangeX adds the same half-widths to the limits, the rig or the players. Awake
// has to find the child camera first, or its distance counts as zero.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

}  // namespace

float CameraController::EdgeMarginLeft = 0.8f;
float CameraController::EdgeMarginRight = 0.5f;

void CameraController::Reflect(engine::Reflector<CameraController>& v) {
    v.field("minX", &CameraController::minX).field("maxX", &CameraController::maxX);
}

void CameraController::Awake() {
    childCamera = get_gameObject()->GetComponentInChildren<engine::Camera>(true);
}

void CameraController::AddTarget(const engine::Ref<engine::Transform>& target) {
    // Keeping targets unique stops one from counting twice in the average and lets a single
    // RemoveTarget drop it.
    if (!HasTarget(target)) {
        targets.push_back(target);
    }
}

bool CameraController::RemoveTarget(const engine::Ref<engine::Transform>& target) {
    for (auto it = targets.begin(); it != targets.end(); ++it) {
        if (*it == target) {
            targets.erase(it);
            // Erasing invalidates the iterator, so the loop must end here.
            return true;
        }
    }
    return false;
}

bool CameraController::HasTarget(const engine::Ref<engine::Transform>& target) const {
    for (const engine::Ref<engine::Transform>& existing : targets) {
        if (existing == target) {
            return true;
        }
    }
    return false;
}

void CameraController::SnapToFocus() {
    if (targets.empty()) {
        return;
    }
    const engine::Vector3 focus = ComputeGroupFocus();
    engine::Vector3 at = get_transform()->get_position();
    at.x = engine::Mathf::Clamp(focus.x, minX, maxX);
    get_transform()->set_position(at);
}

engine::Vector3 CameraController::ComputeGroupFocus() {
    engine::Vector3 sum;
    // The extremes start reversed so that the first target sets both.
    float smallest = kNoLimit;
    float largest = -kNoLimit;
    int32_t count = 0;
    for (const engine::Ref<engine::Transform>& target : targets) {
        const engine::Vector3 p = target->get_position();
        sum = sum + p;
        smallest = engine::Mathf::Min(smallest, p.x);
        largest = engine::Mathf::Max(largest, p.x);
        ++count;
    }
    // Returning early avoids dividing by zero below.
    if (count == 0) {
        return engine::Vector3::zero;
    }
    const engine::Vector3 average = sum / static_cast<float>(count);
    float leftHalf = 0.0f;
    float rightHalf = 0.0f;
    GetViewHalfWidths(leftHalf, rightHalf, average.z);
    // Targets at x 0 and 10 with half-widths 6 and 4 give a share of 0.6 and a focus at 6, so the
    // view's edges fall exactly on 0 and 10.
    const float share = engine::Mathf::Clamp01(leftHalf / (leftHalf + rightHalf));
    return engine::Vector3(smallest + (largest - smallest) * share, average.y, average.z);
}

void CameraController::GetViewHalfWidths(float& left, float& right, float depth) {
    const float zc =
        childCamera ? engine::Mathf::Abs(childCamera->get_transform()->get_localPosition().z) : 0.0f;
    const float yaw = get_transform()->get_eulerAngles().y;
    // A yaw of 350 and a yaw of 10 both become 10, so turns to either side are treated alike.
    const float a = engine::Mathf::Min(engine::Mathf::Abs(360.0f - yaw), yaw);
    const float rigZ = get_transform()->get_position().z;
    const float toDepth = depth - rigZ;
    // Distance from the camera to the plane along z: without yaw, a camera 10 behind a rig at z 0
    // is 12 away from depth 2.
    const float d = engine::Mathf::Cos(a * kDegToRad) * zc + toDepth;
    const float h = GetHorizontalFov(verticalFov) / 2.0f;
    const float tanA = engine::Mathf::Tan(a * kDegToRad);
    // Without yaw the tangent terms of the angle vanish and both sides equal d times tan(h). With
    // yaw 10, h 30 and the plane at the rig's z, left is about 0.66 d and right about 0.54 d.
    left = d * engine::Mathf::Tan((a + h) * kDegToRad) - d * tanA + tanA * toDepth;
    right = d * tanA + d * engine::Mathf::Tan((h - a) * kDegToRad) - tanA * toDepth;
}

float CameraController::GetHorizontalFov(float verticalFovDegrees) {
    // Both sizes are cast before dividing, so 1920 by 1080 gives 1.7778 instead of 1; a vertical
    // 45 degrees then becomes about 72.7.
    aspect =
        static_cast<float>(engine::Screen::get_width()) / static_cast<float>(engine::Screen::get_height());
    return 2.0f * engine::Mathf::Atan(engine::Mathf::Tan(verticalFovDegrees * kDegToRad * 0.5f) * aspect) *
           kRadToDeg;
}

void CameraController::GetVisibleRangeX(float& left, float& right, bool atLimits, bool atCurrentPosition,
                                        float depth) {
    left = -kNoLimit;
    right = kNoLimit;
    float leftHalf = 0.0f;
    float rightHalf = 0.0f;
    GetViewHalfWidths(leftHalf, rightHalf, depth);
    if (atLimits) {
        if (minX != -kNoLimit) {
            left = minX - leftHalf;
        }
        if (maxX != kNoLimit) {
            right = maxX + rightHalf;
        }
    } else if (atCurrentPosition) {
        const float x = get_transform()->get_position().x;
        left = x - leftHalf;
        right = x + rightHalf;
    } else {
        engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
        float smallest = kNoLimit;
        float largest = -kNoLimit;
        GameRoot::Instance->ForEachPlayer(
            [&smallest, &largest](int32_t, const engine::Ref<Character>& player) {
                const float x = player->get_transform()->get_position().x;
                smallest = engine::Mathf::Min(smallest, x);
                largest = engine::Mathf::Max(largest, x);
            });
        // The rig itself is held within these limits, so a player beyond them must not widen the
        // range: at x 40 with maxX 30 and a right half of 4, the right edge is 34.
        smallest = engine::Mathf::Clamp(smallest, minX, maxX);
        largest = engine::Mathf::Clamp(largest, minX, maxX);
        left = smallest - leftHalf;
        right = largest + rightHalf;
    }
}

}  // namespace game
