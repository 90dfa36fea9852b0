// CommonUtils: the game's static helpers: rounding, messages by name, component collection, vector
// forms, scene-graph and animator helpers, categorised log lines and traces, downloads and hashing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/base/Text.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/Variant.h"
#include "game/core/FixInt2.h"
#include "game/core/FixInt3.h"

namespace engine {
class Animator;
class AnimatorOverrideController;
class AnimationClip;
class BinaryReader;
class BinaryWriter;
class Collider2D;
}  // namespace engine

namespace game {

/// Main thread only unless a member says otherwise.
class CommonUtils {
public:
    // Rounding and segment tests.

    /// v rounded to two decimals in double, ties toward zero (0.125 gives 0.12, -0.125 gives -0.12);
    /// infinities pass unchanged.
    static float Round2Decimals(float v) noexcept;
    /// u.x v.y - u.y v.x.
    static float Cross2D(const engine::Vector2& u, const engine::Vector2& v) noexcept;
    /// True when segments a-b and e-g meet; touching and collinear ones count.
    static bool SegmentsIntersect(const engine::Vector2& a, const engine::Vector2& b,
                                  const engine::Vector2& e, const engine::Vector2& g) noexcept;
    /// True when segment a-b crosses an edge of the collider's bounds or lies wholly inside them.
    static bool SegmentHitsBounds(const engine::Ref<engine::Collider2D>& collider, const engine::Vector2& a,
                                  const engine::Vector2& b);

    // Messages by name and component collection.

    /// The argument list of a message without arguments.
    static const std::vector<engine::Variant> noArgs;

    /// Calls `name(args)` on every script component of `target` that registered such a method (exact
    /// argument kinds, found on its class or a base below the script base), inactive objects and
    /// disabled components included. A single empty text counts as no arguments. A receiver's exception
    /// propagates and ends the delivery; a null target raises `NullReferenceError`.
    static void InvokeOnComponents(const engine::Ref<engine::GameObject>& target, std::string_view name,
                                   std::span<const engine::Variant> args);
    /// `InvokeOnComponents` on the component's game object.
    static void InvokeOnComponentsOf(const engine::Ref<engine::Component>& component, std::string_view name,
                                     std::span<const engine::Variant> args);
    /// `InvokeOnComponents` on `target` and, depth first in sibling order, on every descendant that is
    /// active itself (an inactive child's subtree gets nothing; an inactive `target` gets nothing).
    static void BroadcastRecursive(const engine::Ref<engine::GameObject>& target, std::string_view name,
                                   std::span<const engine::Variant> args);
    /// `BroadcastRecursive` from the component's game object.
    static void BroadcastRecursiveFrom(const engine::Ref<engine::Component>& component, std::string_view name,
                                       std::span<const engine::Variant> args);

    /// Appends the T components of `transform`'s object (always, active or not), then recurses into the
    /// children in sibling order, skipping children not active themselves unless `includeInactive`.
    template <typename T>
    static void CollectComponentsRecursive(const engine::Ref<engine::Transform>& transform,
                                           std::vector<engine::Ref<T>>& list, bool includeInactive) {
        const engine::Ref<engine::GameObject> owner = transform->get_gameObject();
        for (const engine::Ref<T>& component : owner->template GetComponents<T>()) {
            list.push_back(component);
        }
        for (int32_t i = 0; i < transform->get_childCount(); ++i) {
            const engine::Ref<engine::Transform> child = transform->GetChild(i);
            if (includeInactive || child->get_gameObject()->get_activeSelf()) {
                CollectComponentsRecursive(child, list, includeInactive);
            }
        }
    }
    /// Collects as `CollectComponentsRecursive` from `root`, then calls `callback` with each, in order.
    template <typename T>
    static void CollectComponentsInChildren(const engine::Ref<engine::GameObject>& root,
                                            const std::function<void(const engine::Ref<T>&)>& callback,
                                            bool includeInactive) {
        const std::vector<engine::Ref<T>> found = GetComponentsInChildrenList<T>(root, includeInactive);
        for (size_t i = 0; i < found.size(); ++i) {
            callback(found[i]);
        }
    }
    /// A new list collected as `CollectComponentsRecursive` from `root`.
    template <typename T>
    static std::vector<engine::Ref<T>> GetComponentsInChildrenList(
        const engine::Ref<engine::GameObject>& root, bool includeInactive) {
        std::vector<engine::Ref<T>> found;
        CollectComponentsRecursive<T>(root->get_transform(), found, includeInactive);
        return found;
    }

