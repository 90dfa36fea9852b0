// The string cipher against independently made vectors, its sizes, fresh IVs and every failure path.
#include "game/data/StringCipher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/Exception.h"
#include "engine/base/LogType.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestBytes.h"

namespace game {
namespace {

// The vectors file writes an empty field as "-".
std::string FromHex(const std::string& hex) {
    // The mark is needed because fields are split at blanks: an empty field would vanish and shift
    // those after it.
    if (hex == "-") {
        return {};
    }
    const std::vector<uint8_t> bytes = engine::test::FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// One known answer: password and plain text as raw bytes, cipher text still in Base64 as Decrypt
// takes it.
struct Vector {
    std::string password;
    std::string plainText;
    std::string cipherText;
};

// Reads one vector from each line, skipping blank lines and those starting with '#'. A file that
// cannot be opened gives an empty list, so callers have to check the size.
std::vector<Vector> LoadVectors() {
    std::ifstream in(std::string(FIXTURES_DIR) + "/data/cipher_vectors.txt");
    std::vector<Vector> vectors;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string password, plain, key, cipher;
        // The key column is read only to reach the cipher text behind it.
        fields >> password >> plain >> key >> cipher;
        vectors.push_back({FromHex(password), FromHex(plain), cipher});
    }
    return vectors;
}

TEST(StringCipherTest, DecryptsTheKnownAnswerVectors) {
    const std::vector<Vector> vectors = LoadVectors();
    // Catches a missing or shortened file, with which the loop below would pass without testing
    // anything.
    ASSERT_EQ(vectors.size(), 6u);
    const StringCipher cipher;
    for (const Vector& v : vectors) {
        // A preset value shows that Decrypt replaces the text rather than appending to it.
        std::string plain = "before";
        EXPECT_TRUE(cipher.Decrypt(v.cipherText, v.password, plain)) << v.cipherText;
        EXPECT_EQ(plain, v.plainText) << v.cipherText;
    }
}

TEST(StringCipherTest, EncryptionHasTheFormatsSizes) {
    // The bytes are an 8-byte IV plus the text padded to the next multiple of 8, always by at
    // least one byte. "1234567" gives 8 + 8 = 16, while "12345678" needs a whole extra block: 8 +
    // 16 = 24. Base64 turns each 3 bytes, or a rest of them, into 4 characters, so 16 bytes become
    // 24 and 32 become 44.
    const struct {
        std::string plain;
        size_t bytes;
        size_t characters;
    } cases[] = {
        {"", 16, 24},
        {"1234567", 16, 24},
        {"12345678", 24, 32},
        {"123456789", 24, 32},
        {std::string(16, 'x'), 32, 44},
        {"\xE5\x90\x8D", 16, 24},  // three UTF-8 bytes
    };
    const StringCipher cipher;
    for (const auto& c : cases) {
        const std::string text = cipher.Encrypt(c.plain, "pw");
        EXPECT_EQ(text.size(), c.characters) << c.plain;
        EXPECT_EQ(engine::Base64::Decode(text).size(), c.bytes) << c.plain;
        std::string back;
        EXPECT_TRUE(cipher.Decrypt(text, "pw", back));
        EXPECT_EQ(back, c.plain);
    }
}

TEST(StringCipherTest, SameTextTwiceGivesTwoCipherTextsThatBothDecrypt) {
    const StringCipher cipher;
    const std::string a = cipher.Encrypt("same text", "pw");
    const std::string b = cipher.Encrypt("same text", "pw");
    EXPECT_NE(a, b);
    // Eleven Base64 characters carry 66 bits, just enough to cover the 64-bit IV at the front.
    EXPECT_NE(a.substr(0, 11), b.substr(0, 11)) << "fresh IVs";
    for (const std::string& text : {a, b}) {
        std::string plain;
        EXPECT_TRUE(cipher.Decrypt(text, "pw", plain));
        EXPECT_EQ(plain, "same text");
    }
}

TEST(StringCipherTest, TextsBeyondAsciiSurvive) {
    const StringCipher cipher;
    // "ber" is joined separately because a hex escape takes in every hex digit that follows, here
    // 'b' and 'e'. The text with a zero byte needs its length of 10 given, or it would end after
    // "nul".
    const std::string texts[] = {std::string("\xC3\x9C") + "ber", "\xE5\x90\x8D\xE5\x89\x8D",
                                 "\xF0\x9F\x98\x80 emoji", std::string("nul\0inside", 10)};
    const std::string passwords[] = {"pw", "p\xC3\xA4sswort \xF0\x9F\x94\x91"};
    for (const std::string& text : texts) {
        for (const std::string& password : passwords) {
            std::string plain;
            EXPECT_TRUE(cipher.Decrypt(cipher.Encrypt(text, password), password, plain));
            EXPECT_EQ(plain, text);
        }
    }
}

TEST(StringCipherTest, FailuresGiveFalseAndTheEmptyText) {
    const StringCipher cipher;
    const std::vector<Vector> vectors = LoadVectors();
    // The cases follow the stages of decryption: missing arguments, Base64, length, then padding.
    // "AAEC" holds 3 bytes, too few for an IV, and the "not whole blocks" text holds 18, an IV and
    // 10 more. The wrong-password cases use fixed vectors because a random IV could now and then
    // end in valid padding.
    const struct {
        const char* what;
        std::string cipherText;
        std::string password;
        bool logged;  // one console line; the argument test logs nothing
    } cases[] = {
        {"wrong password", vectors[1].cipherText, "wrong horse", true},
        {"wrong password, longer text", vectors[4].cipherText, "correct horse!", true},
        {"empty password", vectors[1].cipherText, "", false},
        {"empty cipher text", "", "pw", false},
        {"not Base64", "not*base64", "pw", true},
        {"Base64 with a blank", "AAECAwQF BgcWsC/BnoqXYg==", "pw", true},
        {"only an IV", "AAECAwQFBgc=", "pw", true},
        {"fewer than 8 bytes", "AAEC", "pw", true},
        {"not whole blocks", "AAECAwQFBgcWsC/BnoqXYgAA", "pw", true},
        {"a flipped padding byte", "AAECAwQFBgcWsC/BnoqXYw==", "correct horse", true},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the line count from including earlier cases.
        engine::test::LogCapture log;
        std::string plain = "before";
        EXPECT_FALSE(cipher.Decrypt(c.cipherText, c.password, plain)) << c.what;
        // A failure must also clear the output, so a caller that ignores the result cannot use
        // stale text.
        EXPECT_EQ(plain, "") << c.what;
        const std::vector<engine::LogEntry> entries = log.get_Entries();
        ASSERT_EQ(entries.size(), c.logged ? 1u : 0u) << c.what;
        if (c.logged) {
            EXPECT_EQ(entries[0].category, "Console") << c.what;
            EXPECT_EQ(entries[0].condition.rfind("StringCipher::Decrypt:", 0), 0u) << entries[0].condition;
            // Runs only for logged cases, all of which have a password. An empty one would be
            // found in any text.
            EXPECT_EQ(entries[0].condition.find(c.password), std::string::npos)
                << "the password stays out of logs";
        }
    }
}

TEST(StringCipherTest, EncryptRefusesAnEmptyPassword) {
    EXPECT_THROW(StringCipher().Encrypt("text", ""), engine::ArgumentNullError);
    // Calls again because EXPECT_THROW does not hand over the exception, and the message has to
    // name the bad argument.
    try {
        StringCipher().Encrypt("text", "");
    } catch (const engine::ArgumentNullError& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos);
    }
}

TEST(StringCipherTest, SaltedHashIsTheLittleEndianStartOfAnMd4Digest) {
    // Digests of the salt followed by the two texts, made with `openssl dgst -md4`.
    EXPECT_EQ(StringCipher::SaltedHash("a", "b"), 0x0feb12bau);
    // Equal to the digest of "a" and "b" above: the two texts are joined with no separator, so
    // only their concatenation counts.
    EXPECT_EQ(StringCipher::SaltedHash("ab", ""), 0x0feb12bau);
    EXPECT_EQ(StringCipher::SaltedHash("", ""), 0x3cd78615u);
    EXPECT_EQ(StringCipher::SaltedHash("\xE5\x90\x8D", "\xE5\x89\x8D"), 0xfd56ea67u);
}

}  // namespace
}  // namespace game
