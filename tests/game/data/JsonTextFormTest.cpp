// The text form: what the lenient parser makes of its input, what it refuses, and the writers.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Exception.h"
#include "game/data/Json.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"

namespace game {
namespace {

// The compact text of what the parser returns, or "<none>".
std::string Parsed(const std::string& text) {
    // Parse returns null when the text holds no container. The marker cannot be mistaken for a
    // parsed container, whose text starts with a bracket or a brace.
    const JsonNodePtr root = JsonNode::Parse(text);
    return root == nullptr ? "<none>" : root->ToString();
}

// One row of a parser table. The failure tables leave the expected text empty, because they check
// only whether the parse throws.
struct ParseCase {
    const char* what;
    std::string input;
    std::string expected;
};

// Each row compares the compact text of the parsed tree, so one string checks structure, order and
// leaf values together. Leaves are written in quotes whatever they looked like in the input: [1,2}
// comes back as ["1","2"].
TEST(JsonTextFormTest, ParserTable) {
    // Several rows differ only in which character ends a value. In {" a ":1} the closing brace
    // stores the pair and the name is trimmed to "a"; in {" a ":1,"b":2} the comma stores it and
    // the blanks stay.
    const ParseCase cases[] = {
        {"empty text", "", "<none>"},
        {"blanks", " \t\r\n ", "<none>"},
        {"bare word", "word", "<none>"},
        {"lone quoted text", R"("text")", "<none>"},
        {"empty quoted value is not stored", R"({"a":""})", "{}"},
        {"a blank inside the quotes is kept", R"({"a":" "})", R"({"a":" "})"},
        {"numbers, booleans and null are texts", R"({"n": 12, "t": true, "z": null, "f": -1.5e3})",
         R"({"n":"12","t":"true","z":"null","f":"-1.5e3"})"},
        {"nested", R"({"a": [1, {"b": "c"}], "d": {}})", R"({"a":["1",{"b":"c"}],"d":{}})"},
        {"a brace closes an array", "[1,2}", R"(["1","2"])"},
        {"a bracket closes an object", R"({"a":1])", R"({"a":"1"})"},
        {"raw line breaks inside quotes disappear", "[\"a\nb\r\nc\"]", R"(["abc"])"},
        {"raw tab inside quotes stays", "[\"a\tb\"]", R"(["a\tb"])"},
        {"raw tab outside quotes is dropped", "[a\tb]", R"(["ab"])"},
        {"escapes", R"(["\t\r\n\b\f\"\\\/\q"])", R"(["\t\r\n\b\f\"\\/q"])"},
        {"u escape", R"(["\u0041\u00e9\u4E2D"])", "[\"A\xC3\xA9\xE4\xB8\xAD\"]"},
        {"u escapes of a surrogate pair", R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
        {"a pair split by a quote still joins", R"(["\ud83d""\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
        {"lone high surrogate", R"(["\ud83dx"])", "[\"\xEF\xBF\xBDx\"]"},
        {"lone low surrogate", R"(["\ude00"])", "[\"\xEF\xBF\xBD\"]"},
        {"a high surrogate at the end of a value", R"(["\ud83d"])", "[\"\xEF\xBF\xBD\"]"},
        {"non-ASCII text as it is", "[\"\xE5\x90\x8D\xF0\x9F\x98\x80\"]",
         "[\"\xE5\x90\x8D\xF0\x9F\x98\x80\"]"},
        {"backslash outside quotes drops the next character", R"([a\xb])", R"(["ab"])"},
        {"backslash outside quotes drops a whole multi-byte character",
         "[a\\\xE5\x90\x8D"
         "b]",
         R"(["ab"])"},
        {"backslash as the last character outside quotes", "[a]\\", R"(["a"])"},
        {"quoted and unquoted runs of one value join", R"([1 2, "a"b, x"y"])", R"(["12","ab","xy"])"},
        {"a name before the closing bracket is trimmed", R"({" a ":1})", R"({"a":"1"})"},
        {"a name before a comma keeps its blanks", R"({" a ":1,"b":2})", R"({" a ":"1","b":"2"})"},
        {"a container's name is trimmed", R"({" a ":[1]})", R"({"a":["1"]})"},
        {"pairs with an empty name are dropped", R"({"":1,"b":2,"":[3]})", R"({"b":"2"})"},
        {"a name inside an array is ignored", R"(["k":1,"v"])", R"(["1","v"])"},
        {"a later pair with the same name replaces in place", R"({"a":1,"b":2,"a":3})",
         R"({"a":"3","b":"2"})"},
        {"values after the outermost container go to it", R"({"a":1},"b":2,)", R"({"a":"1","b":"2"})"},
        {"a further container becomes the result", R"({"a":1}"b":[2])", R"(["2"])"},
        {"an unattached container is read and lost", R"({[1],"b":2})", R"({"b":"2"})"},
        {"an unnamed value in an object is dropped", R"({1,"b":2})", R"({"b":"2"})"},
        {"a colon outside quotes ends the name", R"({"a:b":1,c:d:2})", R"({"a:b":"1","d":"2"})"},
        {"structural characters inside quotes", R"({"k":"{[,:]}"})", R"({"k":"{[,:]}"})"},
    };
    // EXPECT_EQ does not stop the test, so one run reports each failing row, named by its
    // description.
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parsed(c.input), c.expected) << c.what;
    }
    // The Json entry point has to give the same tree as JsonNode::Parse.
    EXPECT_EQ(Json::Parse("[1]")->ToString(), R"(["1"])");
}

// The parser stores scalars as text, so conversion happens only when a typed getter is called: the
// leaf "12" becomes the integer 12 on reading.
TEST(JsonTextFormTest, ParsedLeavesConvertThroughTypedReads) {
    const JsonNodePtr root = JsonNode::Parse(R"({"n": 12, "f": 0.5, "t": true, "z": null})");
    EXPECT_EQ(root->Get("n")->get_AsInt(), 12);
    // Exact comparison works here because 0.5 has an exact binary representation.
    EXPECT_EQ(root->Get("f")->get_AsFloat(), 0.5f);
    EXPECT_TRUE(root->Get("t")->get_AsBool());
    EXPECT_EQ(root->Get("z")->get_Value(), "null");
    // A null literal in the input produces a real leaf with the text "null", so the null check has
    // to answer false for it.
    EXPECT_FALSE(JsonNode::IsNull(root->Get("z")));
}

// These inputs must throw, unlike a text without any container, which yields a null result. The
// dividing line is fine: a lone "text" gives null, but "a":1, fails because the comma tries to
// store a named value while there is no container to take it.
TEST(JsonTextFormTest, MalformedInputFails) {
    const ParseCase cases[] = {
        {"a closing brace first", "}", ""},
        {"one closing bracket too many", "[1]]", ""},
        {"too many closing braces", R"({"a":{}}})", ""},
        {"unbalanced quotation marks", R"(["abc])", ""},
        {"a quote opened after the root", R"({}")", ""},
        {"a backslash last inside quotes", "[\"a\\", ""},
        {"u escape cut by a quotation mark", R"(["\u004"])", ""},
        {"u escape at the end", R"(["\u12)", ""},
        {"u escape with a non-hex digit", R"(["\u00G1"])", ""},
        {"a named value outside every container", R"("a":1,)", ""},
        {"a named value before the first container", R"(a:1, {})", ""},
    };
    for (const ParseCase& c : cases) {
        EXPECT_THROW(JsonNode::Parse(c.input), engine::FormatError) << c.what;
    }
}

