// RectTransform: the layout arithmetic between anchors, pivot, offsets and the local position.
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Turns anchors, pivot, size delta and anchored position into a rectangle and a local position,
// and back. Setters store their values and call Apply to write the local position; those that can
// alter what descendants measure against also call ApplyChildren. A local position written from
// elsewhere goes the other way, through LocalPositionWritten, which rederives the anchored
// position. The applying_ flag marks the class's own writes so that they do not take that path. No
// rectangle is stored: get_rect works it out from the parents on each call.
Vector2 Mul(const Vector2& a, const Vector2& b) noexcept {
    return Vector2(a.x * b.x, a.y * b.y);
}

}  // namespace

Rect RectTransform::ParentRect() const noexcept {
    const Ref<Transform> parent = get_parent();
    if (const auto* rect = dynamic_cast<const RectTransform*>(parent.Get())) {
        return rect->get_rect();
    }
    return Rect();
}

Vector2 RectTransform::AnchorReference() const noexcept {
    const Rect parent = ParentRect();
    // The pivot picks the point between the anchors. With a parent at x -50 and 200 wide, anchors
    // 0 and 1 and pivot 0.25, the reference x is -50 + 200 * 0.25 = 0.
    const Vector2 anchor(anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                         anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y);
    return Vector2(parent.x + parent.width * anchor.x, parent.y + parent.height * anchor.y);
}

Rect RectTransform::get_rect() const {
    const Rect parent = ParentRect();
    // Equal anchors span nothing, so the size is the size delta itself. With anchors 0 and 1 in a
    // parent 200 wide, a delta of -20 gives 180.
    const Vector2 size(parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                       parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y);
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

void RectTransform::Apply() noexcept {
    const Vector2 reference = AnchorReference();
    const Vector3 local = get_localPosition();
    applying_ = true;
    set_localPosition(Vector3(reference.x + anchoredPosition_.x, reference.y + anchoredPosition_.y, local.z));
    applying_ = false;
}

void RectTransform::ApplyChildren() noexcept {
    for (int32_t i = 0; i < get_childCount(); ++i) {
        // A plain transform ends the walk on its branch: rect transforms below it see an empty
        // parent rectangle, which no change up here can alter.
        if (auto* child = dynamic_cast<RectTransform*>(GetChild(i).Get())) {
            child->Apply();
            child->ApplyChildren();
        }
    }
}

void RectTransform::LocalPositionWritten() noexcept {
    // During the class's own writes the anchored position is the source; deriving it again from
    // the sum could let rounding creep into the stored value.
    if (applying_) {
        return;
    }
    const Vector2 reference = AnchorReference();
    const Vector3 local = get_localPosition();
    anchoredPosition_ = Vector2(local.x - reference.x, local.y - reference.y);
}

void RectTransform::ParentChanged() noexcept {
    // The stored anchored position is kept, so the local position moves to suit the new parent's
    // rectangle.
    Apply();
    ApplyChildren();
}

void RectTransform::set_anchorMin(const Vector2& value) {
    anchorMin_ = value;
    Apply();
    ApplyChildren();
}

void RectTransform::set_anchorMax(const Vector2& value) {
    anchorMax_ = value;
    Apply();
    ApplyChildren();
}

void RectTransform::set_pivot(const Vector2& value) {
    pivot_ = value;
    Apply();
    ApplyChildren();
}

void RectTransform::set_sizeDelta(const Vector2& value) {
    sizeDelta_ = value;
    Apply();
    ApplyChildren();
}

void RectTransform::set_anchoredPosition(const Vector2& value) {
    anchoredPosition_ = value;
    // Children need no update: this rectangle is relative to the pivot and stays the same when the
    // pivot moves.
    Apply();
}

Vector3 RectTransform::get_anchoredPosition3D() const {
    return Vector3(anchoredPosition_.x, anchoredPosition_.y, get_localPosition().z);
}

void RectTransform::set_anchoredPosition3D(const Vector3& value) {
    anchoredPosition_ = Vector2(value.x, value.y);
    const Vector3 local = get_localPosition();
    // Only z changes here. The flag keeps the old x and y from overwriting the anchored position
    // just stored; Apply then writes the new x and y and carries this z along.
    applying_ = true;
    set_localPosition(Vector3(local.x, local.y, value.z));
    applying_ = false;
    Apply();
}

Vector2 RectTransform::get_offsetMin() const {
    return anchoredPosition_ - Mul(sizeDelta_, pivot_);
}

Vector2 RectTransform::get_offsetMax() const {
    return anchoredPosition_ + Mul(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::set_offsetMin(const Vector2& value) {
    const Vector2 offset = value - get_offsetMin();
    // Size and position change together so that the upper right corner stays. With pivot 0.5, size
    // delta 100 and position 0, moving the offset from -50 to -30 gives offset 20, size delta 80
    // and position 10: the minimum is 10 - 40 = -30, the maximum still 10 + 40 = 50.
    sizeDelta_ = sizeDelta_ - offset;
    anchoredPosition_ = anchoredPosition_ + Mul(offset, Vector2::one - pivot_);
    Apply();
    ApplyChildren();
}

void RectTransform::set_offsetMax(const Vector2& value) {
    const Vector2 offset = value - get_offsetMax();
    // The mirror case: growth is added to the size, and the position takes the pivot's share of
    // it, which leaves the lower left corner in place.
    sizeDelta_ = sizeDelta_ + offset;
    anchoredPosition_ = anchoredPosition_ + Mul(offset, pivot_);
    Apply();
    ApplyChildren();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = get_rect();
    return {Vector3(r.get_xMin(), r.get_yMin(), 0.0f), Vector3(r.get_xMin(), r.get_yMax(), 0.0f),
            Vector3(r.get_xMax(), r.get_yMax(), 0.0f), Vector3(r.get_xMax(), r.get_yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> corners = GetLocalCorners();
    const Matrix4x4 toWorld = get_localToWorldMatrix();
    for (Vector3& corner : corners) {
        corner = toWorld.MultiplyPoint3x4(corner);
    }
    return corners;
}

void RectTransform::ResetLayout() {
    anchorMin_ = Vector2(0.5f, 0.5f);
    anchorMax_ = Vector2(0.5f, 0.5f);
    pivot_ = Vector2(0.5f, 0.5f);
    sizeDelta_ = Vector2(100.0f, 100.0f);
    anchoredPosition_ = Vector2::zero;
    Apply();
    ApplyChildren();
}

}  // namespace engine
