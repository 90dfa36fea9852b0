// ByteBuffer: growth, field and string forms, bounded reads, checksum, scramble and UTF-8 validation.
#include "game/analytics/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace game {
namespace {

// Checks a byte buffer whose one cursor serves writing and reading, and whose length is that
// cursor's position. Calls without an index work at the cursor and advance it; calls with an index
// leave it where it is. A test therefore writes into one buffer and reads through a second one
// built over the same bytes, whose cursor starts at 0. Reads that do not fit return zero or empty
// text and set a failure flag, which tests check apart from the value.
std::vector<uint8_t> Bytes(const ByteBuffer& buffer) {
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Length());
}

TEST(ByteBuffer, GrowsByDoublingAndIndexedWritesLeaveTheCursor) {
    ByteBuffer buffer(10);
    for (int i = 0; i < 9; ++i) {
        buffer.WriteByte(i);
    }
    // Nine bytes plus four make 13, more than the capacity of 10, so it doubles once to 20.
    buffer.WriteInt(0x01020304);
    EXPECT_EQ(buffer.Capacity(), 20u);
    EXPECT_EQ(buffer.Length(), 13u);
    EXPECT_EQ(buffer.Remaining(), 7u);

    // The write ends at 34, past 20, so the capacity doubles to 40. The length stays 13, so bytes
    // written by index beyond the cursor are not counted in it.
    buffer.WriteInt(0xAABBCCDD, 30);
    EXPECT_EQ(buffer.Capacity(), 40u);
    EXPECT_EQ(buffer.Length(), 13u);
    EXPECT_EQ(buffer.ReadInt(30), 0xAABBCCDDu);
    EXPECT_EQ(buffer.ReadByte(29), 0u);  // the grown block is zero-filled

    ByteBuffer tiny(1);
    // Eight bytes need three doublings from 1: 2, 4 and 8.
    tiny.WriteLong(0x1122334455667788ULL);
    EXPECT_EQ(tiny.Capacity(), 8u);
    EXPECT_EQ(tiny.ReadLong(0), 0x1122334455667788ULL);
}

TEST(ByteBuffer, FieldsAreLittleEndianAndIndexedReadsMatchCursorReads) {
    ByteBuffer buffer(4);
    // Values wider than their field lose the upper bits: 0x1FF is stored as 0xFF, and 0x12345
    // below as 0x2345.
    buffer.WriteByte(0x1FF);
    buffer.WriteShort(0x12345);
    buffer.WriteInt(0xDEADBEEF);
    buffer.WriteLong(0x0102030405060708ULL);
    buffer.WriteString("hi");
    // The fields start at 0, 1, 3, 7 and 15, and the indexed reads further down use these offsets.
    // The string's length prefix is 3 for "hi", because it counts the terminating zero.
    const std::vector<uint8_t> expected = {0xFF, 0x45, 0x23, 0xEF, 0xBE, 0xAD, 0xDE, 8,   7,   6,
                                           5,    4,    3,    2,    1,    3,    0,    'h', 'i', 0};
    EXPECT_EQ(Bytes(buffer), expected);

    buffer.WriteShort(0xBEEF, 1);  // patching an earlier field
    EXPECT_EQ(buffer.Length(), expected.size());

    ByteBuffer reader(buffer.Data(), buffer.Length());
    EXPECT_EQ(reader.ReadShort(1), 0xBEEFu);
    EXPECT_EQ(reader.ReadLong(7), 0x0102030405060708ULL);
    EXPECT_EQ(reader.ReadString(15), "hi");
    // The indexed reads above left the cursor at 0, so the cursor reads that follow start with the
    // first field.
    EXPECT_EQ(reader.Length(), 0u);
    EXPECT_EQ(reader.ReadByte(), 0xFFu);
    EXPECT_EQ(reader.ReadShort(), 0xBEEFu);
    EXPECT_EQ(reader.ReadInt(), 0xDEADBEEFu);
    EXPECT_EQ(reader.ReadLong(), 0x0102030405060708ULL);
    EXPECT_EQ(reader.ReadString(), "hi");
    EXPECT_EQ(reader.Length(), expected.size());
    EXPECT_FALSE(reader.get_ReadFailed());
}

