// A test stream that cannot seek, so readers cannot ask how many bytes are left.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/MemoryStream.h"
#include "engine/base/Stream.h"

namespace engine::test {

/// Reads `bytes` front to back, at most `most` of them per read (readers must loop).
class ForwardOnlyStream final : public Stream {
public:
    explicit ForwardOnlyStream(std::vector<uint8_t> bytes, size_t most = std::numeric_limits<size_t>::max())
        : inner(std::move(bytes), false), mostPerRead(most) {}
    size_t Read(std::span<uint8_t> buffer) override {
        return inner.Read(buffer.first(std::min(buffer.size(), mostPerRead)));
    }
    void Write(std::span<const uint8_t>) override { throw NotSupportedError("read-only"); }
    int64_t get_Position() const override { throw NotSupportedError("no seeking"); }
    void set_Position(int64_t) override { throw NotSupportedError("no seeking"); }
    int64_t get_Length() const override { throw NotSupportedError("no seeking"); }
    bool get_CanRead() const override { return true; }
    bool get_CanWrite() const override { return false; }
    bool get_CanSeek() const override { return false; }

private:
    MemoryStream inner;
    size_t mostPerRead;
};

}  // namespace engine::test
