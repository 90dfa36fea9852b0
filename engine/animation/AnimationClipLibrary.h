// AnimationClipLibrary: the clips of one clip-library file, which controllers name their states' clips from.
#pragma once

#include <string_view>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class AnimationClip;

/// An asset holding clips in file order; each clip is also a sub-asset of its file by name.
class AnimationClipLibrary final : public Object {
    ENGINE_TYPE(AnimationClipLibrary, Object, "Engine.AnimationClipLibrary")

public:
    AnimationClipLibrary() = default;

    const std::vector<Ref<AnimationClip>>& get_clips() const noexcept { return clips_; }
    /// Appends a clip; null or a name already in the library raises `ArgumentError`.
    void Add(Ref<AnimationClip> clip);
    /// The clip named `name`, or null.
    Ref<AnimationClip> Find(std::string_view name) const;

private:
    std::vector<Ref<AnimationClip>> clips_;
};

}  // namespace engine
