// Animator sampling: binding clip tracks to objects below the animator, evaluating them at the state
// times and writing the values, layers blended by weight.
#include <algorithm>
#include <map>
#include <utility>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/base/Arithmetic.h"
#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {
namespace {

// Turns the times of the animator's states into property values on objects. Clip tracks are bound
// to targets and given slot numbers, and tracks of different clips that drive the same property
// share a slot. Sample evaluates the clips layer by layer, folds the layers into one result per
// slot, then writes the results, with rotations last. Stamps mark which slots were filled in the
// current pass, so the arrays are reused without clearing. A false result means a callback cut the
// update short.
float SampleTime(const AnimationClip& clip, float time) {
    const float length = clip.get_length();
    return clip.get_isLooping() ? Mathf::Repeat(time, length) : std::clamp(time, 0.0f, length);
}

// A stepped track holds the value of the last key at or before the time, so its keys must be in
// ascending time order. With value 1 at time 0 and value 5 at time 1, time 0.9 gives 1 and time 1
// gives 5. Before the first key the first value is used, and no keys give 0.
float Evaluate(const AnimationClipCurve& track, float time) {
    if (!track.step) {
        return track.curve.Evaluate(time);
    }
    const std::vector<Keyframe>& keys = track.curve.get_keys();
    if (keys.empty()) {
        return 0.0f;
    }
    float value = keys.front().value;
    for (const Keyframe& key : keys) {
        if (key.time > time) {
            break;
        }
        value = key.value;
    }
    return value;
}

// Follows the same hold rule as a stepped number track; an empty track gives null.
Ref<Object> FrameAt(const AnimationClipFrames& track, float time) {
    if (track.keys.empty()) {
        return Ref<Object>();
    }
    Ref<Object> value = track.keys.front().value;
    for (const ObjectReferenceKeyframe& key : track.keys) {
        if (key.time > time) {
            break;
        }
        value = key.value;
    }
    return value;
}

// Matches the vector name, a dot and x, y or z: localPosition.y against localPosition sets axis to
// 1. On a mismatch axis is left alone, so Bind can try several names in turn.
bool AxisOf(std::string_view property, std::string_view vector, int32_t& axis) {
    if (property.size() != vector.size() + 2 || property.substr(0, vector.size()) != vector ||
        property[vector.size()] != '.') {
        return false;
    }
    const char part = property.back();
    if (part < 'x' || part > 'z') {
        return false;
    }
    axis = part - 'x';
    return true;
}

// Returns a reference so that callers can assign one component. The axis must be 0 to 2, as AxisOf
// yields.
float& Axis(Vector3& vector, int32_t axis) {
    return axis == 0 ? vector.x : (axis == 1 ? vector.y : vector.z);
}

}  // namespace

