// Test kit for audio: WAV files made in code, clips of known shape, and output levels of the virtual
// output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/VirtualAudioOutput.h"
#include "engine/base/File.h"

namespace testkit {

/// A RIFF WAVE file of integer PCM samples (`bits` 8 or 16), interleaved.
inline std::vector<uint8_t> MakeWav(int32_t channels, int32_t frequency, int32_t bits,
                                    const std::vector<int32_t>& samples) {
    std::vector<uint8_t> bytes;
    const auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    const auto put16 = [&](uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t sampleBytes = static_cast<uint32_t>(bits / 8);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * sampleBytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put32(36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(static_cast<uint32_t>(channels));
    put32(static_cast<uint32_t>(frequency));
    put32(static_cast<uint32_t>(frequency * channels) * sampleBytes);
    put16(static_cast<uint32_t>(channels) * sampleBytes);
    put16(static_cast<uint32_t>(bits));
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(dataBytes);
    for (const int32_t sample : samples) {
        if (bits == 8) {
            bytes.push_back(static_cast<uint8_t>(sample + 128));
        } else {
            put16(static_cast<uint32_t>(sample) & 0xFFFFu);
        }
    }
    return bytes;
}

/// A mono clip holding `value` for `seconds` at `frequency`.
inline engine::Ref<engine::AudioClip> FlatClip(const std::string& name, double seconds, float value = 0.5f,
                                               int32_t frequency = 48000) {
    engine::AudioClipData data;
    data.frequency = frequency;
    data.frames = static_cast<int32_t>(std::llround(seconds * frequency));
    data.samples.assign(static_cast<size_t>(data.frames), value);
    return engine::AudioClip::Create(name, std::move(data));
}

/// The virtual output of the running test world.
inline engine::VirtualAudioOutput& Output() {
    engine::VirtualAudioOutput* output = engine::AudioSystem::get_virtualOutput();
    EXPECT_NE(output, nullptr) << "the virtual output is not the back end";
    static engine::VirtualAudioOutput none;
    return output != nullptr ? *output : none;
}

/// The peak of the last rendered block, rounded to 1/1000 (levels compare as numbers, not bits).
inline double LastPeak() {
    return std::round(static_cast<double>(Output().get_lastPeak()) * 1000.0) / 1000.0;
}

}  // namespace testkit
