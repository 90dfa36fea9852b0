// AudioClip: sampled sound, as the mixer plays it: float frames of one or two channels at a frequency.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

/// A clip's samples. Shared by the clip and every voice playing it, and never changed once made, so the
/// mixer thread may read it while the clip object goes away.
struct AudioClipData {
    /// Samples per channel.
    int32_t frames = 0;
    /// 1 (mono) or 2 (stereo, left first).
    int32_t channels = 1;
    /// Frames per second.
    int32_t frequency = 48000;
    /// `frames` x `channels` values in [-1, 1], interleaved.
    std::vector<float> samples;
};

/// A clip asset (the clip library of audio/clips.json makes them, tests with `Create`).
class AudioClip final : public Object {
    ENGINE_TYPE(AudioClip, Object, "Engine.AudioClip")

public:
    AudioClip() = default;

    /// A clip named `name` holding `data`. Raises `ArgumentError` unless it has at least one frame, 1 or
    /// 2 channels, a frequency from 1 to 384,000 and exactly frames x channels samples, all finite.
    static Ref<AudioClip> Create(std::string name, AudioClipData data);

    /// Seconds one pass takes: `samples` / `frequency` (0 for a clip without data).
    float get_length() const noexcept;
    /// Samples per channel.
    int32_t get_samples() const noexcept { return data_ ? data_->frames : 0; }
    int32_t get_channels() const noexcept { return data_ ? data_->channels : 0; }
    int32_t get_frequency() const noexcept { return data_ ? data_->frequency : 0; }

    /// The samples (null for a clip without data).
    const std::shared_ptr<const AudioClipData>& get_data() const noexcept { return data_; }

private:
    std::shared_ptr<const AudioClipData> data_;
};

}  // namespace engine
