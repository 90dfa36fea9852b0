// Enumeration name tables: names, numbers for undefined values, parsing and composite formatting.
#include "engine/base/EnumTable.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"

namespace enumtest {

// Declares two enumerations with their name tables, which the tests use to turn values into text
// and text into values. They live outside the engine namespace, so the lookups have to work for
// types declared elsewhere. Undefined numbers are valid values here and print as digits.
ENUM_TABLE(Facing, (Left, -1), (Right, 1), (Up, 2))
ENUM_TABLE(Alias, (First, 1), (Second, 1), (Other, 3))

}  // namespace enumtest

namespace engine {
namespace {

using enumtest::Alias;
using enumtest::Facing;

TEST(EnumTable, NamesKeepTheDeclaredNumbers) {
    EXPECT_EQ(static_cast<int32_t>(Facing::Left), -1);
    EXPECT_EQ(static_cast<int32_t>(Facing::Up), 2);
    EXPECT_EQ(EnumName(Facing::Left), "Left");
    EXPECT_EQ(EnumName(Facing::Up), "Up");
    EXPECT_EQ(EnumName(static_cast<Facing>(7)), "7");
    EXPECT_EQ(EnumName(static_cast<Facing>(-5)), "-5");
    EXPECT_EQ(EnumName(Alias::Second), "First");  // a shared number prints its first name
    EXPECT_EQ(NumberText::Format("{0}/{1}", Facing::Right, static_cast<Facing>(9)), "Right/9");
}

TEST(EnumTable, ParseTakesNamesOrAnyInteger) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Surrounding spaces are ignored, and a number need not be declared: 7 is accepted although
    // Facing has no such entry.
    const Case good[] = {{"Right", 1}, {" Right ", 1}, {"2", 2}, {"7", 7}, {"-1", -1}, {"+3", 3}, {" 0 ", 0}};
    for (const Case& c : good) {
        EXPECT_EQ(static_cast<int32_t>(EnumParse<Facing>(c.text)), c.value) << c.text;
    }
    // Names are case-sensitive, lists of names are not split, and a sign needs digits after it.
    for (const char* text : {"right", "", "  ", "Right,Up", "1x", "Down", "-"}) {
        EXPECT_THROW(EnumParse<Facing>(text), ArgumentError) << text;
    }
    // The text is a well-formed number but exceeds the 32-bit maximum of 2147483647, hence a
    // different error.
    EXPECT_THROW(EnumParse<Facing>("99999999999"), OverflowError);
}

TEST(EnumTable, TryParseNameAcceptsExactNamesOnly) {
    struct Case {
        const char* text;
        bool found;
        Facing value;
    };
    const Case cases[] = {
        {"Left", true, Facing::Left},    {"left", false, Facing::Right}, {"1", false, Facing::Right},
        {" Left", false, Facing::Right}, {"", false, Facing::Right},
    };
    for (const Case& c : cases) {
        // Preset so that a failed lookup can be seen to leave the value alone.
        Facing value = Facing::Right;
        EXPECT_EQ(EnumTryParseName(c.text, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace engine
