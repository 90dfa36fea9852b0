// AES-128-CBC decryption against the NIST SP 800-38A vectors (F.2.2), and its refusals.
#include "engine/base/Aes128CbcDecrypt.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::FromHex;
using test::Hex;

// Decrypts a four-block published example and checks the result, then checks sizes at and off the
// block boundary. The key, IV, plaintext and ciphertext belong together, so changing one breaks
// the comparisons.
const char* kKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char* kIv = "000102030405060708090a0b0c0d0e0f";
const char* kPlain =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
const char* kCipher =
    "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7";

TEST(Aes128CbcDecrypt, NistVectors) {
    // The expected text goes through FromHex and Hex as well, so the blanks in the constant do not
    // affect the comparison.
    EXPECT_EQ(Hex(Aes128CbcDecrypt(FromHex(kKey), FromHex(kIv), FromHex(kCipher))), Hex(FromHex(kPlain)));
    // The chain carries across blocks: decrypting blocks 2-4 needs block 1 as the IV.
    const auto cipher = FromHex(kCipher);
    const auto plain = FromHex(kPlain);
    // In CBC each decrypted block is XORed with the ciphertext block before it. With the first 16
    // bytes as IV, the other 48 give plaintext blocks 2 to 4.
    EXPECT_EQ(
        Hex(Aes128CbcDecrypt(FromHex(kKey), std::span(cipher).first(16), std::span(cipher).subspan(16))),
        Hex(std::span(plain).subspan(16)));
}

TEST(Aes128CbcDecrypt, NoPaddingIsRemovedAndBadSizesRaise) {
    EXPECT_TRUE(Aes128CbcDecrypt(FromHex(kKey), FromHex(kIv), {}).empty());
    const auto cipher = FromHex(kCipher);
    // One block in gives 16 bytes out, whatever its last bytes hold.
    EXPECT_EQ(Aes128CbcDecrypt(FromHex(kKey), FromHex(kIv), std::span(cipher).first(16)).size(), 16u);
    EXPECT_THROW(Aes128CbcDecrypt(FromHex(kKey), FromHex(kIv), std::span(cipher).first(17)),
                 CryptographicError);
    // The ciphertext is valid here and in the next call, so only the one-byte key or the two-byte
    // IV can cause the error.
    EXPECT_THROW(Aes128CbcDecrypt(FromHex("00"), FromHex(kIv), cipher), ArgumentError);
    EXPECT_THROW(Aes128CbcDecrypt(FromHex(kKey), FromHex("0001"), cipher), ArgumentError);
}

}  // namespace
}  // namespace engine
