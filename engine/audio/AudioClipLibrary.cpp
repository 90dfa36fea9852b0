// Clips of a library by name.
#include "engine/audio/AudioClipLibrary.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Exception.h"

namespace engine {

// Keeps clips in the order they were added and searches them one by one; duplicate names are
// accepted, and the earlier clip then hides the later one.
void AudioClipLibrary::Add(Ref<AudioClip> clip) {
    if (!clip) {
        throw ArgumentError("AudioClipLibrary::Add: the clip is null");
    }
    clips_.push_back(std::move(clip));
}

Ref<AudioClip> AudioClipLibrary::Find(std::string_view name) const {
    for (const Ref<AudioClip>& clip : clips_) {
        if (clip && clip->get_name() == name) {
            return clip;
        }
    }
    return Ref<AudioClip>();
}

}  // namespace engine
