// WavDecoder: WAV files to clip data through SDL2's reader and converter.
#pragma once

#include <cstdint>
#include <span>

#include "engine/audio/AudioClip.h"

namespace engine {

class WavDecoder {
public:
    /// Files above this size are refused before SDL reads them.
    static constexpr size_t kMaxBytes = 64u * 1024u * 1024u;

    /// Decodes a whole WAV file (any format SDL reads: PCM 8-32 bit, float, ADPCM, a-law, mu-law) into
    /// float frames at the file's own frequency; more than two channels are mixed down to two. Raises
    /// `FormatError` with the reason for bytes that are not such a file, hold no frames, are too large or
    /// have a chunk longer than the bytes left (nothing is allocated from such a length).
    static AudioClipData Decode(std::span<const uint8_t> bytes);
};

}  // namespace engine
