// Name lookup and address texts; only local names and address literals, so no network is needed.
#include "engine/base/Dns.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Resolves names to address lists and turns address texts into values and back. Resolve takes both
// names and literals, while Parse takes literals only and reports bad text with a different error.
TEST(Dns, ResolvesLocalNamesAndLiterals) {
    const auto local = Dns::Resolve("localhost");
    // Hosts differ in whether localhost maps to IPv4, IPv6 or both, so either loopback address
    // will do.
    EXPECT_TRUE(std::find(local.begin(), local.end(), IpAddress::Loopback()) != local.end() ||
                std::find(local.begin(), local.end(), IpAddress::IPv6Loopback()) != local.end());
    for (size_t i = 0; i < local.size(); ++i) {
        // Starting at i + 1 compares each pair once and no entry with itself.
        for (size_t j = i + 1; j < local.size(); ++j) {
            EXPECT_FALSE(local[i] == local[j]) << "repeated " << local[i].ToString();
        }
    }
    EXPECT_EQ(Dns::Resolve("127.0.0.1"), std::vector<IpAddress>{IpAddress::Loopback()});
    const auto v6 = Dns::Resolve("::1");
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(v6[0].get_AddressFamily(), AddressFamily::InterNetworkV6);
    EXPECT_THROW(Dns::Resolve(""), ArgumentError);
}

TEST(Dns, AddressTexts) {
    struct Case {
        const char* text;
        AddressFamily family;
        const char* normalised;
    };
    // The long IPv6 text comes back with leading zeros dropped and the run of zero groups
    // shortened to a double colon.
    const Case cases[] = {
        {"10.0.0.1", AddressFamily::InterNetwork, "10.0.0.1"},
        {"::1", AddressFamily::InterNetworkV6, "::1"},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", AddressFamily::InterNetworkV6, "2001:db8::1"},
    };
    for (const Case& c : cases) {
        const IpAddress address = IpAddress::Parse(c.text);
        EXPECT_EQ(address.get_AddressFamily(), c.family) << c.text;
        EXPECT_EQ(address.ToString(), c.normalised) << c.text;
    }
    // 256 exceeds the 255 an octet can hold, and 1.2.3 lacks a fourth part.
    for (const char* bad : {"256.1.1.1", "localhost", "", "1.2.3", "::g"}) {
        EXPECT_THROW(IpAddress::Parse(bad), FormatError) << bad;
    }
}

}  // namespace
}  // namespace engine
