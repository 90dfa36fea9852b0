// The camera rig's view arithmetic (float steps, the engine's trigonometry).
#include "game/objects/CameraController.h"

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/system/Screen.h"

namespace game {
namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

}  // namespace

void CameraController::Reflect(engine::Reflector<CameraController>& v) {
    v.field("minX", &CameraController::minX).field("maxX", &CameraController::maxX);
}

void CameraController::Awake() {
    childCamera = get_gameObject()->GetComponentInChildren<engine::Camera>(true);
}

engine::Vector3 CameraController::ComputeGroupFocus() {
    engine::Vector3 sum;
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
    if (count == 0) {
        return engine::Vector3::zero;
    }
    const engine::Vector3 average = sum / static_cast<float>(count);
    float leftHalf = 0.0f;
    float rightHalf = 0.0f;
    GetViewHalfWidths(leftHalf, rightHalf, average.z);
    const float share = engine::Mathf::Clamp01(leftHalf / (leftHalf + rightHalf));
    return engine::Vector3(smallest + (largest - smallest) * share, average.y, average.z);
}

void CameraController::GetViewHalfWidths(float& left, float& right, float depth) {
    const float zc =
        childCamera ? engine::Mathf::Abs(childCamera->get_transform()->get_localPosition().z) : 0.0f;
    const float yaw = get_transform()->get_eulerAngles().y;
    const float a = engine::Mathf::Min(engine::Mathf::Abs(360.0f - yaw), yaw);
    const float rigZ = get_transform()->get_position().z;
    const float toDepth = depth - rigZ;
    const float d = engine::Mathf::Cos(a * kDegToRad) * zc + toDepth;
    const float h = GetHorizontalFov(verticalFov) / 2.0f;
    const float tanA = engine::Mathf::Tan(a * kDegToRad);
    left = d * engine::Mathf::Tan((a + h) * kDegToRad) - d * tanA + tanA * toDepth;
    right = d * tanA + d * engine::Mathf::Tan((h - a) * kDegToRad) - tanA * toDepth;
}

float CameraController::GetHorizontalFov(float verticalFovDegrees) {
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
        throw engine::NotSupportedError(
            "CameraController::GetVisibleRangeX: the range over the players needs the player registry");
    }
}

}  // namespace game
