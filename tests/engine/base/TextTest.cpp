// UTF-16 lengths and indices over UTF-8, decoding, cutting, splitting, trimming, hex and the ordinal order.
#include "engine/base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks the text helpers that present UTF-8 strings to callers counting in UTF-16 code units.
// Most tests walk a table of cases through one helper, so a new rule usually means a new row. The
// constants below are spelled as raw bytes and shared by the tests; they sit at the borders where
// UTF-8 bytes, code points and UTF-16 units disagree. Two rules recur: an offset inside a
// character moves back to its start, and undecodable input counts as U+FFFD.
const std::string kEmoji = "\xF0\x9F\x98\x80";    // U+1F600, a surrogate pair in UTF-16
// Shares D83D with kEmoji and differs in the low half alone (DE01 against DE00), so ordering the
// two needs the second unit.
const std::string kEmoji2 = "\xF0\x9F\x98\x81";   // U+1F601, same high surrogate
const std::string kChinese = "\xE4\xB8\xAD";      // U+4E2D
const std::string kPrivate = "\xEE\x80\x80";      // U+E000
const std::string kLinearB = "\xF0\x90\x80\x80";  // U+10000
const std::string kBmpLast = "\xEF\xBF\xBF";      // U+FFFF
// The UTF-8 form of U+FFFD, which the decoding tests expect in place of undecodable input.
const std::string kFFFD = "\xEF\xBF\xBD";

TEST(Text, Utf16LengthCountsPairsAsTwoUnits) {
    struct Case {
        std::string text;
        int32_t units;
    };
    // The second row adds 1 unit for the letter, 2 for the pair and 1 for the BMP character,
    // giving 4, although the string holds 8 bytes. The literal "a\xFF" is closed before "b"
    // because b is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"", 0},
        {"a" + kEmoji + kChinese, 4},
        {"\xC3\xA9", 1},  // é
        {"a\xFF"
         "b",
         3},              // an invalid byte is one U+FFFD
        {"\xE4\xB8", 1},  // truncated sequence
        {kLinearB + kLinearB, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
    }
}

TEST(Text, IndexConversionsNeverLandInsideACharacter) {
    const std::string text = "a" + kEmoji + kChinese;  // bytes: a=0, emoji=1..4, chinese=5..7
    // Index 2 maps to byte 1, the start of the emoji, and not to byte 5 after it. The last entry,
    // 8, is the end of the string, which is a valid position.
    const size_t bytesOfIndex[] = {0, 1, 1, 5, 8};     // index 2 is between the pair's halves
    for (int32_t i = 0; i <= 4; ++i) {
        EXPECT_EQ(Utf16IndexToByte(text, i), bytesOfIndex[i]) << i;
    }
    // Bytes 2 to 4 are continuation bytes of the emoji, so they give index 1 like its first byte.
    // Index 2 is missing from the table because no byte stands for the second half of a pair.
    const int32_t indexOfByte[] = {0, 1, 1, 1, 1, 3, 3, 3, 4};
    for (size_t b = 0; b <= text.size(); ++b) {
        EXPECT_EQ(ByteToUtf16Index(text, b), indexOfByte[b]) << b;
    }
    // The text has 4 units and 8 bytes, so 5 and 9 are the first positions past the permitted end.
    EXPECT_THROW(Utf16IndexToByte(text, 5), ArgumentOutOfRangeError);
    EXPECT_THROW(Utf16IndexToByte(text, -1), ArgumentOutOfRangeError);
    EXPECT_THROW(ByteToUtf16Index(text, 9), ArgumentOutOfRangeError);
}

