// EventDefinition: one event of a bank as authored: flags, fade-out, parameters, its sound or its effects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace soundkit {

/// A parameter an instance may set; values are clamped to [min, max].
struct ParameterDefinition {
    std::string name;
    float min = 0.0f;
    float max = 0.0f;
    float defaultValue = 0.0f;
};

/// Never changed once a bank is loaded; instances and descriptions share it.
struct EventDefinition {
    /// Paths under this prefix are music: a playing snapshot scales them.
    static constexpr std::string_view kMusicPrefix = "music/";

    std::string path;
    bool oneShot = false;
    bool is3D = false;
    bool snapshot = false;
    /// Seconds a stop allowing fade-out takes.
    float fadeOut = 0.0f;
    std::vector<ParameterDefinition> parameters;
    /// The one sound (null for a silent event or a snapshot) and the clip it came from.
    std::shared_ptr<const engine::AudioClipData> sound;
    std::string clipName;
    bool loop = false;
    /// A snapshot's gain on music events while it plays.
    float musicVolume = 1.0f;

    bool IsMusic() const noexcept { return path.compare(0, kMusicPrefix.size(), kMusicPrefix) == 0; }
    /// The index of parameter `name`, or -1.
    int32_t FindParameter(std::string_view name) const noexcept {
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (parameters[i].name == name) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
};

}  // namespace soundkit
