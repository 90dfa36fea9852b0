// A kit control's frame update.
#include "platform/inputkit/InputControl.h"

#include <cmath>

namespace inputkit {

void InputControl::Update(float value) noexcept {
    lastValue_ = value_;
    wasPressed_ = pressed_;
    value_ = value;
    pressed_ = std::fabs(value) > kPressThreshold;
}

}  // namespace inputkit
