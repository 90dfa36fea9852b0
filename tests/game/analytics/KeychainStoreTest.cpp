// KeychainStore: the prefix, defaults, integer text and writes only on change.
#include "game/analytics/KeychainStore.h"

#include <gtest/gtest.h>

#include "game/analytics/DecimalText.h"
#include "platform/device/KeyItemStore.h"

namespace game {
namespace {

// Each test runs KeychainStore's static calls against an in-memory item store that the fixture
// installs in place of the current one, so a test can read back exact item names and count writes.
// The prefix is static state as well, so it is emptied both before and after each test, and the
// previous store is put back last. The final test needs no fixture: it checks LeadingDecimal
// directly on text, signs and the limits of int64_t.
class KeychainStoreTest : public testing::Test {
protected:
    void SetUp() override {
        previous = device::KeyItemStore::Install(&items);
        KeychainStore::SetPrefix("", false);
    }
    void TearDown() override {
        KeychainStore::SetPrefix("", false);
        device::KeyItemStore::Install(previous);
    }

    device::MemoryKeyItemStore items;
    device::KeyItemStore* previous = nullptr;
};

TEST_F(KeychainStoreTest, BeforeThePrefixEveryReadAnswersItsDefault) {
    // Both names that a read without a prefix might form hold a value, so the defaults below show
    // a refused read, not a missing item.
    items.Write("/startTime", "5");
    items.Write("key/startTime", "6");
    EXPECT_EQ(KeychainStore::GetString("startTime", "d"), "d");
    EXPECT_EQ(KeychainStore::GetInt("startTime", -1), -1);
    KeychainStore::SetString("channel", "early");  // writes are not held back by a missing prefix
    EXPECT_EQ(items.Items().at("/channel"), "early");
}

TEST_F(KeychainStoreTest, ItemsAreNamedByPrefixAndKey) {
    KeychainStore::SetPrefix("key", false);
    KeychainStore::SetString("channel", "c1");
    KeychainStore::SetInt("startTime", -1700000000);
    EXPECT_EQ(items.Items().at("key/channel"), "c1");
    EXPECT_EQ(items.Items().at("key/startTime"), "-1700000000");
    EXPECT_EQ(KeychainStore::GetInt("startTime", 0), -1700000000);
    // The true flag puts "@" before the prefix, so the c1 stored under "key/channel" is out of
    // reach and "none" comes back.
    KeychainStore::SetPrefix("key", true);
    EXPECT_EQ(KeychainStore::GetString("channel", "none"), "none");
    KeychainStore::SetString("channel", "c2");
    EXPECT_EQ(items.Items().at("@key/channel"), "c2");
}

TEST_F(KeychainStoreTest, EmptyOrNonNumericItemsReadAsDefaultOrZero) {
    KeychainStore::SetPrefix("key", false);
    struct Case {
        const char* stored;
        int64_t value;
    };
    // Empty text counts as absent and gives the default 77, while text with no leading number
    // gives 0, not the default.
    const Case cases[] = {
        {"", 77}, {"abc", 0}, {"12abc", 12}, {" -3", -3}, {"99999999999999999999", INT64_MAX}};
    for (const Case& c : cases) {
        KeychainStore::SetString("sample_rate", c.stored);
        EXPECT_EQ(KeychainStore::GetInt("sample_rate", 77), c.value) << c.stored;
    }
    EXPECT_EQ(KeychainStore::GetInt("never", 100), 100);
    EXPECT_EQ(KeychainStore::GetString("never", "x"), "x");
}

TEST_F(KeychainStoreTest, TheSameValueTwiceWritesTheStoreOnce) {
    KeychainStore::SetPrefix("key", false);
    KeychainStore::SetInt("startTime", 10);
    KeychainStore::SetInt("startTime", 10);
    // The stored text is already "10", so writing the same characters as a string is no change
    // either.
    KeychainStore::SetString("startTime", "10");
    EXPECT_EQ(items.get_WriteCount(), 1);
    KeychainStore::SetInt("startTime", 11);
    EXPECT_EQ(items.get_WriteCount(), 2);
}

TEST(LeadingDecimal, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  +7x", 7},
        {"-0", 0},
        {"-12.5", -12},
        {"- 1", 0},
        {"\t9", 9},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingDecimal(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace game
