// Clips of a library by name.
#include "engine/animation/AnimationClipLibrary.h"

#include "engine/animation/AnimationClip.h"
#include "engine/base/Exception.h"

namespace engine {

// Clips are kept in a plain list, and Add uses Find's linear search to refuse a name already
// taken. Names are compared only at that moment; if a clip is renamed later, Find returns the
// first match in order.
void AnimationClipLibrary::Add(Ref<AnimationClip> clip) {
    if (!clip) {
        throw ArgumentError("AnimationClipLibrary::Add: the clip is null");
    }
    if (Find(clip->get_name())) {
        throw ArgumentError("AnimationClipLibrary::Add: '" + get_name() + "' already has a clip '" +
                            clip->get_name() + "'");
    }
    clips_.push_back(std::move(clip));
}

Ref<AnimationClip> AnimationClipLibrary::Find(std::string_view name) const {
    for (const Ref<AnimationClip>& clip : clips_) {
        // The null test comes first, so an empty Ref is skipped rather than dereferenced.
        if (clip && clip->get_name() == name) {
            return clip;
        }
    }
    return Ref<AnimationClip>();
}

}  // namespace engine
