// WAV decoding: SDL_LoadWAV_RW reads the file, SDL_ConvertAudio turns it into 32-bit float frames.
#include "engine/audio/WavDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Frees what SDL_LoadWAV_RW allocated.
struct WavBuffer {
    // SDL_LoadWAV_RW fills both fields; the destructor then frees the data on every exit from
    // Decode, exceptions included.
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~WavBuffer() {
        if (data != nullptr) {
            SDL_FreeWAV(data);
        }
    }
};

// Reads little-endian whatever the host's byte order. The caller must ensure that four bytes exist
// at the position.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// SDL sizes its buffers from the chunk headers before reading them, so every chunk must fit in the bytes
// there are before SDL sees the file.
void CheckChunks(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw FormatError("WavDecoder::Decode: not a RIFF WAVE file");
    }
    // Skips the RIFF tag, the size field and the WAVE tag. From here the position never exceeds
    // the size, so the unsigned subtractions cannot wrap. Fewer than 8 trailing bytes cannot hold
    // a header and are ignored.
    size_t at = 12;
    while (bytes.size() - at >= 8) {
        const uint64_t length = ReadU32(bytes, at + 4);
        if (length > bytes.size() - at - 8) {
            throw FormatError("WavDecoder::Decode: a chunk is longer than the bytes left in the file");
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14. If the
        // last chunk is odd and its pad byte is absent, this lands one past the end, which the
        // next check pulls back.
        at += 8 + static_cast<size_t>(length) + static_cast<size_t>(length & 1u);
        if (at > bytes.size()) {
            at = bytes.size();
        }
    }
}

}  // namespace

AudioClipData WavDecoder::Decode(std::span<const uint8_t> bytes) {
    // Checked first; it also guarantees that the size fits the int SDL takes below.
    if (bytes.size() > kMaxBytes) {
        throw FormatError("WavDecoder::Decode: the file is larger than 64 MiB");
    }
    if (bytes.empty()) {
        throw FormatError("WavDecoder::Decode: the file is empty");
    }
    CheckChunks(bytes);
    // The stream reads the caller's bytes in place, without a copy.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        throw FormatError(std::string("WavDecoder::Decode: ") + SDL_GetError());
    }
    SDL_AudioSpec source;
    std::memset(&source, 0, sizeof source);
    WavBuffer wav;
    // The 1 makes SDL free the stream on success and on failure, so it must not be closed here.
    if (SDL_LoadWAV_RW(stream, 1, &source, &wav.data, &wav.length) == nullptr) {
        throw FormatError(std::string("WavDecoder::Decode: not a WAV file SDL reads (") + SDL_GetError() +
                          ")");
    }
    if (source.channels < 1 || source.freq <= 0 || source.freq > 384000) {
        throw FormatError("WavDecoder::Decode: the file's channel count or frequency is out of range");
    }
    const int channels = source.channels >= 2 ? 2 : 1;
    SDL_AudioCVT convert;
    // The frequency is the same on both sides, so only sample format and channel count change,
    // with no resampling.
    if (SDL_BuildAudioCVT(&convert, source.format, source.channels, source.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels), source.freq) < 0) {
        throw FormatError(std::string("WavDecoder::Decode: cannot convert the samples (") + SDL_GetError() +
                          ")");
    }
    // SDL converts in place, so the buffer must hold the largest intermediate size, not just the
    // input. Multiplying in 64 bits lets the limit check below see the true size.
    const uint64_t needed = static_cast<uint64_t>(wav.length) * static_cast<uint64_t>(convert.len_mult);
    if (convert.len_mult < 1 || needed > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        throw FormatError("WavDecoder::Decode: the converted samples would be too large");
    }
    std::vector<Uint8> work(static_cast<size_t>(needed));
    if (wav.length > 0) {
        std::memcpy(work.data(), wav.data, wav.length);
    }
    convert.buf = work.data();
    convert.len = static_cast<int>(wav.length);
    if (convert.needed != 0 && SDL_ConvertAudio(&convert) != 0) {
        throw FormatError(std::string("WavDecoder::Decode: cannot convert the samples (") + SDL_GetError() +
                          ")");
    }
    // With no conversion needed, len_cvt is not set and the bytes are already float. Otherwise
    // 1,000 bytes of 16-bit stereo become 2,000 bytes, which is 250 frames of 8 bytes.
    const size_t convertedBytes = convert.needed != 0 ? static_cast<size_t>(convert.len_cvt) : wav.length;
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(channels);
    // The division drops an incomplete last frame.
    const size_t frames = convertedBytes / frameBytes;
    if (frames == 0) {
        throw FormatError("WavDecoder::Decode: the file holds no sample frames");
    }
    AudioClipData data;
    data.channels = channels;
    data.frequency = source.freq;
    data.frames = static_cast<int32_t>(frames);
    data.samples.resize(frames * static_cast<size_t>(channels));
    std::memcpy(data.samples.data(), work.data(), data.samples.size() * sizeof(float));
    for (float& sample : data.samples) {
        // Float files may carry anything; the mixer expects values in [-1, 1].
        sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    }
    return data;
}

}  // namespace engine
