// PNG through SDL2_image, in memory.
#include "engine/render/PngCodec.h"

#include <SDL_image.h>

#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// An SDL write stream appending to a byte vector.
size_t WriteToVector(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* from = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    return count;
}

Sint64 VectorSize(SDL_RWops* stream) {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1)->size());
}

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

int CloseStream(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

bool PngCodec::Decode(std::span<const uint8_t> bytes, RenderSurface& out) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        return false;
    }
    SDL_Surface* image = IMG_Load_RW(stream, 1);
    if (image == nullptr) {
        return false;
    }
    if (!RenderSurface::IsValidSize(image->w, image->h)) {
        SDL_FreeSurface(image);
        return false;
    }
    try {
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
    stream->hidden.unknown.data1 = &bytes;
    const int result = IMG_SavePNG_RW(source, stream, 1);
    if (converted != nullptr) {
        SDL_FreeSurface(converted);
    }
    if (result != 0) {
        throw InvalidOperationError(std::string("PngCodec::Encode: ") + IMG_GetError());
    }
    return bytes;
}

}  // namespace engine