// Parse accepts text that ends while containers are still open, and ParseClosed does not. In
// {"a":[1,2 both the object and the array are open at the end, so the first call returns a tree
// and the second throws.
TEST(JsonTextFormTest, TheClosedParseRefusesACutOffTextThatTheLenientOneAccepts) {
    const ParseCase cut[] = {
        {"an object never closed", "{", ""},
        {"a nested array never closed", R"({"a":[1,2)", ""},
        {"cut after a value", R"({"a":{"b":"c"})", ""},
    };
    for (const ParseCase& c : cut) {
        EXPECT_NE(JsonNode::Parse(c.input), nullptr) << c.what;
        EXPECT_THROW(JsonNode::ParseClosed(c.input), engine::FormatError) << c.what;
    }
    // Blanks after the last closing brace do not count as unfinished text.
    EXPECT_EQ(JsonNode::ParseClosed(R"({"a":["x"]} )")->ToString(), R"({"a":["x"]})");
    // Finding no container is still a null result here, not an error, so callers of ParseClosed
    // have to handle null as well as the exception.
    EXPECT_EQ(JsonNode::ParseClosed(""), nullptr);
    EXPECT_EQ(JsonNode::ParseClosed("plain text"), nullptr);
    EXPECT_THROW(JsonNode::ParseClosed("[1]]"), engine::FormatError);
}

