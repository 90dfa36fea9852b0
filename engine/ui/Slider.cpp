// Slider: clamping, visuals, pointer and move input.
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/CallbackGuard.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

// Turns pointer positions, moves and assignments from code into one number and mirrors it in the
// anchors of two rectangles. Value changes meet in Set, which refuses, clamps, stores, redraws and
// then raises the event. A press or drag reaches it through UpdateDrag and set_normalizedValue, a
// move through OnMove, which first asks the FindSelectable overrides whether a neighbour takes the
// move instead. The bindings here address the fields directly, past the setters, so OnEnable runs
// the stored value through Set again.
void Slider::Reflect(Reflector<Slider>& v) {
    v.field("fillRect", &Slider::fillRect_)
        .field("handleRect", &Slider::handleRect_)
        .field("direction", &Slider::direction_)
        .field("minValue", &Slider::minValue_)
        .field("maxValue", &Slider::maxValue_)
        .field("wholeNumbers", &Slider::wholeNumbers_)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged_);
}

bool Slider::IsHorizontal() const noexcept {
    return direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
}

// BottomToTop does not count as reversed because y grows upwards, as anchors do.
bool Slider::IsReversed() const noexcept {
    return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
}

// A range of 0 to 5 gives 0.5. The sign for reversed directions is applied in OnMove.
float Slider::StepSize() const {
    return wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
}

float Slider::ClampValue(float input) const {
    float clamped = Mathf::Clamp(input, minValue_, maxValue_);
    if (wholeNumbers_) {
        clamped = Mathf::Round(clamped);
    }
    return clamped;
}

// Rounds on reading too, because a bound field can hold a fraction until OnEnable: 2.4 reads as 2.
float Slider::get_value() const {
    return wholeNumbers_ ? Mathf::Round(value_) : value_;
}

void Slider::set_value(float value) {
    Set(value, true);
}

void Slider::Set(float input, bool raise) {
    // Tested before clamping because NaN equals nothing, itself included, so the equality check
    // below could not stop it.
    if (!std::isfinite(input)) {
        if (!warnedNonFinite_) {
            warnedNonFinite_ = true;
            EngineLog(EngineLogKind::Warning,
                      "Slider::set_value: " + std::string(std::isnan(input) ? "NaN" : "an infinite value") +
                          " leaves '" + get_name() + "' at its value");
        }
        return;
    }
    const float clamped = ClampValue(input);
    // The exact comparison also ends the recursion when a listener writes the same value back.
    if (value_ == clamped) {
        return;
    }
    // Value and anchors are settled before the event, so a listener reads the new state and may
    // call set_value itself.
    value_ = clamped;
    UpdateVisuals();
    if (raise) {
        onValueChanged_.Invoke(clamped);
    }
}

float Slider::get_normalizedValue() const {
    // Keeps an empty range from dividing by zero.
    if (Mathf::Approximately(minValue_, maxValue_)) {
        return 0.0f;
    }
    return Mathf::InverseLerp(minValue_, maxValue_, get_value());
}

void Slider::set_normalizedValue(float value) {
    // Handed to Set unchanged, so the interpolation cannot alter it before Set refuses it and
    // warns.
    if (!std::isfinite(value)) {
        Set(value, true);
        return;
    }
    set_value(Mathf::Lerp(minValue_, maxValue_, value));
}

void Slider::set_minValue(float value) {
    minValue_ = value;
    // Set returns early when the value still fits, yet its place has moved, hence the separate
    // redraw. With value 5 in 0 to 10, a minimum of 4 keeps 5 but shifts it from 0.5 to about
    // 0.17.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::set_maxValue(float value) {
    maxValue_ = value;
    // Narrowing loses the old value: lowering the maximum from 10 to 5 turns 8 into 5, and raising
    // it again leaves 5.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool value) {
    wholeNumbers_ = value;
    Set(value_, true);
    UpdateVisuals();
}

// The value stays and no event is raised; only the anchors change sides.
void Slider::set_direction(SliderDirection value) {
    direction_ = value;
    UpdateVisuals();
}

void Slider::set_fillRect(Ref<RectTransform> value) {
    fillRect_ = value;
    UpdateVisuals();
}

void Slider::set_handleRect(Ref<RectTransform> value) {
    handleRect_ = value;
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Quiet, so enabling a slider does not notify listeners. The redraw after it is needed when
    // the value was already in range.
    Set(value_, false);
    UpdateVisuals();
}

