// MD4 as RFC 1320 gives it: bytes go into a 64-byte block one at a time, three rounds per block.
#include "game/data/Md4Hasher.h"

#include "engine/base/Exception.h"

namespace game {

namespace {

// Computes a 16-byte MD4 digest from bytes that may arrive in several pieces. HashCore passes each
// byte to Consume, which packs it into the current block and runs ProcessBlock whenever the 64th
// byte lands. HashFinal sends the padding and the length through the same path, reads the digest
// from the four chaining words and resets them. Rotl needs a shift from 1 to 31, because a shift
// by 32 bits is undefined in C++.
constexpr uint32_t Rotl(uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}
constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (x & z) | (y & z);
}
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}

}  // namespace

Md4Hasher::Md4Hasher() {
    Initialize();
}

void Md4Hasher::Initialize() {
    a = 0x67452301u;
    b = 0xefcdab89u;
    c = 0x98badcfeu;
    d = 0x10325476u;
    count = 0;
}

void Md4Hasher::HashCore(std::span<const uint8_t> data, size_t start, size_t length) {
    // Comparing length with the remaining size avoids start + length, which could wrap around and
    // pass the check.
    if (start > data.size() || length > data.size() - start) {
        throw engine::ArgumentOutOfRangeError("Md4Hasher::HashCore: range [" + std::to_string(start) + ", +" +
                                              std::to_string(length) + ") is outside " +
                                              std::to_string(data.size()) + " bytes");
    }
    for (size_t i = 0; i < length; ++i) {
        Consume(data[start + i]);
    }
}

Md4Hasher::Digest Md4Hasher::HashFinal() {
    // Saved before padding, because Consume also counts the padding bytes.
    const uint64_t n = count;
    // The marker byte goes in even for an empty message. With 56 message bytes the count becomes
    // 57, zeros run to 120, and the length ends a second block at 128.
    Consume(0x80);
    // Zero bytes up to 56 modulo 64, leaving room for the 8-byte length.
    while (count % 64 != 56) {
        Consume(0);
    }
    const uint64_t bits = n * 8;
    for (int i = 0; i < 8; ++i) {
        Consume(static_cast<uint8_t>(bits >> (8 * i)));
    }
    Digest digest{};
    const uint32_t words[4] = {a, b, c, d};
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) {
            digest[static_cast<size_t>(4 * w + i)] = static_cast<uint8_t>(words[w] >> (8 * i));
        }
    }
    Initialize();
    return digest;
}

Md4Hasher::Digest Md4Hasher::ComputeHash(std::span<const uint8_t> data) {
    HashCore(data, 0, data.size());
    return HashFinal();
}

void Md4Hasher::Consume(uint8_t value) {
    const auto position = static_cast<unsigned>(count % 64);
    uint32_t& word = block[position / 4];
    const unsigned shift = 8 * (position % 4);
    // Clears the old byte first, since the array still holds the previous block's words; byte 5
    // goes to bits 8 to 15 of word 1.
    word = (word & ~(0xffu << shift)) | (static_cast<uint32_t>(value) << shift);
    if (position == 63) {
        ProcessBlock();
    }
    ++count;
}

void Md4Hasher::ProcessBlock() {
    const uint32_t* x = block.data();
    uint32_t aa = a;
    uint32_t bb = b;
    uint32_t cc = c;
    uint32_t dd = d;

    auto round1 = [&](uint32_t& p, uint32_t q, uint32_t r, uint32_t s, int k, int shift) {
        p = Rotl(p + F(q, r, s) + x[k], shift);
    };
    auto round2 = [&](uint32_t& p, uint32_t q, uint32_t r, uint32_t s, int k, int shift) {
        p = Rotl(p + G(q, r, s) + x[k] + 0x5a827999u, shift);
    };
    auto round3 = [&](uint32_t& p, uint32_t q, uint32_t r, uint32_t s, int k, int shift) {
        p = Rotl(p + H(q, r, s) + x[k] + 0x6ed9eba1u, shift);
    };

    for (int i = 0; i < 16; i += 4) {
        round1(aa, bb, cc, dd, i, 3);
        round1(dd, aa, bb, cc, i + 1, 7);
        round1(cc, dd, aa, bb, i + 2, 11);
        round1(bb, cc, dd, aa, i + 3, 19);
    }
    for (int i = 0; i < 4; ++i) {
        round2(aa, bb, cc, dd, i, 3);
        round2(dd, aa, bb, cc, i + 4, 5);
        round2(cc, dd, aa, bb, i + 8, 9);
        round2(bb, cc, dd, aa, i + 12, 13);
    }
    static constexpr int kOrder3[4] = {0, 2, 1, 3};
    for (int k : kOrder3) {
        round3(aa, bb, cc, dd, k, 3);
        round3(dd, aa, bb, cc, k + 8, 9);
        round3(cc, dd, aa, bb, k + 4, 11);
        round3(bb, cc, dd, aa, k + 12, 15);
    }

    // The chaining words change only after all three rounds, which work on copies, so each block
    // adds its result to the state it started from.
    a += aa;
    b += bb;
    c += cc;
    d += dd;
}

}  // namespace game
