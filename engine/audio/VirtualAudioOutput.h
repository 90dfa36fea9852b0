// VirtualAudioOutput: the headless back end: renders the mixer by the frames' unscaled time, on the main
// thread, and keeps what it rendered last so tests can measure it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace engine {

class VirtualAudioOutput {
public:
    /// Renders as many output frames as `micros` more microseconds hold (counted exactly: 48 frames per
    /// millisecond, the remainder carried), keeping them as the last block; with `render` false only
    /// advances the mixer by them (the null output). Negative counts as 0.
    void Advance(AudioMixer& mixer, int64_t micros, bool render = true);

    /// The frames the last `Advance` rendered, stereo interleaved.
    const std::vector<float>& get_lastBlock() const noexcept { return lastBlock_; }
    /// The largest absolute sample of the last block.
    float get_lastPeak() const noexcept;
    /// Output frames rendered so far.
    int64_t get_framesRendered() const noexcept { return rendered_; }

private:
    int64_t micros_ = 0;
    int64_t rendered_ = 0;
    std::vector<float> lastBlock_;
};

}  // namespace engine
