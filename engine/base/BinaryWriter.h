// Writes primitive values to a stream in the runtime's little-endian binary form.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/base/Stream.h"

namespace engine {

class BinaryWriter {
public:
    /// Writes to `output`, which the caller keeps alive and open while the writer is used.
    explicit BinaryWriter(Stream& output);
    /// Writes to `output` and owns it: `Close` and the destructor close it.
    explicit BinaryWriter(std::unique_ptr<Stream> output);
    /// Closes an owned stream; a failure there can only be logged, so callers that care call `Close`.
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    /// Each value goes to the stream in one write, so a stream that cannot take it receives none of it.
    void WriteByte(uint8_t value);
    void WriteSByte(int8_t value);
    /// One byte, 1 for true and 0 for false.
    void WriteBoolean(bool value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    void WriteUInt64(uint64_t value);
    /// IEEE 754 binary32 bits, little-endian.
    void WriteSingle(float value);
    /// IEEE 754 binary64 bits, little-endian.
    void WriteDouble(double value);
    /// The bytes as they are, with no length.
    void WriteBytes(std::span<const uint8_t> bytes);
    /// The byte count of the UTF-8 text as a 7-bit encoded integer, then its bytes (no terminator).
    /// Texts of 2^31 bytes or more raise `ArgumentOutOfRangeError`.
    void WriteString(std::string_view text);
    /// Seven bits per byte, low group first, the top bit set when another byte follows (1 to 5 bytes;
    /// negative values take 5).
    void Write7BitEncodedInt(int32_t value);

    void Flush();
    /// Flushes and closes an owned stream (a borrowed one is only flushed).
    void Close();
    /// The stream written to.
    Stream& get_BaseStream() { return *stream; }

private:
    std::unique_ptr<Stream> owned;
    Stream* stream;
};

}  // namespace engine
