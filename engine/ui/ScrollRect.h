// ScrollRect: content dragged and scrolled inside a viewport.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// Positions are normalised: vertical 1 is the top of the content, 0 its bottom; horizontal 0 its left
/// edge. Content no larger than the viewport stays at the top (left). A drag moves the content along
/// the enabled axes, kept inside its bounds (no inertia). The viewport defaults to the scroll rect's own
/// rectangle; both are expected unrotated, the content a child of the viewport.
class ScrollRect : public MonoBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_TYPE(ScrollRect, MonoBehaviour, "Engine.ScrollRect")
    REQUIRE_COMPONENT(RectTransform)

public:
    ScrollRect() = default;

    Ref<RectTransform> get_content() const noexcept { return content_; }
    void set_content(Ref<RectTransform> value) { content_ = value; }
    Ref<RectTransform> get_viewport() const noexcept { return viewport_; }
    void set_viewport(Ref<RectTransform> value) { viewport_ = value; }
    bool get_horizontal() const noexcept { return horizontal_; }
    void set_horizontal(bool value) noexcept { horizontal_ = value; }
    bool get_vertical() const noexcept { return vertical_; }
    void set_vertical(bool value) noexcept { vertical_ = value; }
    float get_verticalNormalizedPosition() const;
    void set_verticalNormalizedPosition(float value);
    float get_horizontalNormalizedPosition() const;
    void set_horizontalNormalizedPosition(float value);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    static void Reflect(Reflector<ScrollRect>& v);
    Ref<RectTransform> ViewRect() const;
    /// The viewport's and the content's rectangles in the viewport's space.
    bool Bounds(Rect& view, Rect& content) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float value);
    /// Moves the content back inside its bounds.
    void Clamp();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    Vector2 dragStartPointer_;
    Vector2 dragStartContent_;
    bool dragging_ = false;
};

}  // namespace engine