// Resolves a track's target text to an object, a property and a kind. A track that cannot be
// resolved raises no error: it comes back without a target or a usable kind, and Sample passes
// over it.
Animator::Binding Animator::Bind(const std::string& target, bool objectTrack) const {
    Binding binding;
    const std::optional<AnimationBindingTarget> parsed = AnimationBindingTarget::Parse(target);
    if (!parsed) {
        return binding;
    }
    Ref<GameObject> object = get_gameObject();
    if (!parsed->path.empty()) {
        const Ref<Transform> found = get_transform()->Find(parsed->path);
        if (!found) {
            return binding;
        }
        object = found->get_gameObject();
    }
    // Type and property together form one half of the slot key; BindingsOf adds the target's id as
    // the other.
    binding.property = parsed->type + "." + parsed->property;
    using Kind = Binding::Kind;
    if (parsed->type == "Transform") {
        if (objectTrack) {
            return binding;
        }
        if (AxisOf(parsed->property, "localPosition", binding.axis)) {
            binding.kind = Kind::Position;
        } else if (AxisOf(parsed->property, "localEulerAngles", binding.axis)) {
            binding.kind = Kind::Euler;
        } else if (AxisOf(parsed->property, "localScale", binding.axis)) {
            binding.kind = Kind::Scale;
        }
        binding.target = object->get_transform();
        return binding;
    }
    if (parsed->type == "GameObject") {
        if (!objectTrack && parsed->property == "active") {
            binding.kind = Kind::Active;
            binding.target = object;
        }
        return binding;
    }
    const TypeInfo* type = TypeRegistry::Find(parsed->type);
    const Ref<Component> component = type != nullptr ? object->GetComponent(*type) : Ref<Component>();
    if (!component) {
        return binding;
    }
    binding.target = component;
    if (parsed->property == "enabled" && component.As<Behaviour>() && !objectTrack) {
        binding.kind = Kind::Enabled;
        return binding;
    }
    std::optional<FieldBinding> field = FieldBinder::Bind(component->GetType(), parsed->property);
    if (!field) {
        return binding;
    }
    switch (field->get_kind()) {
        case FieldKind::Float:
            binding.kind = Kind::Float;
            break;
        case FieldKind::Int32:
            binding.kind = Kind::Int;
            break;
        case FieldKind::Bool:
            binding.kind = Kind::Bool;
            break;
        case FieldKind::ObjectRef:
            binding.kind = Kind::Object;
            break;
        default:
            break;
    }
    // Keeps the track and the field in step: a number curve on an object field, or object frames
    // on a number field, becomes None and is not sampled.
    if ((binding.kind == Kind::Object) != objectTrack) {
        binding.kind = Kind::None;
    }
    binding.field = std::move(field);
    return binding;
}

// Binds a clip on first use and keeps the result under its object id, unresolved tracks included,
// so those are not searched for again while the entry exists. Curves come first and frames after
// them, an order Sample depends on.
const std::vector<Animator::Binding>& Animator::BindingsOf(const AnimationClip& clip) {
    const auto found = bindings_.find(clip.GetObjectId());
    if (found != bindings_.end()) {
        return found->second;
    }
    std::vector<Binding> bound;
    for (const AnimationClipCurve& track : clip.get_curves()) {
        bound.push_back(Bind(track.target, false));
    }
    for (const AnimationClipFrames& track : clip.get_frames()) {
        bound.push_back(Bind(track.target, true));
    }
    for (Binding& binding : bound) {
        const auto key = std::make_pair(binding.target.get_id(), binding.property);
        // A new key takes the current number of keys as its slot, giving 0, 1, 2 without gaps, so
        // slots can index plain arrays. An existing key keeps its number, which is how two clips
        // come to share a slot.
        binding.slot = slotIds_.try_emplace(key, static_cast<int32_t>(slotIds_.size())).first->second;
    }
    return bindings_.emplace(clip.GetObjectId(), std::move(bound)).first->second;
}

