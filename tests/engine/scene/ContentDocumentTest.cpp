// The strict content reader: positions of values, syntax rejections with place and pointer, envelopes.
#include "engine/scene/ContentDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Line and column both count from 1, so the first character of a text is at 1:1.
struct Place {
    int32_t line;
    int32_t column;
};

// Parses `text`, expecting a ContentError; gives it.
ContentError ParseFailure(const std::string& text) {
    // Only ContentError is caught. Another exception type passes through and fails the calling
    // test.
    try {
        ContentDocument::Parse(text, "x.json");
    } catch (const ContentError& error) {
        return error;
    }
    ADD_FAILURE() << "parsed without an error: " << text;
    // ADD_FAILURE does not leave the function, so something must be returned. Line and column 0
    // match no real place, so the caller's position checks fail as well.
    return ContentError("x.json", 0, 0, "", "");
}

// Columns count characters, not UTF-8 bytes. "Grüße" is 5 characters in 7 bytes, which puts the 12
// after it at column 25, where bytes would give 27. The tab on the last line counts as one column,
// so the value of "ü" starts at 7.
TEST(ContentDocumentTest, EveryValueKnowsWhereItStarts) {
    const std::string text =
        "{\n"
        "  \"name\": \"Grüße\", \"n\": 12,\n"
        "  \"list\": [1,-2.5 ,true,\n"
        "    {\"a/b\": null}, [] ],\n"
        "\t\"ü\": \"世界\", \"last\": 7}";
    const ContentDocument document = ContentDocument::Parse(text, "x.json");
    const struct {
        // A JSON Pointer: the empty text names the root, numbers are list indexes, and `~1` stands
        // for a slash within a key, so `/list/3/a~1b` reaches the key "a/b".
        const char* pointer;
        Place place;
    } cases[] = {
        {"", {1, 1}},
        {"/name", {2, 11}},
        {"/n", {2, 25}},
        {"/list", {3, 11}},
        {"/list/0", {3, 12}},
        {"/list/1", {3, 14}},
        {"/list/2", {3, 20}},
        {"/list/3", {4, 5}},
        {"/list/3/a~1b", {4, 13}},
        {"/list/4", {4, 20}},
        {"/ü", {5, 7}},
        {"/last", {5, 21}},
        // A pointer naming no value gives where its nearest enclosing value starts.
        {"/list/3/missing", {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        const ContentPosition at = document.PositionOf(c.pointer);
        EXPECT_EQ(at.line, c.place.line);
        EXPECT_EQ(at.column, c.place.column);
    }
    EXPECT_EQ(document.get_root()["list"][1].get<double>(), -2.5);
    // Locate gives the same position as a ready-made prefix for a message, with the file name in
    // front.
    EXPECT_EQ(document.Locate("/last"), "x.json:5:21: ");
}

TEST(ContentDocumentTest, StrictSyntaxRejectsWithPlaceAndPointer) {
    // The place is where the offending token starts. A repeated key is reported at its second
    // appearance, 2:16. Bad UTF-8 is reported at the opening quote of its string, column 7, not at
    // the bad byte. Input that ends too early is reported one past its last character.
    const struct {
        const char* name;
        std::string text;
        Place place;
        // Names the innermost value being read. For the trailing comma in a list that is the list
        // itself, "/a", not an index in it; at the top level it is empty.
        const char* pointer;
        // Looked for anywhere in the detail, so it need not be the whole message.
        const char* detail;
    } cases[] = {
        {"duplicate key", "{\"a\": 1,\n \"b\": {\"c\": 1, \"c\": 2}}", {2, 16}, "/b/c", "duplicate key 'c'"},
        {"comment", "{\"a\": 1 // note\n}", {1, 9}, "", "invalid literal"},
        {"trailing comma in an object", "{\"a\": 1,}", {1, 9}, "", "object key"},
        {"trailing comma in a list", "{\"a\": [1, 2,]}", {1, 13}, "/a", "unexpected ']'"},
        {"single quotes", "{'a': 1}", {1, 2}, "", "invalid literal"},
        {"invalid UTF-8", "{\"a\": \"\xff\"}", {1, 7}, "/a", "UTF-8"},
        {"unterminated", "{\"a\": [1,\n  2", {2, 4}, "/a", "unexpected end of input"},
        {"number overflow", "{\"n\": 1e999}", {1, 7}, "/n", "number overflow"},
        {"nothing", "", {1, 1}, "", "unexpected end of input"},
        {"text after the value", "{} {}", {1, 4}, "", "expected end of input"},
        {"bare word", "{\"a\": yes}", {1, 7}, "/a", "invalid literal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ContentError error = ParseFailure(c.text);
        EXPECT_EQ(error.get_file(), "x.json");
        EXPECT_EQ(error.get_line(), c.place.line);
        EXPECT_EQ(error.get_column(), c.place.column);
        EXPECT_EQ(error.get_pointer(), c.pointer);
        EXPECT_NE(error.get_detail().find(c.detail), std::string::npos) << error.what();
        // An empty pointer still keeps its separator, so the comment case must start with
        // "x.json:1:9: : ".
        const std::string lead = "x.json:" + std::to_string(c.place.line) + ":" +
                                 std::to_string(c.place.column) + ": " + c.pointer + ": ";
        EXPECT_EQ(std::string(error.what()).rfind(lead, 0), 0u) << error.what();
    }
}

TEST(ContentDocumentTest, NestingIsCapped) {
    const size_t depth = ContentDocument::kMaxDepth;
    // The limit is inclusive: exactly kMaxDepth open lists are accepted and one more is refused.
    EXPECT_NO_THROW(ContentDocument::Parse(std::string(depth, '[') + std::string(depth, ']'), "x.json"));
    const ContentError error = ParseFailure(std::string(depth + 1, '[') + std::string(depth + 1, ']'));
    // The error points at the first bracket that goes too deep. The text is one line of brackets,
    // so its column is the depth plus one.
    EXPECT_EQ(error.get_column(), static_cast<int32_t>(depth + 1));
    EXPECT_NE(error.get_detail().find("nesting"), std::string::npos);
}

// The number of keys makes the cost of the duplicate check visible: comparing each new key with
// those before it would take about 20 billion comparisons.
TEST(ContentDocumentTest, AnObjectOfTwoHundredThousandKeysLoadsAndARepeatAmongThemIsFound) {
    constexpr int32_t kKeys = 200000;
    std::string text = "{\n";
    for (int32_t i = 0; i < kKeys; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",\n";
    }
    // Both texts share the 200000 keys and must be finished separately. This copy is taken before
    // `text` gets its own last entry, and it ends with a key that already stands far above.
    const std::string repeated = text + "\"k123456\": 0\n}\n";
    text += "\"last\": true\n}\n";

    const ContentDocument document = ContentDocument::Parse(text, "wide.json");
    const ContentDocument::Json& root = document.get_root();
    ASSERT_EQ(root.size(), static_cast<size_t>(kKeys) + 1);
    EXPECT_EQ(root.begin().key(), "k0");
    EXPECT_EQ(root["k199999"], kKeys - 1);
    EXPECT_EQ(document.PositionOf("/k199999").line, kKeys + 1);

    const ContentError error = ParseFailure(repeated);
    EXPECT_EQ(error.get_line(), kKeys + 2);
    EXPECT_EQ(error.get_pointer(), "/k123456");
}

TEST(ContentDocumentTest, NumbersReadTheSameUnderACommaDecimalLocale) {
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    const ContentDocument document =
        ContentDocument::Parse("{\"x\": 0.5, \"y\": -1.25e2, \"z\": 3}", "x.json");
    // Restored before the checks, so only the parsing ran under the comma locale. A reader built
    // on locale-dependent functions such as strtod would have stopped at the point in 0.5 and
    // given 0.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(document.get_root()["x"].get<double>(), 0.5);
    EXPECT_EQ(document.get_root()["y"].get<double>(), -125.0);
    // The text form keeps the kind of number: -1.25e2 was read as a floating value and is written
    // as -125.0, while the integer 3 gets no decimal point. The text ends with a newline.
    EXPECT_EQ(ContentText(document.get_root()), "{\n  \"x\": 0.5,\n  \"y\": -125.0,\n  \"z\": 3\n}\n");
}

TEST(ContentDocumentTest, TheEnvelopeNamesKindAndVersion) {
    // CheckFormat returns the version found, here 1. PeekKind gives the part before the slash
    // without being told which kind to expect.
    EXPECT_EQ(ContentDocument::Parse("{\"format\": \"scene/1\"}", "a.json").CheckFormat("scene", 1), 1);
    EXPECT_EQ(ContentDocument::Parse("{\"format\": \"scene/1\"}", "a.json").PeekKind(), "scene");
    // The pointer is empty when the document is no object or has no format entry, and "/format"
    // when the entry is there but wrong. The version must be a plain number within the supported
    // range: 2 is too new, 0 too low, and a sign or a missing version is refused with the same
    // message.
    const struct {
        const char* text;
        const char* pointer;
        const char* detail;
    } cases[] = {
        {"[]", "", "expected an object"},
        {"{}", "", "no \"format\""},
        {"{\"format\": 1}", "/format", "expected a format text"},
        {"{\"format\": \"prefab/1\"}", "/format", "expected a scene file"},
        {"{\"format\": \"scene/2\"}", "/format", "not supported"},
        {"{\"format\": \"scene/0\"}", "/format", "not supported"},
        {"{\"format\": \"scene/+1\"}", "/format", "not supported"},
        {"{\"format\": \"scene\"}", "/format", "not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The texts in the table are valid JSON, so the error comes from CheckFormat and not
            // from the parser.
            ContentDocument::Parse(c.text, "a.json").CheckFormat("scene", 1);
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& error) {
            EXPECT_EQ(error.get_pointer(), c.pointer);
            EXPECT_NE(error.get_detail().find(c.detail), std::string::npos) << error.what();
        }
    }
}

TEST(ContentDocumentTest, FilesAreReadWithTheirNameInErrors) {
    // The first argument is the path on disk, the second the name to use in errors. A missing file
    // has an exception type of its own, so callers can tell it from bad content.
    EXPECT_THROW(ContentDocument::Read(FIXTURES_DIR "/content/no_such_file.json", "no_such_file.json"),
                 FileNotFoundError);
    try {
        ContentDocument::Read(FIXTURES_DIR "/content/prefabs/bad/broken.prefab.json",
                              "prefabs/bad/broken.prefab.json");
        ADD_FAILURE() << "accepted";
    } catch (const ContentError& error) {
        // The message starts with the short name passed in, not with the path that was opened.
        EXPECT_EQ(
            std::string(error.what()).rfind("prefabs/bad/broken.prefab.json:3:47: /root/components/0: ", 0),
            0u)
            << error.what();
    }
}

}  // namespace
}  // namespace engine
