// JsonSpareBuffer: the byte buffer one thread's encoders (or decoders) hand on from one to the next.
#pragma once

#include <cstddef>
#include <utility>

namespace game {

/// The buffer (`Buffer`, an owning pointer) that the last user of its kind on this thread left, so
/// documents written or read again and again grow no buffer each time.
template <typename Buffer>
class JsonSpareBuffer {
public:
    /// The thread's kept buffer, now the caller's, and its capacity (null and 0 when none is kept).
    static Buffer Take(size_t& capacity) noexcept {
        Kept& kept = TheKept();
        capacity = std::exchange(kept.capacity, 0);
        return std::move(kept.buffer);
    }
    /// Keeps `buffer` for the thread's next user when its `capacity` is at most `limit` and more than
    /// that of the one kept.
    static void Leave(Buffer& buffer, size_t capacity, size_t limit) noexcept {
        Kept& kept = TheKept();
        if (capacity <= limit && capacity > kept.capacity) {
            kept.buffer = std::move(buffer);
            kept.capacity = capacity;
        }
    }

private:
    struct Kept {
        Buffer buffer;
        size_t capacity = 0;
    };
    static Kept& TheKept() noexcept {
        thread_local Kept kept;
        return kept;
    }
};

}  // namespace game
