// The length-prefixed frame reader and writer of the TCP transport.
#include "platform/session/TcpFrameReader.h"

#include <algorithm>
#include <utility>

namespace session {

// Turns an arbitrarily cut byte stream back into whole frames, and writes the same layout for
// sending. Feed alternates between collecting the four length bytes and the body, and keeps both
// in members, so one frame may span many calls and one call may complete several frames.
// AppendFrame keeps no state.
TcpFrameReader::Status TcpFrameReader::Feed(const uint8_t* data, size_t length,
                                            std::vector<std::vector<uint8_t>>& frames) {
    size_t at = 0;
    while (!failed_ && at < length) {
        if (!inBody_) {
            const size_t take = std::min(prefix_.size() - prefixHave_, length - at);
            std::copy_n(data + at, take, prefix_.begin() + static_cast<std::ptrdiff_t>(prefixHave_));
            prefixHave_ += take;
            at += take;
            if (prefixHave_ < prefix_.size()) {
                break;
            }
            // Least significant byte first: 2C 01 00 00 gives 0x2C + 0x01 * 256 = 300.
            const uint32_t frameLength =
                static_cast<uint32_t>(prefix_[0]) | static_cast<uint32_t>(prefix_[1]) << 8 |
                static_cast<uint32_t>(prefix_[2]) << 16 | static_cast<uint32_t>(prefix_[3]) << 24;
            prefixHave_ = 0;
            // Checked before the reserve below, so a length above the cap never reaches an
            // allocation. Frames completed earlier in this call stay in `frames`.
            if (frameLength == 0 || frameLength > maxFrameBytes_) {
                failed_ = true;
                badLength_ = frameLength;
                break;
            }
            inBody_ = true;
            bodyNeed_ = frameLength;
            body_.clear();
            body_.reserve(bodyNeed_);
        }
        const size_t take = std::min(bodyNeed_ - body_.size(), length - at);
        body_.insert(body_.end(), data + at, data + at + take);
        at += take;
        if (body_.size() == bodyNeed_) {
            frames.push_back(std::move(body_));
            body_ = {};
            inBody_ = false;
        }
    }
    return failed_ ? Status::BadLength : Status::Ok;
}

void TcpFrameReader::AppendFrame(std::vector<uint8_t>& out, const uint8_t* data, size_t length) {
    // The prefix holds 32 bits, so callers must keep `length` within them.
    const auto value = static_cast<uint32_t>(length);
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.insert(out.end(), data, data + length);
}

}  // namespace session
