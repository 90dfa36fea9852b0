// The binary form's golden bytes: files and messages store them, so they must never change.
#include "engine/base/BinaryWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/base/Exception.h"
#include "engine/base/MemoryStream.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::FromHex;
using test::Hex;

// Writes values through a BinaryWriter and compares the resulting bytes as hex. This helper gives
// every call a new stream, so each table row starts at offset 0 and cannot affect another. It
// takes the bytes while the writer is still open, so they must have reached the stream without a
// Close. The last two tests build their own streams, to check a full buffer and the closing of an
// owned stream.
std::string Written(const std::function<void(BinaryWriter&)>& write) {
    MemoryStream stream;
    BinaryWriter writer(stream);
    write(writer);
    return Hex(stream.ToArray());
}

TEST(BinaryWriter, PrimitivesAreLittleEndian) {
    struct Case {
        const char* name;
        std::function<void(BinaryWriter&)> write;
        const char* hex;
    };
    // Each row's hex lists the lowest byte first, so float -0, where only the sign bit is set,
    // ends in 80.
    const Case cases[] = {
        {"int32 -7", [](BinaryWriter& w) { w.WriteInt32(-7); }, "f9ffffff"},
        {"int32 42", [](BinaryWriter& w) { w.WriteInt32(42); }, "2a000000"},
        {"float 1.5", [](BinaryWriter& w) { w.WriteSingle(1.5f); }, "0000c03f"},
        {"float -0", [](BinaryWriter& w) { w.WriteSingle(-0.0f); }, "00000080"},
        {"double 1.5", [](BinaryWriter& w) { w.WriteDouble(1.5); }, "000000000000f83f"},
        {"bool true", [](BinaryWriter& w) { w.WriteBoolean(true); }, "01"},
        {"bool false", [](BinaryWriter& w) { w.WriteBoolean(false); }, "00"},
        {"sbyte -1", [](BinaryWriter& w) { w.WriteSByte(-1); }, "ff"},
        {"int16 -2", [](BinaryWriter& w) { w.WriteInt16(-2); }, "feff"},
        {"uint16", [](BinaryWriter& w) { w.WriteUInt16(0x1234); }, "3412"},
        {"uint32", [](BinaryWriter& w) { w.WriteUInt32(0x89abcdefu); }, "efcdab89"},
        {"int64 -2", [](BinaryWriter& w) { w.WriteInt64(-2); }, "feffffffffffffff"},
        {"uint64", [](BinaryWriter& w) { w.WriteUInt64(0x0102030405060708ull); }, "0807060504030201"},
        {"bytes", [](BinaryWriter& w) { w.WriteBytes(FromHex("00 ff 10")); }, "00ff10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.write), c.hex) << c.name;
    }
}

TEST(BinaryWriter, SevenBitIntegersAndStringLengths) {
    struct Case {
        int32_t value;
        const char* hex;
    };
    // Each byte carries seven bits, lowest group first, with the high bit set when more follow.
    // 16384 is 2^14, so two empty groups (80 80) come before 01. Negative values are encoded as
    // unsigned 32-bit numbers and take five bytes. For INT_MIN only bit 31 is set, which is bit 3
    // of the fifth group, hence 08.
    const Case cases[] = {
        {0, "00"},          {127, "7f"},
        {128, "8001"},      {200, "c801"},
        {16384, "808001"},  {INT_MAX, "ffffffff07"},
        {-1, "ffffffff0f"}, {INT_MIN, "8080808008"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](BinaryWriter& w) { w.Write7BitEncodedInt(c.value); }), c.hex) << c.value;
    }

    EXPECT_EQ(Written([](BinaryWriter& w) { w.WriteString(""); }), "00");
    EXPECT_EQ(Written([](BinaryWriter& w) { w.WriteString("\xC3\xA9"); }), "02c3a9");  // UTF-8 bytes counted
    const std::string text200(200, 'x');
    EXPECT_EQ(Written([&](BinaryWriter& w) { w.WriteString(text200); }), "c801" + Hex(test::Bytes(text200)));
}

TEST(BinaryWriter, AValueThatDoesNotFitWritesNothing) {
    // The stream has room for six bytes. The first int32 leaves two, too few for another int32 or
    // for "abc" with its prefix (four bytes each), but exactly enough for "a" with its prefix.
    MemoryStream stream(std::vector<uint8_t>(6, 0));
    BinaryWriter writer(stream);
    writer.WriteInt32(-1);
    EXPECT_THROW(writer.WriteInt32(5), NotSupportedError);
    EXPECT_THROW(writer.WriteString("abc"), NotSupportedError);  // prefix and bytes go together
    writer.WriteString("a");
    // A prefix left behind by the failed string would show here as 03 after the first four bytes.
    EXPECT_EQ(Hex(stream.ToArray()), "ffffffff0161");
}

TEST(BinaryWriter, OwnedStreamIsClosedWithTheWriter) {
    auto owned = std::make_unique<MemoryStream>();
    // Taken before the move, so the stream's state can still be read through it while the writer
    // owns the stream.
    MemoryStream* stream = owned.get();
    BinaryWriter writer(std::move(owned));
    writer.WriteByte(1);
    writer.Close();
    EXPECT_FALSE(stream->get_CanWrite());
    EXPECT_THROW(writer.WriteByte(2), InvalidOperationError);
}

}  // namespace
}  // namespace engine
