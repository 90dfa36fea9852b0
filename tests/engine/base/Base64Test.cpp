// Base64: the RFC 4648 vectors both ways, and the strict decoder's refusals.
#include "engine/base/Base64.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "tests/support/TestBytes.h"

namespace engine {
namespace {

using test::Bytes;
using test::FromHex;
using test::Hex;

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64::Encode(Bytes(c.plain)), c.encoded) << c.plain;
        EXPECT_EQ(Base64::Decode(c.encoded), Bytes(c.plain)) << c.encoded;
    }
}

TEST(Base64, UsesTheStandardAlphabetWithoutLineBreaks) {
    EXPECT_EQ(Base64::Encode(FromHex("fb ff bf")), "+/+/");
    EXPECT_EQ(Hex(Base64::Decode("+/+/")), "fbffbf");
    const std::string longText = Base64::Encode(std::vector<uint8_t>(300, 0xAB));
    EXPECT_EQ(longText.size(), 400u);
    EXPECT_EQ(longText.find('\n'), std::string::npos);
}

TEST(Base64, StrictDecodeRefusesMalformedText) {
    const char* invalid[] = {
        "Zg",        // no padding
        "Zg=",       // short padding
        "Zm9",       // not a multiple of 4
        "Zm9v\n",    // line break
        "Zm 9v",     // blank inside
        " Zm9v",     // leading blank
        "Zm9-",      // URL-safe alphabet
        "Z===",      // three padding characters
        "====",      // padding only
        "Zg==Zm9v",  // padding inside
        "Zm=v",      // padding before data
        "Zm9v\x80",  // non-ASCII byte
    };
    for (const char* text : invalid) {
        EXPECT_THROW(Base64::Decode(text), FormatError) << text;
    }
}

}  // namespace
}  // namespace engine