// Checks both sides of the limit: exactly kMaxDepth nested arrays parse, and one more is refused.
TEST(JsonTextFormTest, NestingIsCappedAtTheModelDepth) {
    const int cap = JsonNode::kMaxDepth;
    const std::string deepest = std::string(cap, '[') + std::string(cap, ']');
    EXPECT_NE(JsonNode::Parse(deepest), nullptr);
    // The brackets balance, so depth is the only reason left for the failure.
    EXPECT_THROW(JsonNode::Parse(std::string(cap + 1, '[') + std::string(cap + 1, ']')), engine::FormatError);
    // The lenient parser tolerates unclosed brackets, so this too must fail on depth. The input is
    // far over the limit, which also shows that the parser stops with an exception instead of
    // exhausting the stack.
    EXPECT_THROW(JsonNode::Parse(std::string(100000, '[')), engine::FormatError);
    // Containers after a closed root nest into the one before them, so a long run of them counts too.
    std::string chain;
    for (int i = 0; i < cap + 1; ++i) {
        chain += "[]";
    }
    EXPECT_THROW(JsonNode::Parse(chain), engine::FormatError);
    // Siblings do not add depth.
    std::string wide = "[";
    for (int i = 0; i < 1000; ++i) {
        wide += "[1],";
    }
    wide += "]";
    // The exact count also shows that the comma before the final bracket adds no empty element.
    EXPECT_EQ(JsonNode::Parse(wide)->get_Count(), 1000);
}

// The seven are the quotation mark, the backslash, \b, \t, \n, \f and \r. Anything else passes
// through unchanged, including other control characters, the slash and multi-byte UTF-8.
TEST(JsonTextFormTest, EscapeReplacesTheSevenJsonEscapes) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain", "plain"},     {"\"", "\\\""},
        {"\\", "\\\\"},         {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"\v\x01/", "\v\x01/"}, {"\xE5\x90\x8D\xF0\x9F\x98\x80", "\xE5\x90\x8D\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonNode::Escape(c.text), c.escaped);
    }
}

// Builds a tree that survives writing and parsing: it mixes escapes, empty containers, converted
// numbers, multi-byte text and structural characters inside a name and a value. Keep empty values,
// empty names and names with outer blanks out of it, because the parser drops or may trim them and
// the round-trip test would fail.
JsonNodePtr SampleTree() {
    auto root = JsonObject::New();
    root->Add("name", JsonNode::FromString("Quote \" back \\ tab \t line \n"));
    auto list = JsonArray::New();
    list->Add(JsonText::FromInt(-7));
    // The writer tests expect the short form "0.1", not the longer decimal expansion of the
    // nearest float.
    list->Add(JsonText::FromFloat(0.1f));
    list->Add(JsonObject::New());
    list->Add(JsonArray::New());
    list->Add(JsonNode::FromString("\xE5\x90\x8D \xF0\x9F\x98\x80"));
    root->Add("list", list);
    auto inner = JsonObject::New();
    inner->Add("flag", JsonText::FromBool(true));
    inner->Add("key with, comma: and colon", JsonNode::FromString("{x}"));
    root->Add("inner", inner);
    return root;
}

TEST(JsonTextFormTest, CompactWriter) {
    EXPECT_EQ(JsonArray::New()->ToString(), "[]");
    EXPECT_EQ(JsonObject::New()->ToString(), "{}");
    EXPECT_EQ(JsonNode::FromString("a\"b")->ToString(), R"("a\"b")");
    // Members appear in the order they were added. The expected text is split into pieces because
    // hex escapes are not interpreted inside a raw string literal.
    EXPECT_EQ(SampleTree()->ToString(),
              R"({"name":"Quote \" back \\ tab \t line \n","list":["-7","0.1",{},[],")"
              "\xE5\x90\x8D \xF0\x9F\x98\x80"
              R"("],"inner":{"flag":"true","key with, comma: and colon":"{x}"}})");
}

