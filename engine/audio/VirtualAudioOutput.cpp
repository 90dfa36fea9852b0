// The virtual output: exact frame counts from microseconds, so the same frames give the same samples.
#include "engine/audio/VirtualAudioOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// Converts elapsed time into output frames by comparing the total due since the start with the
// total already produced, so rounding never accumulates.
void VirtualAudioOutput::Advance(AudioMixer& mixer, int64_t micros, bool render) {
    micros_ += std::max<int64_t>(micros, 0);
    // Splitting off whole milliseconds keeps the product small. A total of 16,667 microseconds
    // gives 768 + 32 = 800 frames.
    const int64_t due = micros_ / 1000 * (AudioMixer::kSampleRate / 1000) +
                        micros_ % 1000 * (AudioMixer::kSampleRate / 1000) / 1000;
    // The cap keeps the count within int32_t; frames beyond it stay due for the next call.
    const int64_t frames = std::min<int64_t>(due - rendered_, std::numeric_limits<int32_t>::max() / 2);
    // Also empties the block when nothing is due, so the peak then reads 0.
    lastBlock_.assign(render ? static_cast<size_t>(std::max<int64_t>(frames, 0)) * AudioMixer::kChannels : 0,
                      0.0f);
    if (frames <= 0) {
        return;
    }
    if (render) {
        mixer.Render(lastBlock_.data(), static_cast<int32_t>(frames));
    } else {
        mixer.Skip(static_cast<int32_t>(frames));
    }
    rendered_ += frames;
}

float VirtualAudioOutput::get_lastPeak() const noexcept {
    float peak = 0.0f;
    for (const float sample : lastBlock_) {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

}  // namespace engine
