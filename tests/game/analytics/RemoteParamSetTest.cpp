// Reading a configuration service's answer: what replaces the stored set, what empties it, what keeps it.
#include "game/analytics/RemoteParamSet.h"

#include <gtest/gtest.h>

#include "tests/game/analytics/ParamCipherKit.h"

namespace game {
namespace {

using params::EncryptedSet;
using params::kParamIv;
using params::kParamKey;
using Kind = RemoteParamSet::Kind;

// Builds answers in the service's form, a hash beside an encrypted Base64 set, and checks what
// RemoteParamSet::Decode makes of them. A whole decoded set gives Parameters, a bare empty object
// gives Empty, and the other bodies give Unreadable. EncryptedSet makes the sets with a test key
// and IV, so each case can spoil a single stage: JSON, Base64, block size, key or content.
std::string Answer(const std::string& data, const std::string& hash = "h1") {
    return R"({"dHash":")" + hash + R"(","data":")" + data + R"("})";
}

TEST(RemoteParamSet, OnlyAWholeDecodedSetReplacesTheStoredOne) {
    struct Case {
        const char* name;
        std::string body;
        Kind kind;
    };
    const std::string set = R"({"b":"2","a":"1"})";
    const std::string good = EncryptedSet(set);
    std::vector<uint8_t> cipher;
    Base64Decode(cipher, good);
    // The set is 17 characters long, so the first block decrypts correctly and lacks just the
    // closing brace.
    const std::string firstBlock = Base64Encode(cipher.data(), 16);  // a set cut off after 16 bytes
    const Case cases[] = {
        {"zero padding", Answer(good), Kind::Parameters},
        {"counted padding", Answer(EncryptedSet(set, kParamKey, true)), Kind::Parameters},
        {"empty object", "{}", Kind::Empty},
        {"not JSON", "<html>", Kind::Unreadable},
        {"not an object", R"(["data"])", Kind::Unreadable},
        {"no data", R"({"dHash":"h1"})", Kind::Unreadable},
        {"not Base64", Answer("***"), Kind::Unreadable},
        {"cut off", Answer(firstBlock), Kind::Unreadable},
        {"short of a block", Answer(Base64Encode("0123456789", 10)), Kind::Unreadable},
        {"another key", Answer(EncryptedSet(set, "fedcba9876543210fedcba9876543210")), Kind::Unreadable},
        {"a set that is not an object", Answer(EncryptedSet(R"("text")")), Kind::Unreadable},
    };
    for (const Case& c : cases) {
        const RemoteParamSet read = RemoteParamSet::Decode(c.body, kParamKey, kParamIv);
        EXPECT_EQ(read.kind, c.kind) << c.name;
        // A refused answer must not leave some of its pairs behind.
        if (read.kind != Kind::Parameters) {
            EXPECT_TRUE(read.parameters.empty()) << c.name;
        }
    }
    const RemoteParamSet read = RemoteParamSet::Decode(Answer(good), kParamKey, kParamIv);
    EXPECT_EQ(read.hash, "h1");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The pairs keep the order in which they were sent, b before a, and are not sorted.
    EXPECT_EQ(read.parameters, (Pairs{{"b", "2"}, {"a", "1"}}));
}

TEST(RemoteParamSet, AKeyOrIvOfTheWrongSizeDecodesNothing) {
    const std::string body = Answer(EncryptedSet(R"({"a":"1"})"));
    EXPECT_EQ(RemoteParamSet::Decode(body, "short", kParamIv).kind, Kind::Unreadable);
    EXPECT_EQ(RemoteParamSet::Decode(body, kParamKey, "short").kind, Kind::Unreadable);
    // The same body decodes with the right sizes, so the two refusals above come from the key and
    // the IV.
    EXPECT_EQ(RemoteParamSet::Decode(body, kParamKey, kParamIv).kind, Kind::Parameters);
}

}  // namespace
}  // namespace game
