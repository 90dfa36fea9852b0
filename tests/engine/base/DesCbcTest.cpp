// DES-CBC with PKCS #7: the published FIPS 81 vector, a vector made with the openssl command line, and
// every way a cipher text can be refused.
#include "engine/base/DesCbc.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::Bytes;
using test::FromHex;
using test::Hex;

TEST(DesCbc, Fips81VectorIsThePrefixBeforeAFullPaddingBlock) {
    const auto key = FromHex("0123456789abcdef");
    const auto iv = FromHex("1234567890abcdef");
    const auto plain = Bytes("Now is the time for all ");
    const std::vector<uint8_t> cipher = DesCbc::Encrypt(key, iv, plain);
    ASSERT_EQ(cipher.size(), 32u);  // 24 bytes are whole blocks, so a full block of padding follows
    EXPECT_EQ(Hex(std::span(cipher).first(24)), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    EXPECT_EQ(DesCbc::Decrypt(key, iv, cipher), plain);
}

TEST(DesCbc, MatchesTheOpensslCommandLine) {
    // Made with: openssl enc -des-cbc -K 3b3898371520f75e -iv 9f1a2c4d5e6f7081
    //            -in des_cbc_plain.txt -out des_cbc_cipher.bin -provider legacy -provider default
    const auto key = FromHex("3b3898371520f75e");
    const auto iv = FromHex("9f1a2c4d5e6f7081");
    const auto plain = File::ReadAllBytes(FIXTURES_DIR "/engine/base/des_cbc_plain.txt");
    const auto cipher = File::ReadAllBytes(FIXTURES_DIR "/engine/base/des_cbc_cipher.bin");
    EXPECT_EQ(Hex(DesCbc::Encrypt(key, iv, plain)), Hex(cipher));
    EXPECT_EQ(DesCbc::Decrypt(key, iv, cipher), plain);
}

TEST(DesCbc, PaddingLengths) {
    const auto key = FromHex("0123456789abcdef");
    const auto iv = FromHex("0000000000000000");
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 16u}) {
        const std::vector<uint8_t> plain(n, 0x5a);
        const auto cipher = DesCbc::Encrypt(key, iv, plain);
        EXPECT_EQ(cipher.size(), 8 * (n / 8 + 1)) << n;
        EXPECT_EQ(DesCbc::Decrypt(key, iv, cipher), plain) << n;
    }
}

TEST(DesCbc, RefusesBadCipherTexts) {
    const auto key = FromHex("0123456789abcdef");
    const auto iv = FromHex("1234567890abcdef");
    const auto cipher = DesCbc::Encrypt(key, iv, Bytes("twelve bytes"));
    auto withLastPlainByte = [&](uint8_t value) {
        // Changing the IV-side block flips the matching plain byte of the last block, so any
        // padding value can be planted without knowing the key.
        std::vector<uint8_t> tampered = cipher;
        tampered[7] ^= static_cast<uint8_t>(0x04 ^ value);  // the last plain byte was padding 04
        return tampered;
    };
    EXPECT_THROW(DesCbc::Decrypt(key, iv, {}), CryptographicError);
    EXPECT_THROW(DesCbc::Decrypt(key, iv, std::span(cipher).first(15)), CryptographicError);
    EXPECT_THROW(DesCbc::Decrypt(key, iv, withLastPlainByte(0x00)), CryptographicError);
    EXPECT_THROW(DesCbc::Decrypt(key, iv, withLastPlainByte(0x09)), CryptographicError);
    // A padding byte of 02 whose neighbour is not 02 (the neighbour is the padding 04).
    EXPECT_THROW(DesCbc::Decrypt(key, iv, withLastPlainByte(0x02)), CryptographicError);

    // A wrong key leaves bad padding here; a key differing only in a parity bit is the same key.
    EXPECT_THROW(DesCbc::Decrypt(FromHex("fedcba9876543210"), iv, cipher), CryptographicError);
    EXPECT_EQ(DesCbc::Decrypt(FromHex("0123456789abcdee"), iv, cipher), Bytes("twelve bytes"));

    EXPECT_THROW(DesCbc::Encrypt(FromHex("0011"), iv, Bytes("x")), ArgumentError);
    EXPECT_THROW(DesCbc::Decrypt(key, FromHex("00"), cipher), ArgumentError);
}

}  // namespace
}  // namespace engine
