// PNG through SDL2_image, in memory.
#include "engine/render/PngCodec.h"

#include <SDL_image.h>

#include <cstring>
#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// An SDL write stream appending to a byte vector.
size_t WriteToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* from = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    // SDL expects the number of items written, not bytes; a smaller number would be taken as a
    // failed write.
    return count;
}

Sint64 VectorSize(SDL_RWops* stream) {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1)->size());
}

// The stream only appends, so its position is always its size. Asking for the position or the end
// works; a real move is refused with -1.
Sint64 VectorSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    const Sint64 size = VectorSize(stream);
    if (whence == RW_SEEK_CUR && offset == 0) {
        return size;
    }
    if (whence == RW_SEEK_END && offset == 0) {
        return size;
    }
    return -1;
}

size_t ReadNothing(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

// The stream owns just its SDL record; the vector belongs to `Encode` and outlives it.
int CloseStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

// Whether `bytes` start as a PNG whose header gives a size surfaces accept. The decoder allocates the
// whole image from the header before it reads a pixel, so a header claiming billions of pixels would
// otherwise cost that much memory (or abort) on a file of a few bytes.
bool HasPngSize(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // The 24 bytes cover the 16 compared here and the two four-byte sizes read at 16 and 20, so
    // `word` stays in range.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kStart, sizeof(kStart)) != 0) {
        return false;
    }
    // Joins four bytes with the highest first: 0, 0, 1, 0 gives 256.
    const auto word = [&bytes](size_t at) {
        return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
               (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
    };
    const uint32_t width = word(16);
    const uint32_t height = word(20);
    // The limit is tested before the casts, since a larger value would turn negative as a signed
    // number.
    return width <= static_cast<uint32_t>(INT32_MAX) && height <= static_cast<uint32_t>(INT32_MAX) &&
           RenderSurface::IsValidSize(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

}  // namespace

bool PngCodec::Decode(std::span<const uint8_t> bytes, RenderSurface& out) {
    // SDL takes the length as an int, so longer input is refused before the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX) || !HasPngSize(bytes)) {
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        return false;
    }
    // The 1 hands the stream to SDL_image, which closes it on success and on failure alike.
    SDL_Surface* image = IMG_LoadTyped_RW(stream, 1, "PNG");
    if (image == nullptr) {
        return false;
    }
    // The size is tested again on the decoded image, as the earlier test saw only the header.
    if (!RenderSurface::IsValidSize(image->w, image->h)) {
        SDL_FreeSurface(image);
        return false;
    }
    try {
        // An exception from the constructor comes before the assignment, which leaves `out` as it
        // was.
        out = RenderSurface(image);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

std::vector<uint8_t> PngCodec::Encode(const RenderSurface& surface, bool dropAlpha) {
    if (surface.get_isEmpty()) {
        throw InvalidOperationError("PngCodec::Encode: the surface has no pixels");
    }
    SDL_Surface* source = surface.get_surface();
    SDL_Surface* converted = nullptr;
    // Alpha is dropped by converting to a temporary 24-bit copy; the caller's surface is not
    // changed.
    if (dropAlpha) {
        converted = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGB24, 0);
        if (converted == nullptr) {
            throw InvalidOperationError(std::string("PngCodec::Encode: ") + SDL_GetError());
        }
        source = converted;
    }
    std::vector<uint8_t> bytes;
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) {
        SDL_FreeSurface(converted);
        throw InvalidOperationError(std::string("PngCodec::Encode: ") + SDL_GetError());
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = &VectorSize;
    stream->seek = &VectorSeek;
    stream->read = &ReadNothing;
    stream->write = &WriteToVector;
    stream->close = &CloseStream;
    // The callbacks find the output through this pointer, so `bytes` must stay in place until the
    // save returns.
    stream->hidden.unknown.data1 = &bytes;
    const int result = IMG_SavePNG_RW(source, stream, 1);
    // The copy is freed before the result is tested, so the throw below cannot leak it.
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
    }
    if (result != 0) {
        throw InvalidOperationError(std::string("PngCodec::Encode: ") + IMG_GetError());
    }
    return bytes;
}

}  // namespace engine