// The argument is a prefix for each line after the first, and every nesting level adds two blanks
// to it. An empty container still takes two lines, the closing bracket standing on its own.
TEST(JsonTextFormTest, IndentedWriter) {
    const JsonNodePtr tree = JsonNode::Parse(R"({"a":["x",{}],"b":{"c":"d"},"e":[]})");
    EXPECT_EQ(tree->ToString(""),
              "{\n"
              "  \"a\": [\n"
              "    \"x\",\n"
              "    {\n"
              "    }\n"
              "  ],\n"
              "  \"b\": {\n"
              "    \"c\": \"d\"\n"
              "  },\n"
              "  \"e\": [\n"
              "  ]\n"
              "}");
    EXPECT_EQ(JsonArray::New()->ToString(">>"), "[\n>>]");
    // At depth one the element line is the prefix >> plus two blanks, while the closing bracket
    // gets the prefix alone.
    EXPECT_EQ(JsonNode::Parse(R"(["x"])")->ToString(">>"), "[\n>>  \"x\"\n>>]");
    // A leaf has no further lines, so the prefix never shows.
    EXPECT_EQ(JsonNode::FromString("t")->ToString(">>"), R"("t")");
}

// Compact text stands in for tree equality. The indented forms must parse to the same text, which
// holds because the parser drops line breaks, blanks and tabs outside quotes.
TEST(JsonTextFormTest, WrittenTextParsesBackToTheSameTree) {
    const JsonNodePtr tree = SampleTree();
    const std::string compact = tree->ToString();
    EXPECT_EQ(JsonNode::Parse(compact)->ToString(), compact);
    EXPECT_EQ(JsonNode::Parse(tree->ToString(""))->ToString(), compact);
    EXPECT_EQ(JsonNode::Parse(tree->ToString("\t"))->ToString(), compact);
}

// A tree can hold entries that its written text cannot carry back through the parser: empty
// values, pairs without a name, and the outer blanks of some names.
TEST(JsonTextFormTest, RoundTripLosesWhatTheParserCannotStore) {
    auto root = JsonObject::New();
    root->Set("empty", JsonNode::FromString(""));
    root->Set("", JsonNode::FromString("unnamed"));
    root->Set(" padded ", JsonNode::FromString("last"));
    auto list = JsonArray::New();
    list->Add(JsonNode::FromString(""));
    list->Add(JsonNode::FromString("kept"));
    root->Set("list", list);
    // The empty value, the unnamed pair and the empty list element are gone. The name " padded "
    // keeps its blanks because a comma follows its value.
    EXPECT_EQ(JsonNode::Parse(root->ToString())->ToString(), R"({" padded ":"last","list":["kept"]})");
    root->Remove("list");
    // With the list removed, the same pair is last, so the closing brace stores it and its name is
    // trimmed.
    EXPECT_EQ(JsonNode::Parse(root->ToString())->ToString(), R"({"padded":"last"})");
}

TEST(JsonTextFormTest, WritersRefuseMissingChildrenAndTooDeepTrees) {
    const JsonNodePtr tree = JsonNode::Parse(R"({"a":[1]})");
    // Adding a null child is accepted; the error appears only when the tree is written, in both
    // forms.
    tree->Get("a")->Add(nullptr);
    EXPECT_THROW(tree->ToString(), engine::NullReferenceError);
    EXPECT_THROW(tree->ToString(""), engine::NullReferenceError);

    // Returns a chain of nested arrays. The loop starts at 1 because the root is already one
    // level: a depth of 3 gives [[[]]].
    const auto build = [](int depth) {
        JsonNodePtr root = JsonArray::New();
        JsonNodePtr inner = root;
        for (int i = 1; i < depth; ++i) {
            JsonNodePtr next = JsonArray::New();
            inner->Add(next);
            inner = next;
        }
        return root;
    };
    // The writers share the parser's limit, so a tree at exactly kMaxDepth can still be written.
    EXPECT_NO_THROW(build(JsonNode::kMaxDepth)->ToString());
    EXPECT_THROW(build(JsonNode::kMaxDepth + 1)->ToString(), engine::InvalidOperationError);
    EXPECT_THROW(build(JsonNode::kMaxDepth + 1)->ToString(""), engine::InvalidOperationError);
    // A container that holds itself is refused instead of recursing without end.
    const JsonNodePtr loop = JsonArray::New();
    loop->Add(loop);
    EXPECT_THROW(loop->ToString(), engine::InvalidOperationError);
    // Takes the self-reference out again, so the array does not keep itself alive after the test.
    loop->Remove(0);
}

}  // namespace
}  // namespace game
