// TcpFrameReader: splits a TCP byte stream into frames of a 4-byte little-endian length and that many bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/session/Transport.h"

namespace session {

/// Reads what a peer sent, so nothing in it is trusted: a length is checked against the cap before a
/// byte is kept for its frame.
class TcpFrameReader {
public:
    enum class Status { Ok, BadLength };

    /// Frames of 1 .. `maxFrameBytes` bytes are accepted.
    explicit TcpFrameReader(size_t maxFrameBytes = kMaxMessageBytes) : maxFrameBytes_(maxFrameBytes) {}

    /// Takes the next `length` bytes of the stream; each frame they complete is appended to `frames`.
    /// A length of 0 or above the cap stops the reader for good: this call and every later one answer
    /// `BadLength` and take nothing more.
    Status Feed(const uint8_t* data, size_t length, std::vector<std::vector<uint8_t>>& frames);
    /// Whether bytes of an unfinished frame (its length or its body) are held.
    bool get_midFrame() const noexcept { return prefixHave_ > 0 || inBody_; }
    /// The length that stopped the reader (0 before).
    uint32_t get_badLength() const noexcept { return badLength_; }

    /// Appends the frame holding `length` bytes of `data` to `out`.
    static void AppendFrame(std::vector<uint8_t>& out, const uint8_t* data, size_t length);

private:
    size_t maxFrameBytes_;
    std::array<uint8_t, 4> prefix_{};
    size_t prefixHave_ = 0;
    bool inBody_ = false;
    size_t bodyNeed_ = 0;
    std::vector<uint8_t> body_;
    bool failed_ = false;
    uint32_t badLength_ = 0;
};

}  // namespace session
