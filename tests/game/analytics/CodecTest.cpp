// Base64Encode / Base64Decode and JsonValue over json-c.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include "game/analytics/Base64Codec.h"
#include "game/analytics/JsonValue.h"

namespace game {
namespace {

// Checks the Base64 functions against small tables and the JSON handle against json-c objects.
// Decoding reports a byte count or -1 and replaces the output vector. A JSON handle turns
// unreadable text into an empty object and a missing member into an empty value, so callers can
// chain lookups without testing each step. Handles share json-c's reference counts, which the last
// test follows through wrapping, copying, releasing and moving.
TEST(Base64Codec, EncodesGroupsWithPadding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {std::string("\xFF\x00\x10", 3), "/wAQ"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes.data(), c.bytes.size()), c.text);
    }
}

TEST(Base64Codec, DecodeTable) {
    struct Case {
        std::string text;
        int32_t result;
        std::string bytes;
    };
    // Text has to come in whole groups of four, with padding at the very end. "Y===" fails because
    // one character carries 6 bits, too few for a byte.
    const Case cases[] = {
        {"", 0, ""},      {"YQ==", 1, "a"},   {"YWI=", 2, "ab"},    {"YWJj", 3, "abc"},
        {"YWJ", -1, ""},  {"YQ=a", -1, ""},   {"Y===", -1, ""},     {"YW Jj", -1, ""},
        {"YW=j", -1, ""}, {"YWJjYQ", -1, ""}, {"YWJj*Q==", -1, ""},
    };
    for (const Case& c : cases) {
        // The old contents must be gone after each call, on failure too: "YWJj*Q==" starts with a
        // good group, yet no bytes of it remain.
        std::vector<uint8_t> out = {9, 9};
        EXPECT_EQ(Base64Decode(out, c.text), c.result) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

TEST(JsonValue, ParsesObjectsAndFallsBackToAnEmptyObject) {
    JsonValue answer = JsonValue::Parse(R"({"logger-url":"https://l","n":5,"config-url":"https://c"})");
    EXPECT_EQ(answer.MemberCount(), 3);
    EXPECT_EQ(answer.GetMember("logger-url").GetString(), "https://l");
    EXPECT_EQ(answer.GetMember("n").GetString(), "");  // not a string
    EXPECT_EQ(answer.GetMember("missing").MemberCount(), 0);
    EXPECT_EQ(answer.GetMember("missing").GetString(), "");

    const char* const bad[] = {"not json", "", "{\"a\":", "null"};
    for (const char* text : bad) {
        JsonValue value = JsonValue::Parse(text);
        ASSERT_NE(value.Native(), nullptr) << text;
        EXPECT_EQ(json_object_get_type(value.Native()), json_type_object) << text;
        EXPECT_EQ(value.MemberCount(), 0) << text;
    }
    std::string deep;
    // Forty nested objects are well-formed but too deep for the parser, so the result has no
    // members instead of the one at the top.
    for (int i = 0; i < 40; ++i) {
        deep += "{\"a\":";
    }
    deep += "1" + std::string(40, '}');
    EXPECT_EQ(JsonValue::Parse(deep).MemberCount(), 0);
    EXPECT_EQ(JsonValue::Parse("\"text\"").GetString(), "text");
    EXPECT_EQ(JsonValue::Parse("[1,2]").MemberCount(), 0);
}

TEST(JsonValue, MembersComeInInsertionOrder) {
    JsonValue params = JsonValue::Parse(R"({"z":"1","a":"2","m":{"x":"y"}})");
    std::vector<std::string> seen;
    for (auto it = params.FirstMember(); !it.AtEnd(); params.NextMember(it)) {
        seen.push_back(it.Key() + "=" + it.Value().GetString());
    }
    // The nested object still appears under its key, but its text is empty because it is not a
    // string.
    EXPECT_EQ(seen, (std::vector<std::string>{"z=1", "a=2", "m="}));
    JsonValue array = JsonValue::Parse("[1]");
    EXPECT_TRUE(array.FirstMember().AtEnd());
    JsonValue empty;
    EXPECT_TRUE(empty.FirstMember().AtEnd());
}

TEST(JsonValue, HandlesCountTheirReferences) {
    json_object* raw = json_object_new_object();
    json_object_object_add(raw, "k", json_object_new_string("v"));
    JsonValue wrapped = JsonValue::Wrap(raw);
    // Gives up the creator's reference; the object lives on because wrapping took one of its own.
    json_object_put(raw);  // the handle keeps it alive
    JsonValue member = wrapped.GetMember("k");
    JsonValue copy = wrapped;
    wrapped.Release();
    EXPECT_EQ(wrapped.Native(), nullptr);
    EXPECT_EQ(copy.GetMember("k").GetString(), "v");
    // Drops the last handle to the outer object. The member holds its own reference to the string,
    // so its text survives the parent.
    copy = JsonValue();
    EXPECT_EQ(member.GetString(), "v");
    JsonValue moved = std::move(member);
    EXPECT_EQ(moved.GetString(), "v");
    EXPECT_EQ(JsonValue::Wrap(nullptr).MemberCount(), 0);
}

}  // namespace
}  // namespace game
