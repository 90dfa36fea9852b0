// Slider: a value in a range, shown by a fill and a handle, set by dragging, moves or code.
#pragma once

#include "engine/base/EnumTable.h"
#include "engine/object/PersistentEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// Which way the value grows.
ENUM_TABLE(SliderDirection, (LeftToRight, 0), (RightToLeft, 1), (BottomToTop, 2), (TopToBottom, 3))

/// `value` is clamped to [minValue, maxValue] (lower bound first) and rounded to a whole number with
/// `wholeNumbers` (ties to even); every change raises `onValueChanged`, from code too; setting the
/// value it has raises nothing; a value that is not finite changes nothing (one warning per slider).
/// The fill's anchors span from the start to the value, the handle's sit at it. A press or drag sets
/// the value from the pointer's place along the handle's (else the fill's) parent rectangle; moves
/// along its axis step by a tenth of the range (1 with whole numbers) unless an explicit neighbour is
/// set that way.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    ENGINE_TYPE(Slider, Selectable, "Engine.Slider")

public:
    Slider() = default;

    float get_minValue() const noexcept { return minValue_; }
    void set_minValue(float value);
    float get_maxValue() const noexcept { return maxValue_; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const noexcept { return wholeNumbers_; }
    void set_wholeNumbers(bool value);
    float get_value() const;
    void set_value(float value);
    /// The value's place in the range, 0..1 (0 for an empty range); setting a value that is not finite
    /// changes nothing, as for `value`.
    float get_normalizedValue() const;
    void set_normalizedValue(float value);
    SliderDirection get_direction() const noexcept { return direction_; }
    void set_direction(SliderDirection value);
    Ref<RectTransform> get_fillRect() const noexcept { return fillRect_; }
    void set_fillRect(Ref<RectTransform> value);
    Ref<RectTransform> get_handleRect() const noexcept { return handleRect_; }
    void set_handleRect(Ref<RectTransform> value);
    PersistentEvent<float>& get_onValueChanged() noexcept { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;
    Ref<Selectable> FindSelectableOnLeft() override;
    Ref<Selectable> FindSelectableOnRight() override;
    Ref<Selectable> FindSelectableOnUp() override;
    Ref<Selectable> FindSelectableOnDown() override;

protected:
    void OnEnable() override;

private:
    static void Reflect(Reflector<Slider>& v);
    /// Sets the value (see the class); `raise` off for the quiet clamp on enable.
    void Set(float input, bool raise);
    float ClampValue(float input) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    bool IsHorizontal() const noexcept;
    bool IsReversed() const noexcept;
    float StepSize() const;

    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    PersistentEvent<float> onValueChanged_;
    bool warnedNonFinite_ = false;
};

}  // namespace engine
