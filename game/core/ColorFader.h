// ColorFader: moves a colour toward a target over a duration, telling its listeners of every change.
#pragma once

#include <functional>
#include <vector>

#include "engine/math/Color.h"

namespace game {

/// Called with the new colour.
using ColorChangedHandler = std::function<void(const engine::Color& color)>;

/// A plain presentation object, main thread only; its owner steps it once per frame.
class ColorFader {
public:
    /// Fade time in seconds (0.5 by default).
    float get_duration() const { return duration; }
    void set_duration(float value) { duration = value; }
    engine::Color get_color() const { return color; }
    engine::Color get_target() const { return target; }
    /// Whether a fade is running.
    bool get_fading() const { return fading; }

    /// Starts a fade from the current colour to `value`.
    void FadeTo(const engine::Color& value);
    /// Advances a running fade by `dt` seconds: one colour change per call, each moving the given share
    /// (time so far / duration) of the remaining way, then one last change to the target once the time
    /// is past the duration. Nothing without a fade.
    void Step(float dt);
    /// Sets the colour and calls every listener with it, in the order they were added.
    void SetColor(const engine::Color& value);
    /// Appends `handler` and calls it at once with the current colour.
    void AddListener(ColorChangedHandler handler);

private:
    float duration = 0.5f;
    float elapsed = 0.0f;
    engine::Color color = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    engine::Color target;
    std::vector<ColorChangedHandler> listeners;
    bool fading = false;
};

}  // namespace game
