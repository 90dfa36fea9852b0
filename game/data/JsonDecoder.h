// JsonDecoder: the binary form read from a stream through a buffer, in the encoding BinaryReader reads.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Stream;
}

namespace game {

/// Reads what `engine::BinaryReader` reads (little-endian numbers, a 7-bit-encoded length before each
/// text, invalid UTF-8 in texts replaced) out of a buffer filled from the stream in large pieces, so a
/// read is no call into the stream. A seekable stream is read ahead and `Finish` moves it back to just
/// after the bytes taken; any other stream is read no further than the bytes taken.
class JsonDecoder {
public:
    explicit JsonDecoder(engine::Stream& stream);

    uint8_t Byte() {
        if (at_ == size_) {
            Fill(1, 1, "a byte");
        }
        return buffer_[at_++];
    }
    bool Boolean() { return Byte() != 0; }
    int32_t Int32() { return static_cast<int32_t>(Little<uint32_t>("an int")); }
    float Single() { return std::bit_cast<float>(Little<uint32_t>("a float")); }
    double Double() { return std::bit_cast<double>(Little<uint64_t>("a double")); }
    /// Raises `FormatError` for a length that is not a 32-bit count and `EndOfStreamError` for one
    /// longer than the bytes left (before anything is allocated for it, where the stream tells).
    std::string String();

    /// Bytes the stream holds after those taken; -1 when it cannot tell.
    int64_t Left() const noexcept;
    /// Moves a seekable stream back to just after the bytes taken.
    void Finish();

private:
    template <typename U>
    U Little(const char* what) {
        if (size_ - at_ < sizeof(U)) {
            Fill(sizeof(U), sizeof(U), what);
        }
        U value = 0;
        for (size_t i = 0; i < sizeof(U); ++i) {
            value = static_cast<U>(value | (static_cast<U>(buffer_[at_ + i]) << (8 * i)));
        }
        at_ += sizeof(U);
        return value;
    }
    int32_t Length();
    /// Makes at least `wanted` bytes ready from `at_` on, reading up to `useful` of them (more ahead
    /// from a seekable stream); raises `EndOfStreamError` naming `what` when the stream ends first.
    void Fill(size_t wanted, size_t useful, const char* what);

    engine::Stream& stream_;
    bool seekable_;
    int64_t length_ = 0;    // of a seekable stream
    int64_t position_ = 0;  // the stream's, after the bytes in the buffer
    std::unique_ptr<uint8_t[]> buffer_;
    size_t capacity_ = 0;
    size_t at_ = 0;
    size_t size_ = 0;
};

}  // namespace game