TEST(Text, SubstringKeepsSurrogatePairsWhole) {
    const std::string text = "a" + kEmoji + "b";
    struct Case {
        int32_t start, length;
        std::string expected;
    };
    // Start and end are both moved back to a character's start. For {0, 2} the end falls between
    // the halves, so the emoji is left out; for {2, 1} the start moves back to byte 1 while the
    // end stays at byte 5, so the whole emoji is returned. For {1, 1} both ends land on byte 1 and
    // the result is empty.
    const Case cases[] = {
        {0, 1, "a"}, {0, 2, "a"},  {1, 2, kEmoji}, {2, 1, kEmoji},
        {3, 1, "b"}, {0, 4, text}, {4, 0, ""},     {1, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16Substring(text, c.start, c.length), c.expected) << c.start << "," << c.length;
    }
    EXPECT_EQ(Utf16Substring(text, 3), "b");
    EXPECT_EQ(Utf16Substring(text, 2), kEmoji + "b");

    // Seven units with pairs at 1-2 and 4-5, so the cuts at k = 2 and k = 5 fall inside a
    // character. Since both calls round the same cut the same way, the pieces join up without
    // losing or doubling the emoji.
    const std::string mixed = "x" + kEmoji + kChinese + kEmoji2 + "y";
    const int32_t length = Utf16Length(mixed);
    for (int32_t k = 0; k <= length; ++k) {
        EXPECT_EQ(Utf16Substring(mixed, 0, k) + Utf16Substring(mixed, k), mixed) << k;
    }

    // The range may end at the length of 4 but not pass it: 0 + 5 is refused instead of being
    // shortened.
    EXPECT_THROW(Utf16Substring(text, 0, 5), ArgumentOutOfRangeError);
    EXPECT_THROW(Utf16Substring(text, -1, 1), ArgumentOutOfRangeError);
    EXPECT_THROW(Utf16Substring(text, 1, -1), ArgumentOutOfRangeError);
    EXPECT_THROW(Utf16Substring(text, 5), ArgumentOutOfRangeError);
}

TEST(Text, Utf16UnitsCombineIntoPairsAndLoneHalvesBecomeReplacement) {
    struct Case {
        std::vector<char16_t> units;
        std::string expected;
    };
    // A high half waits until the next unit shows whether it has a partner. In D83D D83D DE00 the
    // second high half proves the first one lone, so U+FFFD is written and the second then pairs
    // with DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    const Case cases[] = {
        {{u'A'}, "A"},
        {{0xD83D, 0xDE00}, kEmoji},
        {{0xD83D}, kFFFD},
        {{0xDE00}, kFFFD},
        {{0xD83D, u'A'}, kFFFD + "A"},
        {{0xD83D, 0xD83D, 0xDE00}, kFFFD + kEmoji},
        {{0xDE00, 0xD83D}, kFFFD + kFFFD},
        {{0x4E2D, 0xE9}, kChinese + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string out;
        // Carries an unpaired high half from one call to the next and starts at 0 for none. It
        // belongs to one output stream, so each case gets its own.
        char16_t pending = 0;
        for (char16_t u : c.units) {
            AppendUtf16Unit(out, u, pending);
        }
        // Needed after the last unit: a high half at the end, as in {0xD83D}, is still pending and
        // would vanish without this call.
        FlushUtf16(out, pending);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(Utf16ToUtf8(std::u16string(c.units.begin(), c.units.end())), c.expected);
    }
    EXPECT_EQ(Utf8ToUtf16("a" + kEmoji + "\xFF"), (std::u16string{u'a', 0xD83D, 0xDE00, 0xFFFD}));
}

