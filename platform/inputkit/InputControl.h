// InputControl: one button, trigger or stick axis of a kit device, with this frame's value and edges.
#pragma once

namespace inputkit {

/// Values change once per frame (the input phase); read them any time in the frame.
class InputControl {
public:
    /// Magnitudes above this count as pressed (a button's 1, a trigger or stick past half way).
    static constexpr float kPressThreshold = 0.5f;

    /// Whether the control is pressed this frame.
    bool get_IsPressed() const noexcept { return pressed_; }
    /// Pressed this frame and not in the last one.
    bool get_WasPressed() const noexcept { return pressed_ && !wasPressed_; }
    /// Pressed in the last frame and not in this one.
    bool get_WasReleased() const noexcept { return !pressed_ && wasPressed_; }
    /// This frame's value (buttons 0 or 1, triggers 0..1, stick axes -1..1).
    float get_Value() const noexcept { return value_; }
    /// The last frame's value.
    float get_LastValue() const noexcept { return lastValue_; }

    /// Takes the frame's value; the old one becomes the last value.
    void Update(float value) noexcept;

private:
    float value_ = 0.0f;
    float lastValue_ = 0.0f;
    bool pressed_ = false;
    bool wasPressed_ = false;
};

}  // namespace inputkit