// Anchors are fractions of the parent, and the cross axis keeps its full 0 to 1 span. At 0.25 a
// LeftToRight fill covers 0 to 0.25, a RightToLeft one 0.75 to 1.
void Slider::UpdateVisuals() {
    const int axis = IsHorizontal() ? 0 : 1;
    const float normalized = get_normalizedValue();
    const auto component = [](Vector2& v, int index) -> float& { return index == 0 ? v.x : v.y; };
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 anchorMin = Vector2::zero;
        Vector2 anchorMax = Vector2::one;
        if (IsReversed()) {
            component(anchorMin, axis) = 1.0f - normalized;
        } else {
            component(anchorMax, axis) = normalized;
        }
        fill->set_anchorMin(anchorMin);
        fill->set_anchorMax(anchorMax);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 anchorMin = Vector2::zero;
        Vector2 anchorMax = Vector2::one;
        component(anchorMin, axis) = IsReversed() ? 1.0f - normalized : normalized;
        // Equal anchors on this axis pin the handle to a point, so its length there does not
        // depend on the parent's size.
        component(anchorMax, axis) = component(anchorMin, axis);
        handle->set_anchorMin(anchorMin);
        handle->set_anchorMax(anchorMax);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    const RectTransform* moved = handleRect_ ? handleRect_.Get() : fillRect_.Get();
    if (moved == nullptr) {
        return;
    }
    const Ref<RectTransform> area = moved->get_parent().As<RectTransform>();
    if (!area) {
        return;
    }
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData.position,
                                                                  eventData.get_pressEventCamera(), local)) {
        return;
    }
    const Rect r = area->get_rect();
    const float size = IsHorizontal() ? r.width : r.height;
    // Written as a negation so that a NaN size is rejected along with zero and negative ones.
    if (!(size > 0.0f)) {
        return;
    }
    // A pointer beyond either end holds that end. With r.x at -100 and a width of 200, local.x of
    // 50 gives 0.75, or 0.25 once reversed.
    float normalized = Mathf::Clamp01(IsHorizontal() ? (local.x - r.x) / size : (local.y - r.y) / size);
    if (IsReversed()) {
        normalized = 1.0f - normalized;
    }
    set_normalizedValue(normalized);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    // Other buttons return before the base call, so they neither press nor select the slider.
    if (!IsActive() || !IsInteractable() || eventData.button != InputButton::Left) {
        return;
    }
    Selectable::OnPointerDown(eventData);
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    // Checked again on each drag event, since the slider can be disabled after the press.
    if (!IsActive() || !IsInteractable() || eventData.button != InputButton::Left) {
        return;
    }
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Slider::OnMove(AxisEventData& eventData) {
    if (!IsActive() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    // The flipped sign makes the handle follow the key: on a RightToLeft slider Left subtracts a
    // negative step, so the value grows.
    const float step = IsReversed() ? -StepSize() : StepSize();
    switch (eventData.moveDir) {
        case MoveDirection::Left:
            // A return means the slider used the move; a break passes it to the base class for
            // navigation.
            if (IsHorizontal() && !FindSelectableOnLeft()) {
                set_value(get_value() - step);
                return;
            }
            break;
        case MoveDirection::Right:
            if (IsHorizontal() && !FindSelectableOnRight()) {
                set_value(get_value() + step);
                return;
            }
            break;
        case MoveDirection::Up:
            if (!IsHorizontal() && !FindSelectableOnUp()) {
                set_value(get_value() + step);
                return;
            }
            break;
        case MoveDirection::Down:
            if (!IsHorizontal() && !FindSelectableOnDown()) {
                set_value(get_value() - step);
                return;
            }
            break;
        case MoveDirection::None:
            break;
    }
    Selectable::OnMove(eventData);
}

// Along its own axis an automatic slider takes the move itself.
Ref<Selectable> Slider::FindSelectableOnLeft() {
    // The null result is what makes OnMove step the value. Up and Down on a horizontal slider
    // still reach the base search.
    if (get_navigation().mode == NavigationMode::Automatic && IsHorizontal()) {
        return Ref<Selectable>();
    }
    return Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Slider::FindSelectableOnRight() {
    if (get_navigation().mode == NavigationMode::Automatic && IsHorizontal()) {
        return Ref<Selectable>();
    }
    return Selectable::FindSelectableOnRight();
}

Ref<Selectable> Slider::FindSelectableOnUp() {
    if (get_navigation().mode == NavigationMode::Automatic && !IsHorizontal()) {
        return Ref<Selectable>();
    }
    return Selectable::FindSelectableOnUp();
}

Ref<Selectable> Slider::FindSelectableOnDown() {
    if (get_navigation().mode == NavigationMode::Automatic && !IsHorizontal()) {
        return Ref<Selectable>();
    }
    return Selectable::FindSelectableOnDown();
}

}  // namespace engine
