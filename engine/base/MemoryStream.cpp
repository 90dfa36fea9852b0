// Bounds-checked reads and writes over an in-memory byte vector.
#include "engine/base/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Reads and writes a byte vector at a position that may lie beyond its end. Reads, writes and the
// position and length accessors first pass `CheckOpen`, so they fail once the stream is closed.
// Seeking changes the position alone; a later write in a growable stream fills the gap. This limit
// bounds both the position and the end of a write.
constexpr int64_t kMaxLength = std::numeric_limits<int32_t>::max();

}  // namespace

MemoryStream::MemoryStream(std::vector<uint8_t> content, bool canWrite)
    : bytes(std::move(content)), growable(false), writable(canWrite) {}

void MemoryStream::CheckOpen() const {
    if (!open) {
        throw InvalidOperationError("MemoryStream: the stream is closed");
    }
}

size_t MemoryStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    const int64_t length = static_cast<int64_t>(bytes.size());
    // At or past the end a read gives 0 instead of failing, and the subtraction below stays
    // positive.
    if (position >= length || buffer.empty()) {
        return 0;
    }
    // With 10 bytes, position 7 and a buffer of 8, 3 bytes are read.
    const size_t count = static_cast<size_t>(std::min<int64_t>(length - position, buffer.size()));
    std::memcpy(buffer.data(), bytes.data() + position, count);
    position += static_cast<int64_t>(count);
    return count;
}

void MemoryStream::Write(std::span<const uint8_t> data) {
    CheckOpen();
    if (!writable) {
        throw NotSupportedError("MemoryStream::Write: the stream is read-only");
    }
    if (data.empty()) {
        return;
    }
    const int64_t length = static_cast<int64_t>(bytes.size());
    const int64_t count = static_cast<int64_t>(data.size());
    // Subtracting from the limit cannot overflow, since `position` is within [0, `kMaxLength`].
    if (count > kMaxLength - position) {
        throw IOError("MemoryStream::Write: the stream would pass 2^31 - 1 bytes");
    }
    const int64_t end = position + count;
    if (end > length) {
        // Checked before anything changes, so a refused write leaves bytes and position as they
        // were.
        if (!growable) {
            throw NotSupportedError("MemoryStream::Write: " + std::to_string(count) + " bytes at " +
                                    std::to_string(position) + " pass the fixed length " +
                                    std::to_string(length));
        }
        if (position > length) {
            bytes.resize(static_cast<size_t>(position));  // a gap left by a far position reads as zeros
        }
        // Bytes over the old end are copied in place; the rest are appended, never zeroed first.
        const auto over = static_cast<size_t>(static_cast<int64_t>(bytes.size()) - position);
        // With length 10, position 8 and 5 bytes, `over` is 2: two bytes are overwritten, three
        // appended, and the position becomes 13.
        if (over > 0) {
            std::memcpy(bytes.data() + position, data.data(), over);
        }
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(over), data.end());
        position = end;
        return;
    }
    std::memcpy(bytes.data() + position, data.data(), data.size());
    position = end;
}

int64_t MemoryStream::get_Position() const {
    CheckOpen();
    return position;
}

void MemoryStream::set_Position(int64_t value) {
    CheckOpen();
    if (value < 0 || value > kMaxLength) {
        throw ArgumentOutOfRangeError("MemoryStream::set_Position: " + std::to_string(value) +
                                      " is outside [0, 2^31 - 1]");
    }
    position = value;
}

int64_t MemoryStream::get_Length() const {
    CheckOpen();
    return static_cast<int64_t>(bytes.size());
}

}  // namespace engine