TEST(ByteBuffer, StringFormsOfPresentAbsentAndMalformedTexts) {
    struct Case {
        const char* name;
        const char* text;
        int64_t length;
        std::vector<uint8_t> form;
    };
    // A length of -1 takes the text up to its zero. Null, empty and malformed texts share one
    // form, a zero prefix without a terminator, so a reader cannot tell them apart. A malformed
    // text is dropped whole: "ab" in front of the lone lead byte is not kept.
    const Case cases[] = {
        {"abc", "abc", -1, {4, 0, 'a', 'b', 'c', 0}},
        {"prefix of a longer text", "abcdef", 2, {3, 0, 'a', 'b', 0}},
        {"empty", "", -1, {0, 0}},
        {"null", nullptr, -1, {0, 0}},
        {"lone lead byte at the end", "ab\xC3", -1, {0, 0}},
        {"stray continuation byte", "\x80", -1, {0, 0}},
        {"two-byte character", "\xC3\xA9", -1, {3, 0, 0xC3, 0xA9, 0}},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(2);
        buffer.WriteString(c.text, c.length);
        EXPECT_EQ(Bytes(buffer), c.form) << c.name;
    }
}

TEST(ByteBuffer, TextsPastTheLengthLimitAreCutAtACharacterBoundary) {
    // 21,845 three-byte characters are 65,535 bytes: one byte too many, and the cut must not split one.
    std::string text;
    for (int i = 0; i < 21845; ++i) {
        text += "\xE4\xB8\xAD";
    }
    // The 16-bit prefix counts the terminating zero, so at most 65,534 bytes of text fit. That is
    // 21,844 whole characters of three bytes, or 65,532 bytes, with two bytes left unused.
    ByteBuffer buffer(16);
    buffer.WriteString(text.c_str());
    ByteBuffer reader(buffer.Data(), buffer.Length());
    EXPECT_EQ(reader.ReadShort(0), 65533u);  // 65,532 bytes kept plus the zero
    const std::string back = reader.ReadString();
    EXPECT_EQ(back.size(), 65532u);
    EXPECT_EQ(ValidateUtf8(back.data(), back.size()), 0u);

    // One-byte characters can fill the limit exactly: 65,534 bytes of text and the zero give the
    // largest prefix, 65,535.
    const std::string ascii(70000, 'x');
    ByteBuffer plain(16);
    plain.WriteString(ascii.c_str());
    EXPECT_EQ(plain.Length(), 2u + 65534u + 1u);
    EXPECT_EQ(ByteBuffer(plain.Data(), plain.Length()).ReadShort(0), 65535u);
}

TEST(ByteBuffer, ReadingStringFields) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string text;
        uint32_t cursorAfter;
    };
    // The trailing 9 belongs to the next field, and the cursor must stop in front of it: 2 prefix
    // bytes plus the claimed 4 give 6. Without a zero inside the field the text is bounded by the
    // prefix, so "ab" comes back without the 'c'.
    const Case cases[] = {
        {"present", {4, 0, 'a', 'b', 'c', 0, 9}, "abc", 6},
        {"absent", {0, 0, 9}, "", 2},
        {"first byte zero", {1, 0, 0}, "", 3},
        {"no terminating zero inside the field", {2, 0, 'a', 'b', 'c'}, "ab", 4},
    };
    for (const Case& c : cases) {
        ByteBuffer reader(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(reader.CanReadString()) << c.name;
        EXPECT_EQ(reader.ReadString(), c.text) << c.name;
        EXPECT_EQ(reader.Length(), c.cursorAfter) << c.name;
        EXPECT_FALSE(reader.get_ReadFailed()) << c.name;
    }
}

TEST(ByteBuffer, CanReadStringChecksTheLimitAndTheCapacity) {
    const std::vector<uint8_t> bytes = {4, 0, 'a', 'b', 'c', 0};
    ByteBuffer reader(bytes.data(), bytes.size());
    // The limit is compared with the prefix, which counts the zero: "abc" claims 4 bytes, so a
    // limit of 4 passes and 3 does not. In the calls below, -1 means no limit.
    EXPECT_TRUE(reader.CanReadString(4));
    EXPECT_FALSE(reader.CanReadString(3));
    EXPECT_FALSE(reader.CanReadString(-1, 2));  // prefix 'a','b' claims 25,185 bytes
    EXPECT_FALSE(reader.CanReadString(-1, 5));  // only one byte left for a 2-byte prefix
    EXPECT_FALSE(reader.CanReadString(-1, 100));
    EXPECT_EQ(reader.Length(), 0u);
}