TEST(Text, DecodeTextHandlesMarksAndInvalidBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // Rows with a NUL byte pass an explicit length, since a plain literal would end at the NUL.
    // The count of replacements depends on the fault: E4 B8 is a correct start cut short and gives
    // one, while in C0 AF, ED A0 80 and F4 90 80 80 no byte begins a valid sequence with its
    // successor, so each byte gives its own.
    const Case cases[] = {
        {"plain", "abc", "abc"},
        {"utf-8 mark",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"mark only", "\xEF\xBB\xBF", ""},
        {"utf-16 le",
         std::string("\xFF\xFE"
                     "a\0",
                     4),
         "a"},
        {"utf-16 be", std::string("\xFE\xFF\0a", 4), "a"},
        {"utf-16 le pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), kEmoji},
        {"utf-16 lone half", "\xFF\xFE\x3D\xD8", kFFFD},
        {"utf-16 odd byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a" + kFFFD},
        {"invalid byte",
         "a\xFF"
         "b",
         "a" + kFFFD + "b"},
        {"truncated", "\xE4\xB8", kFFFD},
        {"overlong", "\xC0\xAF", kFFFD + kFFFD},
        {"encoded surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
        {"valid multibyte", kChinese + kEmoji, kChinese + kEmoji},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeText(c.bytes), c.expected) << c.name;
    }

    EXPECT_EQ(ReplaceInvalidUtf8("\xEF\xBB\xBF" + kChinese), "\xEF\xBB\xBF" + kChinese);  // the mark stays
    // The same counting as in DecodeText: two replacements for C0 AF, one for the truncated E4 B8.
    EXPECT_EQ(ReplaceInvalidUtf8(kEmoji + "\xC0\xAF" + "x\xE4\xB8"), kEmoji + kFFFD + kFFFD + "x" + kFFFD);
    EXPECT_EQ(ReplaceInvalidUtf8(""), "");
}

TEST(Text, SplitKeepsEmptyFieldsAndTrimRemovesUnicodeSpace) {
    struct SplitCase {
        std::string text;
        std::vector<std::string> fields;
    };
    // The number of fields is the number of separators plus one, so an empty text still gives one
    // empty field and a trailing comma adds one.
    const SplitCase splits[] = {
        {"a,,b", {"a", "", "b"}}, {"", {""}},
        {",", {"", ""}},          {"abc", {"abc"}},
        {"a,b,", {"a", "b", ""}}, {kChinese + "," + kEmoji, {kChinese, kEmoji}},
    };
    for (const SplitCase& c : splits) {
        EXPECT_EQ(Split(c.text, ','), c.fields) << c.text;
    }

    struct TrimCase {
        std::string text, expected;
    };
    // White space is judged by character and not by byte, so the three-byte U+3000 and two-byte
    // U+00A0 go as a whole. An undecodable FF is not space and stays as it was, without being
    // replaced.
    const TrimCase trims[] = {
        {"  a b \t\r\n", "a b"},
        {"\xE3\x80\x80x\xC2\xA0", "x"},  // ideographic space, no-break space
        {"", ""},
        {"   ", ""},
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // a zero-width space is not white space
        {kChinese, kChinese},
        {"\xFF ", "\xFF"},
    };
    for (const TrimCase& c : trims) {
        EXPECT_EQ(Trim(c.text), c.expected) << c.text;
    }
}

TEST(Text, HexDigitsBothWays) {
    struct Case {
        char c;
        int value;
    };
    // The rejected characters include the direct neighbours of the digit ranges: '/' and ':'
    // around 0-9, '@' and 'G' around A-F, '`' and 'g' around a-f. '\xC3' is negative where char is
    // signed, so a lookup must not use it as an index unconverted.
    const Case cases[] = {
        {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
        {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\xC3', -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
    }

    // 0x00 and 0x0f show that each byte gives two lower-case digits, leading zero included.
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(ToHex(bytes), "000fa5ff");
    EXPECT_EQ(ToHex({}), "");
    std::string out = "x";
    AppendHex(out, 0x9c);
    EXPECT_EQ(out, "x9c");
}

TEST(Text, CutPointsNeverSplitACharacter) {
    struct Case {
        std::string text;
        size_t limit;
        size_t cut;
    };
    // A limit inside a character moves back to its first byte: limit 4 in "a" plus the emoji lies
    // in bytes 1 to 4, so the cut is 1. A limit past the end gives the size. With nothing but
    // continuation bytes the search backwards stops at 0.
    const Case cases[] = {
        {"abc", 5, 3},        {"abc", 3, 3},        {"abc", 2, 2},          {"abc", 0, 0},
        {"a" + kEmoji, 4, 1}, {"a" + kEmoji, 5, 5}, {kChinese + "x", 1, 0}, {kChinese + "x", 3, 3},
        {"\x80\x80", 1, 0},   {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8CutPoint(c.text, c.limit), c.cut) << c.text << " at " << c.limit;
    }
}

TEST(Text, OrdinalSearchesUseUtf16IndicesAndFoldAsciiOnly) {
    EXPECT_TRUE(OrdinalStartsWith("Hello", "He"));
    EXPECT_FALSE(OrdinalStartsWith("Hello", "he"));
    EXPECT_TRUE(OrdinalStartsWithIgnoreCase("Hello", "hE"));
    EXPECT_TRUE(OrdinalEndsWith("Hello", "llo"));
    // The value is longer than the text, so the comparison has to check lengths before it steps
    // back from the end.
    EXPECT_FALSE(OrdinalEndsWith("lo", "llo"));
    EXPECT_TRUE(OrdinalEndsWithIgnoreCase("Hello", "LLO"));
    EXPECT_TRUE(OrdinalEqualsIgnoreCase("ABC", "abc"));
    EXPECT_FALSE(OrdinalEqualsIgnoreCase("\xC3\x89", "\xC3\xA9"));  // É and é: no folding beyond ASCII
    EXPECT_FALSE(OrdinalEquals("abc", "abC"));
    EXPECT_TRUE(OrdinalContains("abc", ""));
    EXPECT_TRUE(OrdinalContainsIgnoreCase("xxABCxx", "abc"));
    EXPECT_FALSE(OrdinalContains("xxABCxx", "abc"));

    struct Case {
        std::string text, value;
        int32_t start;
        bool ignoreCase;
        int32_t expected;
    };
    // Results are UTF-16 indices: "b" after "a" and the emoji is at 3, though its byte offset is
    // 5. An empty value is found at the start index itself, even when that equals the length.
    const Case cases[] = {
        {"a" + kEmoji + "b", "b", 0, false, 3},
        {"abcabc", "c", 3, false, 5},
        {"abc", "", 0, false, 0},
        {"abc", "", 3, false, 3},
        {"abc", "x", 0, false, -1},
        {"xxABC", "abc", 0, false, -1},
        {"xxABC", "abc", 0, true, 2},
        {kEmoji + kChinese, kChinese, 0, false, 2},
        {kEmoji + kChinese, kChinese, 1, false, 2},  // a start inside the pair searches from the pair
    };
    for (const Case& c : cases) {
        const int32_t got = c.ignoreCase ? OrdinalIndexOfIgnoreCase(c.text, c.value, c.start)
                                         : OrdinalIndexOf(c.text, c.value, c.start);
        EXPECT_EQ(got, c.expected) << c.text << " / " << c.value;
    }
    // Start 3 is still allowed for a text of three units, as the table shows; 4 is refused instead
    // of answering -1.
    EXPECT_THROW(OrdinalIndexOf("abc", "a", 4), ArgumentOutOfRangeError);
}

TEST(Text, OrdinalOrderIsUtf16CodeUnitOrder) {
    struct Case {
        std::string a, b;
        int expected;
    };
    // Plain byte comparison would get the kLinearB and kPrivate rows backwards, because F0 sorts
    // above EE in UTF-8 while D800 sorts below E000 in UTF-16. The results are compared with
    // exactly -1, 0 and 1, so returning a difference such as b - a would fail.
    const Case cases[] = {
        {"abc", "abcd", -1},  // a proper prefix first
        {"B", "a", -1},       // upper case before lower case
        {"a", "B", 1},
        {"", "", 0},
        {"", "a", -1},
        {"same", "same", 0},
        {kLinearB, kPrivate, -1},  // U+10000 is D800 DC00 in UTF-16, below E000
        {kPrivate, kLinearB, 1},
        {kLinearB, kBmpLast, -1},
        {"\xED\x9F\xBF", kLinearB, -1},  // U+D7FF stays below every pair
        {kEmoji, kEmoji2, -1},
        {kChinese, kEmoji, -1},
        {"\xC3\xA9", "z", 1},
        {"x" + kLinearB + "a", "x" + kPrivate, -1},
        {"\x80", kEmoji, 1},  // an invalid byte compares as U+FFFD
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrdinalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(OrdinalLess(c.a, c.b), c.expected < 0) << c.a << " vs " << c.b;
    }

    // The repeated "a" checks that equal keys both survive; std::sort needs a strict order, in
    // which neither of two equal keys is less than the other.
    std::vector<std::string> keys = {"b", kPrivate, "a", kLinearB, "B", "ab", "a"};
    std::sort(keys.begin(), keys.end(), OrdinalLessCompare{});
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a", "ab", "b", kLinearB, kPrivate}));
}

}  // namespace
}  // namespace engine
