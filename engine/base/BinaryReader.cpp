// Bounds-checked decoding of the runtime's binary form: no read trusts a length before the bytes exist.
#include "engine/base/BinaryReader.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/Text.h"

namespace engine {
namespace {

// Lengths from the stream are read in pieces of this size, so memory grows only with bytes that exist.
constexpr size_t kChunk = 64 * 1024;

}  // namespace

// Turns a stream's bytes into primitive values. Fixed-size reads go through ReadExactly, which
// loops until the bytes have arrived or throws, while ReadBytes and ReadString grow their result
// in chunks as data comes in. Each read moves the stream's position on, so calls must follow the
// order in which the values were written. The owned pointer is set only by the second constructor
// and decides whether Close touches the stream.
BinaryReader::BinaryReader(Stream& input) : stream(&input) {}

// The member owned is declared before stream, so it already holds the moved pointer when stream is
// initialised from it. Swapping the two declarations would break this.
BinaryReader::BinaryReader(std::unique_ptr<Stream> input) : owned(std::move(input)), stream(owned.get()) {
    CheckNotNull(stream, "BinaryReader input");
}

BinaryReader::~BinaryReader() {
    try {
        Close();
    } catch (const Exception&) {
        // Nothing can be reported from a destructor.
    }
}

// The pointer is kept after closing, so the destructor calls Close on the owned stream again after
// an explicit call here.
void BinaryReader::Close() {
    if (owned) {
        owned->Close();
    }
}

void BinaryReader::ReadExactly(uint8_t* destination, size_t count, const char* what) {
    size_t total = 0;
    while (total < count) {
        // A stream may deliver fewer bytes than asked for, so 4 bytes can arrive as 3 and then 1.
        // Only a read of 0 counts as the end.
        const size_t got = stream->Read(std::span<uint8_t>(destination + total, count - total));
        if (got == 0) {
            throw EndOfStreamError(std::string("BinaryReader::") + what + ": the stream ended after " +
                                   std::to_string(total) + " of " + std::to_string(count) + " bytes");
        }
        total += got;
    }
}

template <typename U>
U BinaryReader::ReadLittleEndian(const char* what) {
    uint8_t bytes[sizeof(U)];
    ReadExactly(bytes, sizeof(U), what);
    U value = 0;
    for (size_t i = 0; i < sizeof(U); ++i) {
        // Assembling by shifts makes the result independent of the host's byte order: the bytes 34
        // 12 (hex) give 0x1234. The cast before the shift is needed for 64-bit values, where an
        // int could not be shifted that far.
        value = static_cast<U>(value | (static_cast<U>(bytes[i]) << (8 * i)));
    }
    return value;
}

uint8_t BinaryReader::ReadByte() {
    uint8_t value = 0;
    ReadExactly(&value, 1, "ReadByte");
    return value;
}

int8_t BinaryReader::ReadSByte() {
    return static_cast<int8_t>(ReadByte());
}

bool BinaryReader::ReadBoolean() {
    return ReadByte() != 0;
}

int16_t BinaryReader::ReadInt16() {
    return static_cast<int16_t>(ReadLittleEndian<uint16_t>("ReadInt16"));
}

uint16_t BinaryReader::ReadUInt16() {
    return ReadLittleEndian<uint16_t>("ReadUInt16");
}

int32_t BinaryReader::ReadInt32() {
    return static_cast<int32_t>(ReadLittleEndian<uint32_t>("ReadInt32"));
}

uint32_t BinaryReader::ReadUInt32() {
    return ReadLittleEndian<uint32_t>("ReadUInt32");
}

int64_t BinaryReader::ReadInt64() {
    return static_cast<int64_t>(ReadLittleEndian<uint64_t>("ReadInt64"));
}

uint64_t BinaryReader::ReadUInt64() {
    return ReadLittleEndian<uint64_t>("ReadUInt64");
}

float BinaryReader::ReadSingle() {
    return std::bit_cast<float>(ReadLittleEndian<uint32_t>("ReadSingle"));
}

double BinaryReader::ReadDouble() {
    return std::bit_cast<double>(ReadLittleEndian<uint64_t>("ReadDouble"));
}

std::vector<uint8_t> BinaryReader::ReadBytes(int32_t count) {
    if (count < 0) {
        throw ArgumentOutOfRangeError("BinaryReader::ReadBytes: count " + std::to_string(count) +
                                      " is negative");
    }
    std::vector<uint8_t> bytes;
    const size_t wanted = static_cast<size_t>(count);
    if (stream->get_CanSeek()) {
        // The position may lie beyond the end, so a negative remainder is held at 0 before it is
        // used as a size.
        const int64_t left = std::max<int64_t>(0, stream->get_Length() - stream->get_Position());
        // A huge count on a short stream reserves only what is left. The reservation only saves
        // reallocations; the loop decides the final size.
        bytes.reserve(static_cast<size_t>(std::min<int64_t>(left, count)));
    }
    while (bytes.size() < wanted) {
        const size_t start = bytes.size();
        bytes.resize(start + std::min(kChunk, wanted - start));
        const size_t got = stream->Read(std::span<uint8_t>(bytes.data() + start, bytes.size() - start));
        // Cuts off the part of the chunk that was not filled, so the size always equals the bytes
        // received and the next pass continues right behind them.
        bytes.resize(start + got);
        if (got == 0) {
            break;
        }
    }
    return bytes;
}

// The bytes AC 02 (hex) give 0x2C + (2 << 7) = 44 + 256 = 300. Negative numbers use five bytes: FF
// FF FF FF 0F is -1.
int32_t BinaryReader::Read7BitEncodedInt() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t part = ReadByte();
        // Four bytes supply 28 bits, so the fifth has room for 4 more. The limit also refuses a
        // set continuation bit, so no sixth byte is read.
        if (shift == 28 && part > 0x0F) {
            throw FormatError("BinaryReader::Read7BitEncodedInt: the fifth byte " + std::to_string(part) +
                              " does not fit in 32 bits");
        }
        value |= static_cast<uint32_t>(part & 0x7F) << shift;
        if ((part & 0x80) == 0) {
            return static_cast<int32_t>(value);
        }
    }
    return static_cast<int32_t>(value);  // not reached: a fifth byte of at most 0x0F ends the loop
}

