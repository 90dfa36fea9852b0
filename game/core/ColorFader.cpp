// The fade steps and the listener calls.
#include "game/core/ColorFader.h"

namespace game {

void ColorFader::FadeTo(const engine::Color& value) {
    target = value;
    elapsed = 0.0f;
    fading = true;
}

void ColorFader::Step(float dt) {
    if (!fading) {
        return;
    }
    if (elapsed <= duration) {
        // A zero duration would give 0 / 0, a NaN colour; it goes straight to the target instead.
        const float share = duration > 0.0f ? elapsed / duration : 1.0f;
        SetColor(engine::Color::Lerp(color, target, share));
        elapsed += dt;
        return;
    }
    fading = false;
    SetColor(target);
}

void ColorFader::SetColor(const engine::Color& value) {
    color = value;
    // A copy, so a listener that adds another does not pull the list from under the running call.
    const std::vector<ColorChangedHandler> current = listeners;
    for (const ColorChangedHandler& listener : current) {
        listener(value);
    }
}

void ColorFader::AddListener(ColorChangedHandler handler) {
    listeners.push_back(handler);
    handler(color);
}

}  // namespace game
