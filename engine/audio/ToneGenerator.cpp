// Tone generation: each frame's phase is computed from its index, so long tones do not drift.
#include "engine/audio/ToneGenerator.h"

#include <cmath>

#include "engine/base/Exception.h"
#include "engine/math/DetMath.h"

namespace engine {

// Turns a wave name and a tone description into mono samples. ParseWave matches names exactly,
// including case, and leaves an unknown name to its caller. Generate checks the tone, sizes the
// buffer, then maps each frame's position within its cycle to a level and scales it by the volume.
std::optional<ToneWave> ToneGenerator::ParseWave(std::string_view name) noexcept {
    if (name == "sine") {
        return ToneWave::Sine;
    }
    if (name == "square") {
        return ToneWave::Square;
    }
    if (name == "triangle") {
        return ToneWave::Triangle;
    }
    if (name == "sawtooth") {
        return ToneWave::Sawtooth;
    }
    return std::nullopt;
}

AudioClipData ToneGenerator::Generate(const Tone& tone) {
    // The negated comparison also rejects NaN. The upper bound is half the sample rate, the
    // highest pitch the samples can represent.
    if (!(tone.hz > 0.0) || tone.hz > kFrequency / 2.0) {
        throw ArgumentError("ToneGenerator::Generate: a tone's pitch lies in (0, 24000] Hz");
    }
    if (!(tone.seconds > 0.0) || tone.seconds > kMaxSeconds) {
        throw ArgumentError("ToneGenerator::Generate: a tone lasts more than 0 and at most 600 seconds");
    }
    if (!(tone.volume >= 0.0f && tone.volume <= 1.0f)) {
        throw ArgumentError("ToneGenerator::Generate: a tone's volume lies in [0, 1]");
    }
    AudioClipData data;
    data.channels = 1;
    data.frequency = kFrequency;
    // Cannot overflow: 600 seconds make 28,800,000 frames. A length of 0.00001 seconds rounds to 0
    // and is raised to one frame below.
    data.frames = static_cast<int32_t>(std::llround(tone.seconds * kFrequency));
    if (data.frames < 1) {
        data.frames = 1;
    }
    data.samples.resize(static_cast<size_t>(data.frames));
    const double cycle = tone.hz / kFrequency;
    for (int32_t i = 0; i < data.frames; ++i) {
        const double scaled = static_cast<double>(i) * cycle;
        // At 12,000 Hz a cycle is 0.25 per frame, so the phases run 0, 0.25, 0.5, 0.75 and repeat.
        // Square then gives 1, 1, -1, -1, triangle -1, 0, 1, 0 and sawtooth -1, -0.5, 0, 0.5.
        const double phase = scaled - std::floor(scaled);  // [0, 1)
        double value = 0.0;
        switch (tone.wave) {
            case ToneWave::Sine:
                value = detmath::Sin(phase * 6.283185307179586);
                break;
            case ToneWave::Square:
                value = phase < 0.5 ? 1.0 : -1.0;
                break;
            case ToneWave::Triangle:
                value = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
                break;
            case ToneWave::Sawtooth:
                value = 2.0 * phase - 1.0;
                break;
        }
        data.samples[static_cast<size_t>(i)] = static_cast<float>(value) * tone.volume;
    }
    return data;
}

}  // namespace engine