    /// The value of the first entry named `name` (ordinal), or null. Entries are records with `name` and
    /// `value` fields (`NamedObject` and its like).
    template <typename Entry>
    static auto FindValueByName(const std::vector<Entry>& table, std::string_view name)
        -> std::remove_cvref_t<decltype(table.front().value)> {
        for (const Entry& entry : table) {
            if (entry.name == name) {
                return entry.value;
            }
        }
        return {};
    }
    /// The name of the first entry whose value is `value` (engine equality), or "".
    template <typename Entry, typename V>
    static std::string FindNameByValue(const std::vector<Entry>& table, const V& value) {
        for (const Entry& entry : table) {
            if (entry.value == value) {
                return entry.name;
            }
        }
        return {};
    }
    /// The first element whose `name` is `name` (ordinal), or null.
    template <typename Element>
    static const Element* FindByNameInList(const std::vector<Element>& list, std::string_view name) {
        for (const Element& element : list) {
            if (element.name == name) {
                return &element;
            }
        }
        return nullptr;
    }
    /// Sets `value` to the member named exactly `text` (case-sensitive, no numbers) and returns true;
    /// otherwise `value` = `fallback` and false.
    template <typename E>
    static bool ParseEnumOrDefault(std::string_view text, E& value, E fallback) {
        value = fallback;
        return engine::EnumTryParseName(text, value);
    }
    /// An independent copy of a data record (records hold values and engine handles only).
    template <typename T>
    static T DeepCopy(const T& value) {
        return T(value);
    }

    // Binary and text forms of vectors.

    static void WriteFixInt2(engine::BinaryWriter& writer, const FixInt2& value);
    static FixInt2 ReadFixInt2(engine::BinaryReader& reader);
    static void WriteFixInt3(engine::BinaryWriter& writer, const FixInt3& value);
    static FixInt3 ReadFixInt3(engine::BinaryReader& reader);
    static void WriteVector3(engine::BinaryWriter& writer, const engine::Vector3& value);
    static engine::Vector3 ReadVector3(engine::BinaryReader& reader);
    static void WriteQuaternion(engine::BinaryWriter& writer, const engine::Quaternion& value);
    static engine::Quaternion ReadQuaternion(engine::BinaryReader& reader);
    /// The position number format: three decimals, "." as the decimal point ("-1.250"), whatever the
    /// process locale. Object keys and vector texts use it for x and y.
    static std::string FormatPosition(float value);
    /// The depth number format: two decimals, "." as the decimal point ("10.00").
    static std::string FormatDepth(float value);
    /// "x,y,z": x and y in the position format, z in the depth format.
    static std::string Vector3ToString(const engine::Vector3& value);
    /// The first three comma-separated numbers; fewer raise `IndexOutOfRangeError`, a piece that is not
    /// a number `FormatError`.
    static engine::Vector3 ParseVector3(std::string_view text);
    /// "count,time,value,mode,in,out,..." per key, the floats in their general form.
    static std::string CurveToText(const engine::AnimationCurve& curve);
    /// The curve of a `CurveToText` text; missing pieces raise `IndexOutOfRangeError`.
    static engine::AnimationCurve CurveFromText(std::string_view text);
    /// Each component through `Round2Decimals`.
    static engine::Vector3 RoundVector3(const engine::Vector3& value) noexcept;
    static engine::Vector2 RoundVector2(const engine::Vector2& value) noexcept;

    // Ground probe and scene-graph helpers.

