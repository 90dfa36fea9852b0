// Audio clips: checked sample data behind an asset object.
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"

namespace engine {

// Turns raw sample data into a clip object, checking it completely before the object exists, so a
// clip with data holds counts and samples that agree. The data is then frozen behind a shared
// pointer to const, and the length is worked out from it on demand.
Ref<AudioClip> AudioClip::Create(std::string name, AudioClipData data) {
    if (data.frames <= 0 || (data.channels != 1 && data.channels != 2) || data.frequency <= 0 ||
        data.frequency > 384000) {
        throw ArgumentError(
            "AudioClip::Create: '" + name + "' needs frames, 1 or 2 channels and a frequency (" +
            NumberText::Format(data.frames) + " frames, " + NumberText::Format(data.channels) +
            " channels, " + NumberText::Format(data.frequency) + " Hz)");
    }
    // Both factors are widened before the multiplication, so a long stereo clip cannot overflow
    // int32_t. 3 stereo frames need 6 samples.
    if (data.samples.size() != static_cast<size_t>(data.frames) * static_cast<size_t>(data.channels)) {
        throw ArgumentError("AudioClip::Create: '" + name + "' has " +
                            NumberText::Format(data.samples.size()) + " samples for " +
                            NumberText::Format(data.frames) + " frames");
    }
    for (const float sample : data.samples) {
        if (!std::isfinite(sample)) {
            throw ArgumentError("AudioClip::Create: '" + name + "' has a sample that is not a finite number");
        }
    }
    Ref<AudioClip> clip = NewObject<AudioClip>();
    clip->set_name(std::move(name));
    clip->data_ = std::make_shared<const AudioClipData>(std::move(data));
    return clip;
}

float AudioClip::get_length() const noexcept {
    if (!data_) {
        return 0.0f;
    }
    // The division runs in double and only its result is narrowed: 24000 frames at 48000 Hz give
    // 0.5.
    return static_cast<float>(static_cast<double>(data_->frames) / static_cast<double>(data_->frequency));
}

}  // namespace engine
