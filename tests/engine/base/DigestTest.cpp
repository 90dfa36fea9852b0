// Known answers for the digests and MACs: MD5 (RFC 1321), MD4 (RFC 1320), SHA-1 (FIPS 180), HMAC-SHA1
// (RFC 2202) and PBKDF2-HMAC-SHA1 (RFC 6070).
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/base/HmacSha1.h"
#include "engine/base/Md4.h"
#include "engine/base/Md5.h"
#include "engine/base/Pbkdf2HmacSha1.h"
#include "engine/base/Sha1.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::Bytes;
using test::Hex;

// Runs hash, MAC and key derivation functions on known inputs and compares the results as
// lowercase hex text. Input lengths matter here, because these hashes work on 64-byte blocks and
// add padding: the string below spans two blocks by itself. The tests go from plain digests to the
// keyed MAC and then to the derivation that repeats that MAC.
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// With 62 bytes, the padding byte and the 8-byte length no longer fit in the first block, so a
// second one is needed.
const std::string kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// One input with the digests expected from both algorithms.
struct DigestCase {
    std::string input;
    const char* md5;
    const char* md4;
};

TEST(Digest, Md5AndMd4TestSuites) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b",
         "d79e1c308aa5bbcdeea8ed63df412da9"},
        {kAlphanumeric, "d174ab98d277d9f5a5611c2c9f419d9f", "043f8582f241db351ce627e153e7f0e4"},
        {kDigits80, "57edf4a22be3c955ac49da2e2107b67a", "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const DigestCase& c : cases) {
        EXPECT_EQ(Hex(Md5::Hash(c.input)), c.md5) << c.input;
        EXPECT_EQ(Hex(Md4::Hash(c.input)), c.md4) << c.input;
        // The byte form must hash the same data as the text form.
        EXPECT_EQ(Hex(Md5::Hash(Bytes(c.input))), c.md5) << "bytes form of " << c.input;
    }
}

TEST(Digest, Sha1Vectors) {
    EXPECT_EQ(Hex(Sha1::Hash("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Hex(Sha1::Hash("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This input has 56 bytes; with 9 more for padding byte and length it needs 65, one more than
    // a block holds.
    EXPECT_EQ(Hex(Sha1::Hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

TEST(Digest, HmacSha1Rfc2202) {
    struct Case {
        std::vector<uint8_t> key;
        std::string data;
        const char* mac;
    };
    // A key shorter than the 64-byte block is filled up with zeros, while the 80-byte key is first
    // hashed down to 20 bytes.
    const Case cases[] = {
        {std::vector<uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {Bytes("Jefe"), "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(HmacSha1(c.key, Bytes(c.data))), c.mac) << c.data;
    }
}

TEST(Digest, Pbkdf2HmacSha1Rfc6070) {
    struct Case {
        std::string password;
        std::string salt;
        int32_t iterations;
        int32_t length;
        const char* key;
    };
    // SHA-1 yields 20 bytes at a time, so a length of 25 takes a second derived block and keeps 5
    // bytes of it. The strings with an embedded zero pass their lengths explicitly, because
    // building them from the literal alone would stop at the zero. Asking for 8 bytes gives the
    // start of the first row's key.
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
        {"password", "salt", 1, 8, "0c4513df3bd29369"},  // a prefix, as an 8-byte DES key takes it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Pbkdf2HmacSha1(Bytes(c.password), Bytes(c.salt), c.iterations, c.length)), c.key)
            << c.password << " " << c.iterations;
    }
    // Zero iterations or a zero length is refused; neither yields an empty key.
    EXPECT_THROW(Pbkdf2HmacSha1(Bytes("p"), Bytes("s"), 0, 8), ArgumentOutOfRangeError);
    EXPECT_THROW(Pbkdf2HmacSha1(Bytes("p"), Bytes("s"), 1, 0), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace engine