bool Animator::Sample() {
    using Kind = Binding::Kind;
    const AnimatorController* graph = Graph();
    if (graph == nullptr) {
        return true;
    }
    // Slots are met in this update's order (layer by layer, the current state's clip before the next
    // one's, tracks in clip order), which is the order properties are written in.
    if (++sampleStamp_ == 0) {
        // The stamp has wrapped to 0, and old marks could equal a stamp that is about to be used
        // again. Clearing them and restarting at 1 keeps 0 free to mean not seen.
        for (SampleSlot& slot : sampleSlots_) {
            slot.seen = 0;
        }
        sampleStamp_ = 1;
    }
    sampleOrder_.clear();
    const auto blendable = [](Kind kind) {
        return kind == Kind::Position || kind == Kind::Euler || kind == Kind::Scale || kind == Kind::Float;
    };

    for (size_t layer = 0; layer < layers_.size(); ++layer) {
        const LayerRuntime runtime = layers_[layer];
        if (runtime.current < 0 || !runtime.entered) {
            continue;
        }
        // The bottom layer has nothing under it to blend with, so its defaultWeight is not read.
        const float weight = layer == 0 ? 1.0f : Mathf::Clamp01(graph->get_layers()[layer].defaultWeight);
        // The share of the next state: 0 without a transition, and 1 for one of zero duration,
        // which also avoids the division. At 0.1 s into a 0.4 s blend it is 0.25.
        const float blend = runtime.next < 0 ? 0.0f
                            : runtime.blendDuration > 0.0f
                                ? Mathf::Clamp01(runtime.blendElapsed / runtime.blendDuration)
                                : 1.0f;
        if (++layerStamp_ == 0) {
            for (LayerValue& value : layerValues_) {
                value.seen = 0;
            }
            layerStamp_ = 1;
        }
        layerSlots_.clear();
        const auto gather = [&](int32_t state, StateTime time, bool isNext) {
            const Ref<AnimationClip> handle = ClipOf(static_cast<int32_t>(layer), state);
            const AnimationClip* clip = handle.Get();
            if (clip == nullptr) {
                return;
            }
            const float at =
                SampleTime(*clip, clip->get_isLooping() ? time.local : time.Seconds(clip->get_length()));
            const std::vector<Binding>& bound = BindingsOf(*clip);
            // Must follow BindingsOf, which can hand out new slot numbers, and precede the loop,
            // which holds references into both arrays.
            if (sampleSlots_.size() < slotIds_.size()) {
                sampleSlots_.resize(slotIds_.size());
                layerValues_.resize(slotIds_.size());
            }
            const std::vector<AnimationClipCurve>& curves = clip->get_curves();
            const std::vector<AnimationClipFrames>& frames = clip->get_frames();
            for (size_t i = 0; i < bound.size(); ++i) {
                const Binding& binding = bound[i];
                if (binding.kind == Kind::None || !binding.target) {
                    continue;
                }
                const auto at_slot = static_cast<size_t>(binding.slot);
                SampleSlot& slot = sampleSlots_[at_slot];
                // The first track to reach this slot in this update claims it. The slot points at
                // that binding until the write pass, so the bindings must stay in place until
                // then.
                if (slot.seen != sampleStamp_) {
                    slot = SampleSlot{&binding, false, 0.0f, Ref<Object>(), sampleStamp_};
                    sampleOrder_.push_back(binding.slot);
                }
                LayerValue& value = layerValues_[at_slot];
                if (value.seen != layerStamp_) {
                    value = LayerValue();
                    value.seen = layerStamp_;
                    layerSlots_.push_back(binding.slot);
                }
                // Bindings list curves before frames: with three curves, index 4 is frame track 1.
                if (i < curves.size()) {
                    (isNext ? value.next : value.current) = Evaluate(curves[i], at);
                } else {
                    (isNext ? value.nextObject : value.currentObject) =
                        FrameAt(frames[i - curves.size()], at);
                }
                (isNext ? value.hasNext : value.hasCurrent) = true;
            }
        };
        gather(runtime.current, runtime.time, false);
        if (runtime.next >= 0) {
            gather(runtime.next, runtime.nextTime, true);
        }
        for (const int32_t index : layerSlots_) {
            const LayerValue& value = layerValues_[static_cast<size_t>(index)];
            SampleSlot& slot = sampleSlots_[static_cast<size_t>(index)];
            const bool smooth = blendable(slot.binding->kind);
            // A property driven by just one of the two states takes that state's value whole. When
            // both drive it, smooth kinds blend, so 2 and 6 at 0.25 give 3, while the others take
            // the next state's value as soon as the transition starts.
            float number = value.hasNext ? value.next : value.current;
            if (smooth && value.hasCurrent && value.hasNext) {
                number = value.current + (value.next - value.current) * blend;
            }
            const Ref<Object> object = value.hasNext ? value.nextObject : value.currentObject;
            if (!slot.has) {
                // No lower layer has set this property, so there is nothing to mix with and the
                // value is taken whole, whatever the weight above the threshold.
                if (layer == 0 || (smooth ? weight > 0.0f : weight > 0.5f)) {
                    slot.has = true;
                    slot.number = number;
                    slot.object = object;
                }
            } else if (smooth) {
                // Moves the result of the lower layers towards this one: 4 with a layer value of 8
                // at weight 0.25 becomes 5.
                slot.number = slot.number + (number - slot.number) * weight;
            } else if (weight > 0.5f) {
                slot.number = number;
                slot.object = object;
            }
        }
    }

    // Euler angles are written whole per transform, once every axis of it is known.
    rotations_.clear();
    for (size_t i = 0; i < sampleOrder_.size(); ++i) {
        const SampleSlot& slot = sampleSlots_[static_cast<size_t>(sampleOrder_[i])];
        if (!slot.has) {
            continue;
        }
        const Binding& binding = *slot.binding;
        Object* target = binding.target.Get();
        if (target == nullptr) {
            continue;
        }
        // Guards one property at a time, so a failed write does not stop those after it.
        try {
            switch (binding.kind) {
                case Kind::Position: {
                    auto* transform = static_cast<Transform*>(target);
                    Vector3 position = transform->get_localPosition();
                    // One axis is replaced in a fresh copy, so axes without a track keep the
                    // object's own value.
                    Axis(position, binding.axis) = slot.number;
                    transform->set_localPosition(position);
                    break;
                }
                case Kind::Scale: {
                    auto* transform = static_cast<Transform*>(target);
                    Vector3 scale = transform->get_localScale();
                    Axis(scale, binding.axis) = slot.number;
                    transform->set_localScale(scale);
                    break;
                }
                case Kind::Euler: {
                    const Ref<Transform> transform(static_cast<Transform*>(target));
                    auto found = std::find_if(rotations_.begin(), rotations_.end(),
                                              [&](const auto& entry) { return entry.first == transform; });
                    if (found == rotations_.end()) {
                        // Angles are read once per transform, before any axis is changed. Going
                        // through the rotation after each axis could yield different angles for
                        // the same orientation and upset the axes already set.
                        rotations_.emplace_back(transform, transform->get_localEulerAngles());
                        // emplace_back may move the elements, so the iterator is taken anew.
                        found = rotations_.end() - 1;
                    }
                    Axis(found->second, binding.axis) = slot.number;
                    break;
                }
                case Kind::Active:
                    static_cast<GameObject*>(target)->SetActive(slot.number > 0.5f);
                    break;
                case Kind::Enabled:
                    static_cast<Behaviour*>(target)->set_enabled(slot.number > 0.5f);
                    break;
                case Kind::Float:
                    binding.field->SetFloat(*target, slot.number);
                    break;
                case Kind::Int:
                    // Rounds to the nearest integer with halves going up: 2.5 becomes 3 and -2.5
                    // becomes -2.
                    binding.field->SetInt(*target, FloorToInt32(static_cast<double>(slot.number) + 0.5));
                    break;
                case Kind::Bool:
                    binding.field->SetBool(*target, slot.number > 0.5f);
                    break;
                case Kind::Object:
                    binding.field->SetObject(*target, slot.object);
                    break;
                case Kind::None:
                    break;
            }
        } catch (const Exception&) {
            // A value the property cannot take (an object of another type, a list index gone) is skipped
            // like an unresolved binding.
        }
        // Switching an object or a component runs callbacks, which may rebuild this animator (and its
        // bindings): then nothing more is read.
        if ((binding.kind == Kind::Active || binding.kind == Kind::Enabled) && !Alive()) {
            // The rotations collected so far are left unwritten as well.
            return false;
        }
    }
    for (const auto& [transform, euler] : rotations_) {
        if (transform) {
            transform->set_localRotation(Quaternion::Euler(euler));
        }
    }
    return true;
}

}  // namespace engine