TEST(ByteBuffer, ReadsPastTheCapacityFailWithoutMoving) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> read;
    };
    // The rows start past the end, or start inside and run over it. INT64_MAX is there because
    // adding the field's size to it would overflow, so a bounds check must not rely on that sum.
    // The bytes 1 and 2 read as a string prefix claim 513 bytes.
    const Case cases[] = {
        {"int at the cursor", [](ByteBuffer& b) { EXPECT_EQ(b.ReadInt(), 0u); }},
        {"short at the last byte", [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(2), 0u); }},
        {"byte past the end", [](ByteBuffer& b) { EXPECT_EQ(b.ReadByte(3), 0u); }},
        {"long at a huge index", [](ByteBuffer& b) { EXPECT_EQ(b.ReadLong(INT64_MAX), 0u); }},
        {"string claiming 0x0201 bytes", [](ByteBuffer& b) { EXPECT_EQ(b.ReadString(), ""); }},
        {"string prefix cut short", [](ByteBuffer& b) { EXPECT_EQ(b.ReadString(2), ""); }},
        {"checksum past the end", [](ByteBuffer& b) { EXPECT_EQ(b.Checksum(0, 4, 31), 0u); }},
    };
    for (const Case& c : cases) {
        ByteBuffer reader(bytes.data(), bytes.size());
        c.read(reader);
        EXPECT_TRUE(reader.get_ReadFailed()) << c.name;
        EXPECT_EQ(reader.Length(), 0u) << c.name;
    }
    ByteBuffer reader(bytes.data(), bytes.size());
    reader.ReadShort();
    EXPECT_FALSE(reader.get_ReadFailed());
    // The failed read leaves the cursor at 2, with the last byte still unread.
    EXPECT_EQ(reader.ReadShort(), 0u);  // one byte left
    EXPECT_TRUE(reader.get_ReadFailed());
    EXPECT_EQ(reader.Length(), 2u);
    // Assigning new bytes clears the failure flag, so one reader can serve several inputs.
    reader.Assign(bytes.data(), bytes.size());
    EXPECT_FALSE(reader.get_ReadFailed());

    ByteBuffer empty(nullptr, 0);
    EXPECT_EQ(empty.Capacity(), 0u);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.ReadByte(), 0u);
    EXPECT_TRUE(empty.get_ReadFailed());
    EXPECT_FALSE(empty.CanReadString());
    empty.WriteByte(7);  // a buffer without storage still grows
    EXPECT_EQ(empty.Capacity(), 1u);
}

TEST(ByteBuffer, ResizeKeepsWhatFits) {
    ByteBuffer buffer(64);
    buffer.WriteString("abcdef");
    // Shrinks the storage to the bytes in use: 2 for the prefix, 6 of text and the zero make 9.
    buffer.Resize(buffer.Length());
    EXPECT_EQ(buffer.Capacity(), 9u);
    EXPECT_EQ(buffer.Remaining(), 0u);
    EXPECT_EQ(buffer.ReadString(0), "abcdef");
    // Cuts into the string. The cursor is pulled back from 9 to the new end at 4, and the prefix
    // still claims 7 bytes where 2 are left, so the read fails.
    buffer.Resize(4);
    EXPECT_EQ(buffer.Length(), 4u);
    EXPECT_EQ(buffer.ReadString(0), "");
    EXPECT_TRUE(buffer.get_ReadFailed());
}