std::string BinaryReader::ReadString() {
    const int32_t length = Read7BitEncodedInt();
    if (length < 0) {
        throw FormatError("BinaryReader::ReadString: invalid length " + std::to_string(length));
    }
    // A seekable stream can disprove a length at once. Otherwise the loop finds out, having
    // allocated at most one chunk ahead of the data.
    if (stream->get_CanSeek()) {
        const int64_t left = std::max<int64_t>(0, stream->get_Length() - stream->get_Position());
        if (length > left) {
            throw EndOfStreamError("BinaryReader::ReadString: length " + std::to_string(length) + " but " +
                                   std::to_string(left) + " bytes left");
        }
    }
    std::string text;
    const size_t wanted = static_cast<size_t>(length);
    if (stream->get_CanSeek()) {
        text.reserve(wanted);  // checked against the bytes left above
    }
    while (text.size() < wanted) {
        const size_t start = text.size();
        text.resize(start + std::min(kChunk, wanted - start));
        const size_t got = stream->Read(
            std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()) + start, text.size() - start));
        // Unlike ReadBytes, a short text is an error, since the prefix promised the full length.
        if (got == 0) {
            throw EndOfStreamError("BinaryReader::ReadString: length " + std::to_string(length) +
                                   " but the stream ended after " + std::to_string(start) + " bytes");
        }
        text.resize(start + got);
    }
    // Repair happens after the whole text is joined, so a character split between two chunks is
    // not mistaken for an invalid one. The returned size can differ from the prefix.
    return ReplaceInvalidUtf8(std::move(text));  // a leading U+FEFF stays a character
}

}  // namespace engine
