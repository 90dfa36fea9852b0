// Clip properties, event order and track targets.
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"

namespace engine {
namespace {

// Keeps a clip's data valid and ordered as it is set, so readers need not check it again. The
// setters test lengths, rates and track targets before storing them, and a refused value leaves
// the clip unchanged. Events and object keys are held sorted by time, which AddEvent relies on for
// its binary search. Each track list holds a target at most once.
void CheckTarget(std::string_view target) {
    if (!AnimationBindingTarget::Parse(target)) {
        throw ArgumentError("AnimationClip: malformed track target '" + std::string(target) +
                            "' (expected <childPath>#<Type>.<property>)");
    }
}

float CheckPositive(float value, const char* what) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; isfinite then catches infinity.
    if (!(value > 0.0f) || !std::isfinite(value)) {
        throw ArgumentOutOfRangeError(std::string("AnimationClip: ") + what +
                                      " must be positive and finite, not " + NumberText::FormatG7(value));
    }
    return value;
}

}  // namespace

// Splits at the first '#' and then at the first '.' after it, so later dots stay in the property:
// "Body#Transform.localPosition.y" gives "Body", "Transform" and "localPosition.y".
std::optional<AnimationBindingTarget> AnimationBindingTarget::Parse(std::string_view text) {
    const size_t hash = text.find('#');
    if (hash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(hash + 1);
    const size_t dot = rest.find('.');
    // A dot at index 0 means an empty type, and a dot in last place an empty property. The path is
    // not tested, since "#Transform.localScale.x" addresses the animated object itself.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
        return std::nullopt;
    }
    return AnimationBindingTarget{std::string(text.substr(0, hash)), std::string(rest.substr(0, dot)),
                                  std::string(rest.substr(dot + 1))};
}

void AnimationClip::set_length(float value) {
    length_ = CheckPositive(value, "length");
}

void AnimationClip::set_frameRate(float value) {
    frameRate_ = CheckPositive(value, "frameRate");
}

void AnimationClip::set_events(std::vector<AnimationEvent> value) {
    std::stable_sort(value.begin(), value.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    events_ = std::move(value);
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // upper_bound finds the first strictly later event: adding 0.5 to events at 0.2, 0.5 and 0.8
    // inserts at index 2, behind the equal one.
    const auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                                     [](float time, const AnimationEvent& e) { return time < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::SetCurve(std::string target, AnimationCurve curve, bool step) {
    CheckTarget(target);
    for (AnimationClipCurve& existing : curves_) {
        // Targets match by exact text. A replaced track keeps its place in the list, and its step
        // flag is overwritten along with the curve.
        if (existing.target == target) {
            existing.curve = std::move(curve);
            existing.step = step;
            return;
        }
    }
    curves_.push_back({std::move(target), std::move(curve), step});
}

void AnimationClip::SetFrames(std::string target, std::vector<ObjectReferenceKeyframe> keys) {
    CheckTarget(target);
    // Sorted before the lookup, so replaced and newly added tracks are both stored in time order.
    std::stable_sort(
        keys.begin(), keys.end(),
        [](const ObjectReferenceKeyframe& a, const ObjectReferenceKeyframe& b) { return a.time < b.time; });
    for (AnimationClipFrames& existing : frames_) {
        if (existing.target == target) {
            existing.keys = std::move(keys);
            return;
        }
    }
    frames_.push_back({std::move(target), std::move(keys)});
}

}  // namespace engine
