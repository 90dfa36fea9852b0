// Regex: matches over code points with UTF-16 positions, groups, replacement and splitting.
#include "engine/base/Regex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks matching, replacing and splitting on UTF-8 text whose reported positions count UTF-16
// units. The two sample characters make the difference visible: the first takes three bytes but
// one unit, the second four bytes but two units. Expected index and length pairs are compared
// through the small helper that extracts them from the matches.
const std::string kChinese = "\xE4\xB8\xAD";
const std::string kEmoji = "\xF0\x9F\x98\x80";

std::vector<std::pair<int32_t, int32_t>> Spans(const std::vector<RegexMatch>& matches) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const RegexMatch& m : matches) {
        spans.emplace_back(m.index, m.length);
    }
    return spans;
}

TEST(Regex, PositionsAreUtf16UnitsAndCharactersStayWhole) {
    const Regex placeholder("\\[[a-z]\\]", RegexOptions::IgnoreCase);
    // The two leading characters take 1 + 2 units, so "[A]" starts at 3. Its three units and the
    // three of " x " put "[b]" at 9.
    const std::string text = kChinese + kEmoji + "[A] x [b]";
    const auto matches = placeholder.Matches(text);
    EXPECT_EQ(Spans(matches), (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {9, 3}}));
    EXPECT_EQ(matches[0].value, "[A]");
    EXPECT_EQ(matches[1].value, "[b]");
    EXPECT_TRUE(Regex("\\[A\\]").IsMatch(text));
    EXPECT_FALSE(Regex("\\[B\\]").IsMatch(text));

    const Regex any("\\[.\\]");
    const auto wide = any.Matches("[" + kChinese + "][" + kEmoji + "]");
    EXPECT_EQ(Spans(wide), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {3, 4}}));
    EXPECT_EQ(wide[1].value, "[" + kEmoji + "]");
    EXPECT_EQ(any.Match("\xFF[x]").index, 1);  // an invalid byte counts as one character
}

TEST(Regex, MatchReportsGroupsAndStartsWhereAsked) {
    const RegexMatch m = Regex("(\\w+)=(\\d+)?").Match("  key=");
    ASSERT_TRUE(m.success);
    EXPECT_EQ(m.index, 2);
    // Entry 0 is the whole match, and a group that took no part keeps its place with success
    // false, so group numbers stay stable.
    ASSERT_EQ(m.groups.size(), 3u);
    EXPECT_EQ(m.groups[1].value, "key");
    EXPECT_EQ(m.groups[1].index, 2);
    EXPECT_FALSE(m.groups[2].success);

    EXPECT_EQ(Regex("X").Match("aXbX", 2).index, 3);
    EXPECT_FALSE(Regex("^b").Match("ab", 1).success);  // '^' still means the start of the input
    // The boundary test looks at the blank before the start position, so starting late does not
    // hide the earlier text.
    EXPECT_EQ(Regex("\\bb").Match("a b", 2).index, 2);
    EXPECT_EQ(Regex("b").Match(kEmoji + "b", 1).index, 2);  // a start inside a pair starts at the pair
    EXPECT_FALSE(Regex("z").Match("abc").success);
    // The text has three units, so 4 is past its end.
    EXPECT_THROW(Regex("a").Match("abc", 4), ArgumentOutOfRangeError);
    EXPECT_THROW(Regex("a").Match("abc", -1), ArgumentOutOfRangeError);
}

TEST(Regex, EmptyMatchesAdvanceByOneCharacter) {
    // After the run of letters ends at 4, one more empty match is found there. For the two-unit
    // character below, the step goes from 0 to 2 and never lands inside the pair.
    EXPECT_EQ(Spans(Regex("a*").Matches("baaa")),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 3}, {4, 0}}));
    EXPECT_EQ(Spans(Regex("x*").Matches(kEmoji)), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {2, 0}}));
}

TEST(Regex, ReplaceExpandsGroupReferences) {
    struct Case {
        const char* pattern;
        std::string input;
        const char* replacement;
        std::string expected;
    };
    // With a single group, "$10" means group 1 followed by a literal 0. References to groups that
    // do not exist, and a lone dollar, stay as written.
    const Case cases[] = {
        {"(\\w+)@(\\w+)", "me@home, you@work", "$2/$1", "home/me, work/you"},
        {"(\\w)", "ab", "[$0|$&|${1}]", "[a|a|a][b|b|b]"},
        {"a", "cat", "$$", "c$t"},
        {"a", "cat", "$9$x$", "c$9$x$t"},
        {"(a)", "a", "$10", "a0"},
        {"o", kChinese + "o" + kEmoji + "o", "0", kChinese + "0" + kEmoji + "0"},
        {"z", "abc", "Z", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Regex(c.pattern).Replace(c.input, c.replacement), c.expected)
            << c.pattern << " " << c.input;
    }
}

TEST(Regex, SplitKeepsCapturedSeparators) {
    EXPECT_EQ(Regex("\\d+").Split("a1b22c"), (std::vector<std::string>{"a", "b", "c"}));
    // The two adjacent digits each separate, so an empty piece stands between them.
    EXPECT_EQ(Regex("(\\d)").Split("a1b22c"), (std::vector<std::string>{"a", "1", "b", "2", "", "2", "c"}));
    EXPECT_EQ(Regex(",").Split(""), (std::vector<std::string>{""}));
    EXPECT_EQ(Regex(",").Split(",x,"), (std::vector<std::string>{"", "x", ""}));
}

TEST(Regex, BadPatternsRaiseArgumentError) {
    for (const char* pattern : {"(", "[a", "a{2,1}", "*"}) {
        EXPECT_THROW(Regex{pattern}, ArgumentError) << pattern;
    }
}

}  // namespace
}  // namespace engine
