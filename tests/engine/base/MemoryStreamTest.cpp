// In-memory streams: growth, fixed-size overflow that writes nothing, positions past the end, closing.
#include "engine/base/MemoryStream.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::FromHex;
using test::Hex;

// Drives MemoryStream by moving the position, writing or reading, and comparing the whole content
// through ToArray. A default stream grows, while one built from bytes has a fixed length and can
// also be made read-only. One position is shared by reads and writes and may lie past the end, and
// the tests check that it moves by the bytes actually transferred.
TEST(MemoryStream, GrowableStreamGrowsAndFillsGapsWithZeros) {
    MemoryStream stream;
    stream.Write(FromHex("01 02"));
    stream.set_Position(5);
    stream.Write(FromHex("09"));
    EXPECT_EQ(Hex(stream.ToArray()), "010200000009");
    EXPECT_EQ(stream.get_Length(), 6);

    stream.set_Position(1);
    stream.Write(FromHex("aa bb"));
    EXPECT_EQ(Hex(stream.ToArray()), "01aabb000009");  // overwrites in place, length kept
    EXPECT_EQ(stream.get_Position(), 3);

    stream.set_Position(4);
    stream.Write(FromHex("cc dd ee"));  // over the end: the first two in place, the last appended
    EXPECT_EQ(Hex(stream.ToArray()), "01aabb00ccddee");
    EXPECT_EQ(stream.get_Position(), 7);
}

TEST(MemoryStream, FixedStreamOverflowRaisesAndWritesNothing) {
    MemoryStream stream(FromHex("00 00 00 00"));
    stream.set_Position(2);
    // Position 2 plus three bytes is 5, past the length of 4. The write is refused as a whole: the
    // two bytes that would fit are not stored and the position stays at 2.
    EXPECT_THROW(stream.Write(FromHex("01 02 03")), NotSupportedError);
    EXPECT_EQ(Hex(stream.ToArray()), "00000000");
    EXPECT_EQ(stream.get_Position(), 2);

    stream.Write(FromHex("01 02"));  // exactly to the end is fine
    EXPECT_EQ(Hex(stream.ToArray()), "00000102");
    // The position is now 4, the end, so even one byte overflows.
    EXPECT_THROW(stream.Write(FromHex("03")), NotSupportedError);
    EXPECT_EQ(stream.get_Length(), 4);
}

TEST(MemoryStream, ReadsStopAtTheEndAndPastIt) {
    MemoryStream stream(FromHex("0a 0b 0c"), false);
    uint8_t buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer), 3u);
    EXPECT_EQ(stream.Read(buffer), 0u);
    EXPECT_EQ(stream.ReadByte(), -1);
    // Moving past the end is allowed and reads there return 0, so a caller can seek back and go on
    // reading.
    stream.set_Position(10);
    EXPECT_EQ(stream.Read(buffer), 0u);
    stream.set_Position(2);
    EXPECT_EQ(stream.ReadByte(), 0x0c);
}

TEST(MemoryStream, MisuseRaises) {
    MemoryStream readOnly(FromHex("01"), false);
    EXPECT_FALSE(readOnly.get_CanWrite());
    // Writing to a read-only stream is NotSupportedError, while use after Close is
    // InvalidOperationError, so the two mistakes can be told apart.
    EXPECT_THROW(readOnly.Write(FromHex("02")), NotSupportedError);
    EXPECT_THROW(readOnly.set_Position(-1), ArgumentOutOfRangeError);

    MemoryStream closed;
    closed.Write(FromHex("07"));
    closed.Close();
    EXPECT_FALSE(closed.get_CanRead());
    uint8_t buffer[1];
    EXPECT_THROW(closed.Read(buffer), InvalidOperationError);
    EXPECT_THROW(closed.Write(FromHex("08")), InvalidOperationError);
    EXPECT_THROW(closed.get_Length(), InvalidOperationError);
    EXPECT_EQ(Hex(closed.ToArray()), "07");  // the bytes stay readable after closing
}

}  // namespace
}  // namespace engine
