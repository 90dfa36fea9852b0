// A stream over bytes in memory: growable, or fixed to the bytes it was made from.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Stream.h"

namespace engine {

class MemoryStream final : public Stream {
public:
    /// An empty stream that grows as it is written (up to 2^31 - 1 bytes).
    MemoryStream() = default;
    /// A fixed-size stream over `content`, positioned at 0: writes overwrite in place, and one that
    /// would pass the end raises `NotSupportedError` and writes nothing. Read-only unless `canWrite`.
    explicit MemoryStream(std::vector<uint8_t> content, bool canWrite = true);

    size_t Read(std::span<uint8_t> buffer) override;
    void Write(std::span<const uint8_t> data) override;
    int64_t get_Position() const override;
    void set_Position(int64_t value) override;
    int64_t get_Length() const override;
    bool get_CanRead() const override { return open; }
    bool get_CanWrite() const override { return open && writable; }
    bool get_CanSeek() const override { return open; }
    void Close() override { open = false; }

    /// A copy of the bytes from 0 to the length; also after `Close`.
    std::vector<uint8_t> ToArray() const { return bytes; }

private:
    void CheckOpen() const;

    std::vector<uint8_t> bytes;
    int64_t position = 0;
    bool growable = true;
    bool writable = true;
    bool open = true;
};

}  // namespace engine
