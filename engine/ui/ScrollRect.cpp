// ScrollRect: bounds, normalised positions and dragging.
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/Reflector.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {
namespace {

// Scrolls a content rectangle within a view. Bounds brings both rectangles into the view's local
// space; from them NormalizedPosition reads how far each axis is scrolled (0 is horizontal, 1
// vertical), and SetNormalizedPosition moves the content to a wanted value. A drag notes the
// pointer and the content at its start and places the content from that pair on each move. Clamp
// then reads the position back and writes it limited to 0..1.
float Along(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

void ScrollRect::Reflect(Reflector<ScrollRect>& v) {
    v.field("content", &ScrollRect::content_)
        .field("viewport", &ScrollRect::viewport_)
        .field("horizontal", &ScrollRect::horizontal_)
        .field("vertical", &ScrollRect::vertical_);
}

Ref<RectTransform> ScrollRect::ViewRect() const {
    // Without a viewport the object's own rectangle serves, so the result is empty only if its
    // transform is not a rect transform either.
    return viewport_ ? viewport_ : get_transform().As<RectTransform>();
}

bool ScrollRect::Bounds(Rect& view, Rect& content) const {
    const Ref<RectTransform> viewRect = ViewRect();
    const RectTransform* contentRect = content_.Get();
    if (!viewRect || contentRect == nullptr) {
        return false;
    }
    view = viewRect->get_rect();
    // The inverted infinite box makes the first corner set both ends. Taking all four corners
    // gives the box along the view's axes, whatever scale lies between the two transforms.
    Vector3 lo(INFINITY, INFINITY, 0.0f);
    Vector3 hi(-INFINITY, -INFINITY, 0.0f);
    for (const Vector3& corner : contentRect->GetWorldCorners()) {
        const Vector3 local = viewRect->InverseTransformPoint(corner);
        lo = Vector3(std::min(lo.x, local.x), std::min(lo.y, local.y), 0.0f);
        hi = Vector3(std::max(hi.x, local.x), std::max(hi.y, local.y), 0.0f);
    }
    content = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    return true;
}

float ScrollRect::NormalizedPosition(int axis) const {
    Rect view;
    Rect content;
    if (!Bounds(view, content)) {
        return 0.0f;
    }
    const float viewMin = Along(view.get_min(), axis);
    const float contentMin = Along(content.get_min(), axis);
    const float hidden = Along(content.get_size(), axis) - Along(view.get_size(), axis);
    // Nothing is hidden, so the division below would be by zero or a negative number. The answer
    // is just one end or the other, depending on which side of the view's lower edge the content
    // starts.
    if (hidden <= 0.0f) {
        return viewMin > contentMin ? 1.0f : 0.0f;
    }
    // With a view from 0 to 100 and content from -150 to 150, 200 units are hidden and the
    // position is (0 + 150) / 200 = 0.75.
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalizedPosition(int axis, float value) {
    Rect view;
    Rect content;
    RectTransform* contentRect = content_.Get();
    // A NaN or infinite value would end up in the content's transform, and every later reading
    // would be derived from it.
    if (!Bounds(view, content) || !std::isfinite(value)) {
        return;
    }
    const float hidden = Along(content.get_size(), axis) - Along(view.get_size(), axis);
    float offset = 0.0f;
    if (hidden <= 0.0f) {
        // Too small to scroll: the top (vertically) or left edge meets the view's.
        offset = axis == 1 ? view.get_yMax() - content.get_yMax() : view.get_xMin() - content.get_xMin();
    } else {
        // The inverse of NormalizedPosition: for 0.75 with 200 hidden and the view starting at 0,
        // the content must start at 0 - 150 = -150.
        const float wantedMin = Along(view.get_min(), axis) - value * hidden;
        offset = wantedMin - Along(content.get_min(), axis);
    }
    // The offset is measured in the view's space but added to the content's local position, so the
    // two match only while the content's parent shares the view's axes and scale.
    Vector3 position = contentRect->get_localPosition();
    if (axis == 0) {
        position.x += offset;
    } else {
        position.y += offset;
    }
    contentRect->set_localPosition(position);
}

float ScrollRect::get_verticalNormalizedPosition() const {
    return NormalizedPosition(1);
}

void ScrollRect::set_verticalNormalizedPosition(float value) {
    SetNormalizedPosition(1, value);
}

float ScrollRect::get_horizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}

void ScrollRect::set_horizontalNormalizedPosition(float value) {
    SetNormalizedPosition(0, value);
}

void ScrollRect::Clamp() {
    for (int axis = 0; axis < 2; ++axis) {
        // A disabled axis is left where it is, even when it lies outside the bounds.
        if ((axis == 0 && !horizontal_) || (axis == 1 && !vertical_)) {
            continue;
        }
        // The write matters even when the value is already within 0..1: content smaller than the
        // view ignores the value and is aligned to the top or left.
        SetNormalizedPosition(axis, Mathf::Clamp01(NormalizedPosition(axis)));
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    const Ref<RectTransform> view = ViewRect();
    if (eventData.button != InputButton::Left || !content_ || !view) {
        return;
    }
    // If the pointer's ray misses the view's plane, the flag stays false and OnDrag ignores the
    // rest of this drag.
    dragging_ = RectTransformUtility::ScreenPointToLocalPointInRectangle(
        view, eventData.position, eventData.get_pressEventCamera(), dragStartPointer_);
    dragStartContent_ = content_->get_anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    const Ref<RectTransform> view = ViewRect();
    if (!dragging_ || eventData.button != InputButton::Left || !content_ || !view) {
        return;
    }
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(view, eventData.position,
                                                                  eventData.get_pressEventCamera(), local)) {
        return;
    }
    // Measured from the start of the drag, not from the last move, so clamping loses nothing: a
    // pointer dragged 50 past the limit must come back those 50 before the content moves again.
    Vector2 position = dragStartContent_ + (local - dragStartPointer_);
    const Vector2 current = content_->get_anchoredPosition();
    // A locked axis takes the current value rather than the one at the start, so a change made by
    // other code during the drag survives.
    if (!horizontal_) {
        position.x = current.x;
    }
    if (!vertical_) {
        position.y = current.y;
    }
    content_->set_anchoredPosition(position);
    Clamp();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

}  // namespace engine
