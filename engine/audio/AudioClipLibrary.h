// AudioClipLibrary: the clips of one clip-library file (audio/clips.json), each also a sub-asset by name.
#pragma once

#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class AudioClip;

class AudioClipLibrary final : public Object {
    ENGINE_TYPE(AudioClipLibrary, Object, "Engine.AudioClipLibrary")

public:
    AudioClipLibrary() = default;

    /// The clips in file order.
    const std::vector<Ref<AudioClip>>& get_clips() const noexcept { return clips_; }
    /// Appends a clip; null raises `ArgumentError`.
    void Add(Ref<AudioClip> clip);
    /// The first clip named `name`, or null.
    Ref<AudioClip> Find(std::string_view name) const;

private:
    std::vector<Ref<AudioClip>> clips_;
};

}  // namespace engine
