// RectTransform: a UI object's transform, placed and sized by anchors, pivot and offsets in its parent's
// rectangle.
#pragma once

#include <array>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"

namespace engine {

/// The anchors are normalised points of the parent's rectangle (a plain transform or none counts as an
/// empty rectangle at the origin); the pivot a normalised point of this one. `anchoredPosition` is the
/// pivot's place relative to the anchors' reference point, `sizeDelta` the size beyond the anchors'
/// span; `offsetMin`/`offsetMax` view the same values as the corners' distances from the anchors. The
/// stored values are the anchors, pivot, size delta and anchored position: a parent's rectangle change
/// moves the local position, a re-parent that keeps the world pose recomputes the anchored position,
/// one that does not keeps it. Every setter keeps the rest consistent.
class RectTransform final : public Transform {
    ENGINE_TYPE(RectTransform, Transform, "Engine.RectTransform")

public:
    RectTransform() = default;

    const Vector2& get_anchorMin() const noexcept { return anchorMin_; }
    void set_anchorMin(const Vector2& value);
    const Vector2& get_anchorMax() const noexcept { return anchorMax_; }
    void set_anchorMax(const Vector2& value);
    const Vector2& get_pivot() const noexcept { return pivot_; }
    void set_pivot(const Vector2& value);
    const Vector2& get_sizeDelta() const noexcept { return sizeDelta_; }
    void set_sizeDelta(const Vector2& value);
    const Vector2& get_anchoredPosition() const noexcept { return anchoredPosition_; }
    void set_anchoredPosition(const Vector2& value);
    /// The anchored position with the local z.
    Vector3 get_anchoredPosition3D() const;
    void set_anchoredPosition3D(const Vector3& value);
    /// The lower left corner's offset from the lower left anchor.
    Vector2 get_offsetMin() const;
    /// Moves the lower left corner; the upper right one stays.
    void set_offsetMin(const Vector2& value);
    /// The upper right corner's offset from the upper right anchor.
    Vector2 get_offsetMax() const;
    void set_offsetMax(const Vector2& value);

    /// The rectangle in local coordinates (the pivot at the origin).
    Rect get_rect() const;
    /// The rectangle's corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vector3, 4> GetWorldCorners() const;
    /// The same in local space.
    std::array<Vector3, 4> GetLocalCorners() const;

    /// Every value as a fresh `RectTransform` has it (anchors and pivot at the centre, 100 x 100).
    void ResetLayout();

protected:
    void LocalPositionWritten() noexcept override;
    void ParentChanged() noexcept override;

private:
    /// The parent's rectangle (empty at the origin without a rect parent).
    Rect ParentRect() const noexcept;
    /// Where the anchored position is measured from, in the parent's local space.
    Vector2 AnchorReference() const noexcept;
    /// Local position from the anchored position.
    void Apply() noexcept;
    /// `Apply` on every rect descendant, whose parent rectangles may have changed.
    void ApplyChildren() noexcept;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchoredPosition_;
    bool applying_ = false;
};

}  // namespace engine