    /// The layer every ground probe casts against.
    static constexpr const char* kGroundLayerName = "Ground";
    /// Casts a ray straight down from 0.5 above `position` (9999 above with `fromFarAbove`), unlimited,
    /// at every depth, against the ground layer. On a hit `groundPoint` takes the hit's y (x and z stay)
    /// and the hit collider's object is returned; otherwise `groundPoint` = `position` and null.
    static engine::Ref<engine::GameObject> ProbeGround(const engine::Vector3& position, bool fromFarAbove,
                                                       engine::Vector3& groundPoint);
    /// `position` with y on the ground found by `ProbeGround`, or unchanged.
    static engine::Vector3 SnapToGround(const engine::Vector3& position);
    /// The box from the smallest minimum to the largest maximum of the bounds of every renderer under
    /// `target` (inactive subtrees only with `includeInactive`). Without renderers it is empty: its
    /// minimum lies above its maximum on every axis, so every overlap and visibility test fails.
    static engine::Bounds GetRendererBounds(const engine::Ref<engine::GameObject>& target,
                                            bool includeInactive);
    /// rotation x (point - pivot) + pivot.
    static engine::Vector3 RotatePointAroundPivot(const engine::Vector3& point, const engine::Vector3& pivot,
                                                  const engine::Quaternion& rotation) noexcept;
    /// Tags `target` and every descendant, inactive ones included, depth first.
    static void SetTagRecursive(const engine::Ref<engine::GameObject>& target, std::string_view tag);
    /// The direct children, or every descendant with `recursive`.
    static int32_t CountChildren(const engine::Ref<engine::GameObject>& target, bool recursive);
    /// The nearest ancestor (not the component's own object) on layer `layerName`, or null.
    static engine::Ref<engine::Transform> FindParentOnLayer(const engine::Ref<engine::Component>& component,
                                                            std::string_view layerName);

    // Animator helpers.

    /// Clip slots may be named "<prefix><action>" as well as "<action>".
    static constexpr const char* kClipPrefix = "unit_";
    /// The variant of an action's clip is "<action><suffix>".
    static constexpr const char* kClipSuffix = "_alt";
    /// True when the animator has a parameter named exactly `name`.
    static bool HasParameter(const engine::Ref<engine::Animator>& animator, std::string_view name);
    /// Resets every trigger parameter; other kinds stay.
    static void ResetAllTriggers(const engine::Ref<engine::Animator>& animator);
    /// True when the first slot named `action` (with the suffix when `useSuffix`), or the prefix and
    /// that name, plays a clip other than its base clip.
    static bool IsClipOverridden(const engine::Ref<engine::AnimatorOverrideController>& controller,
                                 std::string_view action, bool useSuffix);
    /// Makes the last slot named `action` or prefix + `action` play `clip`; nothing when none matches.
    static void SetOverrideClip(const engine::Ref<engine::AnimatorOverrideController>& controller,
                                std::string_view action, const engine::Ref<engine::AnimationClip>& clip);
    /// Seconds of the current state on `layer`; 1 when that length is infinite.
    static float GetCurrentStateLength(const engine::Ref<engine::Animator>& animator, int32_t layer);

    // Log categories, traces, downloads and hashing.

    /// The category of `Log`; the game root mutes it at start-up.
    static constexpr const char* kDefaultCategory = "Game";
    /// Writes "CommonUtils::LogCategory: <category> | <message>" at the information level unless the
    /// category is muted.
    static void LogCategory(std::string_view message, std::string_view category);
    /// `LogCategory` in the default category.
    static void Log(std::string_view message);
    /// Drops the category's lines from now on (for the rest of the run).
    static void MuteCategory(std::string_view category);
    /// The master switch of the trace buffers (off at start).
    static void SetTracing(bool on);
    /// With tracing on, keeps `message` and the current call stack under `id` (a tick number).
    static void Trace(std::string_view message, int32_t id);
    /// With tracing on, forgets the lines of `id`.
    static void ClearTrace(int32_t id);
    /// Forgets every trace line, tracing on or off.
    static void ClearTraces();
    /// With tracing on, logs a header, the id, each kept line and a footer, one entry each.
    static void DumpTraces(int32_t id);
    /// Fetches `url` (a file path or address) with a blocking request on the calling thread. A failed
    /// request logs its error text and gives no value (never the body of a failed response).
    static std::optional<std::string> DownloadText(std::string_view url);
    static std::optional<std::vector<uint8_t>> DownloadBytes(std::string_view url);
    /// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hex digits. Frozen: stored preference
    /// keys depend on it.
    static std::string Md5Hex(std::string_view text);
};

}  // namespace game
