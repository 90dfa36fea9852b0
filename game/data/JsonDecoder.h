// JsonDecoder: the binary form read from a stream through a buffer, in the encoding BinaryReader reads.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/data/JsonEncoder.h"
#include "game/data/JsonRoom.h"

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
    /// Starts in the buffer the thread's last decoder left, if any.
    explicit JsonDecoder(engine::Stream& stream);
    /// Leaves the buffer to the thread's next decoder when it is no larger than two read-ahead chunks.
    ~JsonDecoder();
    JsonDecoder(const JsonDecoder&) = delete;
    JsonDecoder& operator=(const JsonDecoder&) = delete;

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

    /// The next text as a view of the buffer, when it lies there whole, is shorter than 128 bytes and is
    /// plain ASCII (so nothing in it is replaced); the view holds until a read refills the buffer, and the
    /// buffer is padded past it. Otherwise false, and nothing is taken.
    bool ShortAscii(std::string_view& out) noexcept {
        if (at_ == size_) {
            return false;
        }
        const uint8_t length = buffer_[at_];
        if (length >= 0x80 || size_ - at_ - 1 < length) {
            return false;
        }
        const uint8_t* bytes = buffer_.get() + at_ + 1;
        if (!IsAscii(bytes, length)) {
            return false;
        }
        at_ += 1 + static_cast<size_t>(length);
        out = std::string_view(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    /// True when the next node is a leaf that lies whole in the buffer, so reading it refills nothing.
    bool LeafBuffered() const noexcept {
        const size_t ready = size_ - at_;
        if (ready < 2) {
            return false;
        }
        switch (buffer_[at_]) {
            case JsonTag::kText:  // its length (one byte when short) and its bytes
                return buffer_[at_ + 1] < 0x80 && ready - 2 >= buffer_[at_ + 1];
            case JsonTag::kInt:
            case JsonTag::kDouble:
            case JsonTag::kBool:
            case JsonTag::kFloat:
                return ready >= 9;
            default:
                return false;
        }
    }

    /// Where the next byte lies in the buffer, and the end of the bytes there (followed by
    /// `JsonPaddedText::kSlack` zero bytes); `Skip` and `MoveTo` take bytes that lie between the two.
    const uint8_t* Cursor() const noexcept { return buffer_.get() + at_; }
    const uint8_t* End() const noexcept { return buffer_.get() + size_; }
    void Skip(size_t count) noexcept { at_ += count; }
    void MoveTo(const uint8_t* place) noexcept { at_ = static_cast<size_t>(place - buffer_.get()); }
    /// The little-endian value at `bytes`.
    template <typename U>
    static U LittleAt(const uint8_t* bytes) noexcept {
        if constexpr (std::endian::native == std::endian::little) {
            return Word<U>(bytes);
        } else {
            U value = 0;
            for (size_t i = 0; i < sizeof(U); ++i) {
                value = static_cast<U>(value | (static_cast<U>(bytes[i]) << (8 * i)));
            }
            return value;
        }
    }
    /// `IsAscii` for a run of fewer than 16 bytes at the start of 16 readable ones: one test of all 16.
    static bool IsAsciiWithin16(const uint8_t* bytes, size_t count) noexcept {
#if defined(__SSE2__)
        const auto high = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))));
        return (high & ((uint32_t{1} << count) - 1)) == 0;
#else
        return IsAscii(bytes, count);
#endif
    }

    /// True when none of `count` bytes has its high bit set; short runs in two overlapping words.
    static bool IsAscii(const uint8_t* bytes, size_t count) noexcept {
        uint64_t any = 0;
        if (count >= 8) {
            for (size_t i = 0; i + 8 <= count; i += 8) {
                any |= Word<uint64_t>(bytes + i);
            }
            any |= Word<uint64_t>(bytes + count - 8);
        } else if (count >= 4) {
            any = Word<uint32_t>(bytes) | Word<uint32_t>(bytes + count - 4);
        } else {
            for (size_t i = 0; i < count; ++i) {
                any |= bytes[i];
            }
        }
        return (any & 0x8080808080808080u) == 0;
    }

    /// Bytes the stream holds after those taken; -1 when it cannot tell.
    int64_t Left() const noexcept {
        return seekable_ ? length_ - position_ + static_cast<int64_t>(size_ - at_) : -1;
    }
    /// Moves a seekable stream back to just after the bytes taken.
    void Finish();

    /// What the containers read through this decoder are cut from.
    JsonSlabs slabs;

private:
    template <typename U>
    static U Word(const uint8_t* bytes) noexcept {
        U word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    template <typename U>
    U Little(const char* what) {
        if (size_ - at_ < sizeof(U)) {
            Fill(sizeof(U), sizeof(U), what);
        }
        const U value = LittleAt<U>(buffer_.get() + at_);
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
