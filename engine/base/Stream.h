// The byte stream interface that binary readers and writers work over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

/// A positioned sequence of bytes (memory or file). Every operation on a closed stream raises
/// `InvalidOperationError`.
class Stream {
public:
    virtual ~Stream() = default;

    /// Reads up to `buffer.size()` bytes at the position and advances it; returns the number read,
    /// 0 only at the end. Raises `NotSupportedError` when the stream cannot read, `IOError` on failure.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;
    /// Writes all of `data` at the position and advances it. Raises `NotSupportedError` when the
    /// stream cannot write or cannot hold the bytes, `IOError` on failure.
    virtual void Write(std::span<const uint8_t> data) = 0;

    /// The position in bytes from the start.
    virtual int64_t get_Position() const = 0;
    /// Moves the position (past the end is allowed; a write there fills the gap with zeros).
    /// Raises `ArgumentOutOfRangeError` for a negative value, `NotSupportedError` without seeking.
    virtual void set_Position(int64_t value) = 0;
    /// The length in bytes.
    virtual int64_t get_Length() const = 0;

    /// What the stream supports; all false once it is closed.
    virtual bool get_CanRead() const = 0;
    virtual bool get_CanWrite() const = 0;
    virtual bool get_CanSeek() const = 0;

    /// Hands buffered bytes to the device; raises `IOError` on failure.
    virtual void Flush() {}
    /// Flushes and releases the device; later calls raise. Closing twice does nothing.
    virtual void Close() {}

    /// The next byte (0-255) or -1 at the end.
    int ReadByte();
};

}  // namespace engine