TEST(ByteBuffer, ChecksumIsTheRollingProductModulo32Bits) {
    const std::vector<uint8_t> bytes = {7, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ByteBuffer buffer(bytes.data(), bytes.size());
    EXPECT_EQ(buffer.Checksum(0, 0, 131), 0u);
    // The first two arguments are a start and an exclusive end, not a start and a count: from 3 to
    // 1 is an empty range and gives 0, although byte 3 is 0xFF.
    EXPECT_EQ(buffer.Checksum(3, 1, 131), 0u);
    EXPECT_EQ(buffer.Checksum(0, 1, 131), 7u);
    // Each step multiplies the sum so far and adds the next byte: 7, then 7 * 131 + 1 = 918, then
    // 918 * 131 + 2 = 120260.
    EXPECT_EQ(buffer.Checksum(0, 3, 131), (7u * 131 + 1) * 131 + 2);
    uint32_t h = 0;
    for (uint8_t b : bytes) {
        h = h * 0x01000193u + b;  // wraps many times
    }
    EXPECT_EQ(buffer.Checksum(0, bytes.size(), 0x01000193u), h);
    EXPECT_FALSE(buffer.get_ReadFailed());
}

TEST(ByteBuffer, ScrambleReversesAndOffsetsAndUnscrambleRestores) {
    std::vector<uint8_t> table(256);
    std::iota(table.begin(), table.end(), 0);
    // All other entries equal their index, so this one entry makes a byte sum pass 255 and wrap:
    // 250 + 200 = 450 is stored as 194.
    table[0] = 200;
    const std::vector<uint8_t> original = {10, 20, 30, 40, 250};
    ByteBuffer buffer(original.data(), original.size());
    ASSERT_TRUE(buffer.Scramble(0, 4, table.data(), 256, 0));
    // Reversed, each byte plus the table byte of its new position; the middle byte stays.
    const std::vector<uint8_t> scrambled = {static_cast<uint8_t>(250 + 200), 40 + 1, 30, 20 + 3, 10 + 4};
    EXPECT_EQ(std::vector<uint8_t>(buffer.Data(), buffer.Data() + 5), scrambled);
    ASSERT_TRUE(buffer.Unscramble(0, 4, table.data(), 256, 0));
    EXPECT_EQ(std::vector<uint8_t>(buffer.Data(), buffer.Data() + 5), original);

    struct Case {
        const char* name;
        uint64_t first, last;
        uint32_t tableLength, offset;
    };
    // These rows check that unscrambling undoes scrambling with the same arguments, not what the
    // scrambled bytes are. The large offset passes the 32-bit end within the five positions, so
    // both directions have to wrap alike.
    const Case cases[] = {
        {"inner range with an offset", 1, 3, 256, 7},
        {"short table wrapping", 0, 4, 3, 0},
        {"offset near the 32-bit end", 0, 4, 256, 0xFFFFFFFEu},
        {"range of one byte", 2, 2, 256, 0},
    };
    for (const Case& c : cases) {
        ByteBuffer b(original.data(), original.size());
        ASSERT_TRUE(b.Scramble(c.first, c.last, table.data(), c.tableLength, c.offset)) << c.name;
        if (c.first == c.last) {
            EXPECT_EQ(std::vector<uint8_t>(b.Data(), b.Data() + 5), original) << c.name;
        }
        ASSERT_TRUE(b.Unscramble(c.first, c.last, table.data(), c.tableLength, c.offset)) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(b.Data(), b.Data() + 5), original) << c.name;
    }

    ByteBuffer outside(original.data(), original.size());
    // The last position is inclusive, so 5 lies outside a buffer of five bytes. The refused call
    // changes nothing, as the final comparison shows.
    EXPECT_FALSE(outside.Scramble(0, 5, table.data(), 256, 0));
    EXPECT_TRUE(outside.Scramble(0, 4, table.data(), 0, 0));  // no table: nothing to do
    EXPECT_EQ(std::vector<uint8_t>(outside.Data(), outside.Data() + 5), original);
}

TEST(ByteBuffer, ValidateUtf8Table) {
    struct Case {
        std::string bytes;
        size_t result;
    };
    // Zero means valid; otherwise the result is the position, counted from 1, of the byte where
    // checking stopped. For a character cut short that is one past the end: three bytes with a
    // missing fourth give 4.
    const Case cases[] = {
        {"", 0},
        {"plain", 0},
        {"\xC3\xA9", 0},
        {"\xE4\xB8\xAD\xE6\x96\x87", 0},
        {"\xF4\x8F\xBF\xBF", 0},
        {"\xC0\x80", 0},      // overlong forms pass
        {"\xED\xA0\x80", 0},  // so do surrogates
        {"\xF5\x80\x80\x80", 1},
        {"\x80", 1},
        {"\xFF", 1},
        {"a\xE2\x82", 4},  // cut short by the end
        {"\xC3(", 2},      // continuation byte out of range
        {"ab\xF0\x9F\x98", 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateUtf8(c.bytes.data(), c.bytes.size()), c.result) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace game
