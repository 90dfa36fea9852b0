// Little-endian encodings of the primitive values, each written to the stream in one piece.
#include "engine/base/BinaryWriter.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// Encodes primitive values as bytes and passes them to a stream. Signed and floating-point values
// are reinterpreted as unsigned ones of the same width, which are split into bytes low end first.
// Strings and 7-bit integers are built in a buffer beforehand, so each call makes a single stream
// write. There is no buffering between calls, and the owned pointer decides whether Close closes
// the stream or just flushes it.
template <typename U>
std::array<uint8_t, sizeof(U)> LittleEndian(U value) {
    std::array<uint8_t, sizeof(U)> bytes{};
    for (size_t i = 0; i < sizeof(U); ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return bytes;
}

// Returns the number of bytes used; out needs room for 5. For 300 the first byte is 0x2C with the
// top bit set, 0xAC, and the remaining 2 ends the sequence as 0x02.
size_t Encode7Bit(uint32_t value, uint8_t* out) {
    size_t count = 0;
    while (value >= 0x80u) {
        out[count++] = static_cast<uint8_t>(value | 0x80u);
        value >>= 7;
    }
    out[count++] = static_cast<uint8_t>(value);
    return count;
}

}  // namespace

BinaryWriter::BinaryWriter(Stream& output) : stream(&output) {}

// Relies on owned being declared before stream, so that the pointer has been moved in before it is
// read back.
BinaryWriter::BinaryWriter(std::unique_ptr<Stream> output) : owned(std::move(output)), stream(owned.get()) {
    CheckNotNull(stream, "BinaryWriter output");
}

BinaryWriter::~BinaryWriter() {
    try {
        Close();
    } catch (const Exception& e) {
        // Nothing can be raised from here; the lost bytes at least leave a line.
        Log::Write(LogType::Error, std::string("BinaryWriter: closing lost data: ") + e.what());
    }
}

void BinaryWriter::WriteByte(uint8_t value) {
    stream->Write(std::span<const uint8_t>(&value, 1));
}

void BinaryWriter::WriteSByte(int8_t value) {
    WriteByte(static_cast<uint8_t>(value));
}

void BinaryWriter::WriteBoolean(bool value) {
    WriteByte(value ? 1 : 0);
}

void BinaryWriter::WriteInt16(int16_t value) {
    WriteUInt16(static_cast<uint16_t>(value));
}

void BinaryWriter::WriteUInt16(uint16_t value) {
    stream->Write(LittleEndian(value));
}

void BinaryWriter::WriteInt32(int32_t value) {
    WriteUInt32(static_cast<uint32_t>(value));
}

void BinaryWriter::WriteUInt32(uint32_t value) {
    stream->Write(LittleEndian(value));
}

void BinaryWriter::WriteInt64(int64_t value) {
    WriteUInt64(static_cast<uint64_t>(value));
}

void BinaryWriter::WriteUInt64(uint64_t value) {
    stream->Write(LittleEndian(value));
}

void BinaryWriter::WriteSingle(float value) {
    WriteUInt32(std::bit_cast<uint32_t>(value));
}

void BinaryWriter::WriteDouble(double value) {
    WriteUInt64(std::bit_cast<uint64_t>(value));
}

void BinaryWriter::WriteBytes(std::span<const uint8_t> bytes) {
    stream->Write(bytes);
}

void BinaryWriter::WriteString(std::string_view text) {
    // The prefix is a 32-bit count that BinaryReader reads back as signed, so a larger size would
    // come out negative or cut short.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw ArgumentOutOfRangeError("BinaryWriter::WriteString: a text of " + std::to_string(text.size()) +
                                      " bytes is too long");
    }
    // Five bytes is the longest prefix. The text goes directly behind the actual prefix, and the
    // unused rest is trimmed before the write.
    std::vector<uint8_t> encoded(5 + text.size());
    const size_t prefix = Encode7Bit(static_cast<uint32_t>(text.size()), encoded.data());
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) {
        std::memcpy(encoded.data() + prefix, text.data(), text.size());
    }
    encoded.resize(prefix + text.size());
    stream->Write(encoded);
}

void BinaryWriter::Write7BitEncodedInt(int32_t value) {
    uint8_t encoded[5];
    // The unsigned cast makes the shifts bring in zeros, so the encoding of a negative value ends:
    // -1 becomes FF FF FF FF 0F (hex).
    const size_t count = Encode7Bit(static_cast<uint32_t>(value), encoded);
    stream->Write(std::span<const uint8_t>(encoded, count));
}

void BinaryWriter::Flush() {
    stream->Flush();
}

void BinaryWriter::Close() {
    // A borrowed stream that no longer accepts writes is left alone, which matters because the
    // destructor also comes through here.
    if (owned) {
        owned->Close();
    } else if (stream->get_CanWrite()) {
        stream->Flush();
    }
}

}  // namespace engine
