// MD4 against the RFC 1320 suite and independently computed digests around the block boundary.
#include "game/data/Md4Hasher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/Md4.h"
#include "tests/support/TestBytes.h"

namespace game {
namespace {

using engine::test::Bytes;
using engine::test::Hex;

// An input with its expected digest as lowercase hex, the form in which the tests compare it.
struct DigestCase {
    std::string input;
    const char* digest;
};

// The test suite of RFC 1320 (appendix A.5).
const DigestCase kRfcSuite[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"message digest", "d9130a8164549fe818874806e1c7014b"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536"},
};

// Runs of 'a' whose padding falls inside one block (55), needs a second block (56, 63), follows a full
// block (64, 65) or two (128); digests made with `openssl dgst -md4`.
const DigestCase kBoundaries[] = {
    {std::string(55, 'a'), "c889c81dd86c4d2e025778944ea02881"},
    {std::string(56, 'a'), "d5f9a9e9257077a5f08b0b92f348b0ad"},
    {std::string(63, 'a'), "7ea3da77432d44c323671097d1348fc8"},
    {std::string(64, 'a'), "52f5076fabd22680234a3fa9f9dc5732"},
    {std::string(65, 'a'), "330e377bf231f3cacfecc2c182fe7e5b"},
    {std::string(128, 'a'), "cb4a20a561558e29460190c91dced59f"},
};

TEST(Md4HasherTest, KnownDigests) {
    Md4Hasher hasher;
    // Spans give the two arrays, which differ in length, one common type, so a single loop covers
    // both. One hasher serves all rows, so state left over from one digest would spoil the next.
    for (const auto& cases :
         {std::span<const DigestCase>(kRfcSuite), std::span<const DigestCase>(kBoundaries)}) {
        for (const DigestCase& c : cases) {
            EXPECT_EQ(Hex(hasher.ComputeHash(Bytes(c.input))), c.digest) << "length " << c.input.size();
        }
    }
}

// Compares two implementations byte for byte. Lengths 0 to 200 pass three full 64-byte blocks
// (192) and each point where the padding spills into another block, such as 55 to 56 and 119 to
// 120.
TEST(Md4HasherTest, AgreesWithTheEngineDigestAtEveryLengthAroundThreeBlocks) {
    std::vector<uint8_t> bytes;
    uint32_t state = 12345;
    Md4Hasher hasher;
    for (size_t length = 0; length <= 200; ++length) {
        EXPECT_EQ(hasher.ComputeHash(bytes), engine::Md4::Hash(std::span<const uint8_t>(bytes))) << length;
        // A linear congruential step with a fixed seed, so each run sees the same bytes. Unsigned
        // arithmetic wraps by definition, and the byte is taken from bit 16 upwards because the
        // low bits of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        // Appending after the comparison keeps the vector's size equal to length at the top of
        // each pass.
        bytes.push_back(static_cast<uint8_t>(state >> 16));
    }
}

TEST(Md4HasherTest, AnInstanceStartsOverAfterEachDigest) {
    Md4Hasher hasher;
    const std::string text = "message digest";
    const auto first = hasher.ComputeHash(Bytes(text));
    EXPECT_EQ(hasher.ComputeHash(Bytes(text)), first);
    // Leaves three bytes pending without finishing the digest. Initialize has to discard them, or
    // the next result would cover "mes" followed by the whole text.
    hasher.HashCore(Bytes(text), 0, 3);
    hasher.Initialize();
    EXPECT_EQ(hasher.ComputeHash(Bytes(text)), first);
}

TEST(Md4HasherTest, SplitInputGivesTheDigestOfTheWhole) {
    std::string text;
    for (int i = 0; i < 130; ++i) {
        // Cycles through 43 characters, '0' to 'Z'. As 43 does not divide 64, the two full blocks
        // differ and mixing them up would change the digest.
        text += static_cast<char>('0' + i % 43);
    }
    Md4Hasher hasher;
    const auto whole = hasher.ComputeHash(Bytes(text));
    // Splits run from 0 to 126 in steps of 7, so they include an empty first part and cuts on both
    // sides of the block boundary at 64.
    for (size_t split = 0; split <= text.size(); split += 7) {
        hasher.HashCore(Bytes(text), 0, split);
        hasher.HashCore(Bytes(text), split, text.size() - split);
        // HashFinal must also reset the hasher, since the next pass feeds new data without calling
        // Initialize.
        EXPECT_EQ(hasher.HashFinal(), whole) << "split at " << split;
    }
}

TEST(Md4HasherTest, RangesOutsideTheDataAreRefused) {
    Md4Hasher hasher;
    const std::string text = "abc";
    // A start beyond the end is refused even for an empty range.
    EXPECT_THROW(hasher.HashCore(Bytes(text), 4, 0), engine::ArgumentOutOfRangeError);
    EXPECT_THROW(hasher.HashCore(Bytes(text), 1, 3), engine::ArgumentOutOfRangeError);
    // Here start plus count wraps around to 0, so a check that simply added the two would let the
    // range through.
    EXPECT_THROW(hasher.HashCore(Bytes(text), 1, SIZE_MAX), engine::ArgumentOutOfRangeError);
    // A refused range consumed nothing.
    EXPECT_EQ(Hex(hasher.ComputeHash(Bytes(text))), "a448017aaf21d8525fc10ae87aa6729d");
}

}  // namespace
}  // namespace game
