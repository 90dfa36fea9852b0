// ProjectSettings: declared tags, layer names, the layer collision matrix, 2D query switches and the
// execution order (the project file fills them).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TypeInfo;

/// Process-wide project settings; tests fill them directly.
class ProjectSettings {
public:
    static constexpr const char* kUntaggedTag = "Untagged";
    static constexpr const char* kMainCameraTag = "MainCamera";
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 6;

    /// Declares the project's tags (besides `Untagged` and `MainCamera`); an empty or repeated name
    /// raises `ArgumentError`.
    static void set_tags(std::vector<std::string> value);
    /// Every declared tag, the built-ins first.
    static std::vector<std::string> get_tags();
    static bool IsTagDeclared(std::string_view tag) noexcept;

    /// Names layer `layer` (6..31; 0 `Default` and 5 `UI` are built in, 1-4 reserved); raises
    /// `ArgumentOutOfRangeError` outside 6..31 and `ArgumentError` for a name another layer has.
    /// An empty name clears the layer.
    static void SetLayerName(int32_t layer, std::string name);
    /// The layer's name, "" when unnamed or out of range.
    static const std::string& GetLayerName(int32_t layer) noexcept;
    /// The layer named `name`, or -1.
    static int32_t NameToLayer(std::string_view name) noexcept;

    /// Whether layers `layer1` and `layer2` ignore each other (the matrix is symmetric; no pair is ignored
    /// by default); raises `ArgumentOutOfRangeError` for a layer outside 0..31.
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);
    /// Sets the pair in both directions; raises `ArgumentOutOfRangeError` like the getter.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore);

    /// The `physics` block: whether 2D queries report trigger colliders, and colliders containing the
    /// query's start (both on by default).
    static bool get_queriesHitTriggers() noexcept;
    static void set_queriesHitTriggers(bool value) noexcept;
    static bool get_queriesStartInColliders() noexcept;
    static void set_queriesStartInColliders(bool value) noexcept;

    /// Class names whose components go first in activation batches, in list order.
    static void set_executionOrder(std::vector<std::string> value);
    static const std::vector<std::string>& get_executionOrder() noexcept;
    /// The place of the nearest listed class among `type` and its bases; unlisted: the list's length.
    static int32_t ExecutionOrderOf(const TypeInfo& type) noexcept;

    /// Back to the built-ins only (between tests).
    static void Reset();
};

}  // namespace engine
