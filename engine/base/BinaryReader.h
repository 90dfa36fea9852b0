// Reads primitive values from a stream in the runtime's little-endian binary form, bounds-checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Stream.h"

namespace engine {

/// Every fixed-size read that finds fewer bytes than it needs raises `EndOfStreamError` (the bytes
/// it found are consumed). No allocation is sized from a length read from the stream before the
/// bytes are known to be there.
class BinaryReader {
public:
    /// Reads from `input`, which the caller keeps alive and open while the reader is used.
    explicit BinaryReader(Stream& input);
    /// Reads from `input` and owns it: `Close` and the destructor close it, so a reader that failed
    /// part-way releases its file when it goes out of scope.
    explicit BinaryReader(std::unique_ptr<Stream> input);
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    uint8_t ReadByte();
    int8_t ReadSByte();
    /// Any non-zero byte is true.
    bool ReadBoolean();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    /// Up to `count` bytes: fewer when the stream ends first. A negative count raises
    /// `ArgumentOutOfRangeError`.
    std::vector<uint8_t> ReadBytes(int32_t count);
    /// A 7-bit encoded byte count, then that many bytes of UTF-8 (invalid sequences become U+FFFD).
    /// A malformed or negative count raises `FormatError`; a count past the end raises
    /// `EndOfStreamError`, before anything is allocated for it.
    std::string ReadString();
    /// Seven bits per byte, low group first: more than 5 bytes, or a fifth byte above 0x0F, raises
    /// `FormatError`.
    int32_t Read7BitEncodedInt();

    /// Closes an owned stream; a borrowed one stays open.
    void Close();
    /// The stream read from.
    Stream& get_BaseStream() { return *stream; }

private:
    void ReadExactly(uint8_t* destination, size_t count, const char* what);
    template <typename U>
    U ReadLittleEndian(const char* what);

    std::unique_ptr<Stream> owned;
    Stream* stream;
};

}  // namespace engine
