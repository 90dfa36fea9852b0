// ToneGenerator: the generated clips of audio/clips.json: one wave at one pitch, mono at 48 kHz.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class ToneWave : int32_t { Sine = 0, Square = 1, Triangle = 2, Sawtooth = 3 };

/// A tone as content writes it: {hz, seconds, wave, volume}.
struct Tone {
    double hz = 440.0;
    double seconds = 1.0;
    ToneWave wave = ToneWave::Sine;
    /// Peak level, 0 to 1.
    float volume = 1.0f;
};

class ToneGenerator {
public:
    static constexpr int32_t kFrequency = 48000;
    static constexpr double kMaxSeconds = 600.0;

    /// The wave named `name` ("sine", "square", "triangle", "sawtooth"), or none.
    static std::optional<ToneWave> ParseWave(std::string_view name) noexcept;
    /// seconds x 48,000 frames (rounded, at least one) of the wave, starting at phase 0. The same tone
    /// gives the same bits everywhere. Raises `ArgumentError` for a pitch outside (0, 24,000] Hz, a length
    /// outside (0, 600] s or a volume outside [0, 1].
    static AudioClipData Generate(const Tone& tone);
};

}  // namespace engine
