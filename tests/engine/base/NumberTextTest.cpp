// Number text in the runtime's invariant forms, under the C locale and under a comma-decimal locale.
#include "engine/base/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Pins down the exact text that numbers turn into and the texts that are accepted back. Each
// parameterised test runs once per locale: the fixture switches the whole process to it, the test
// compares literal strings or values, and the fixture puts the old locale back. Printing is
// covered from plain general forms through fixed, grouped and custom patterns to composite
// formats, then parsing is covered from strict to lenient. Since the locale is process-wide state,
// no other thread should depend on it while these tests run.
constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every case runs once per process locale: number text must not notice a comma-decimal locale.
class NumberTextTest : public testing::TestWithParam<const char*> {
protected:
    // The current name is copied into a string first, because a later setlocale call may overwrite
    // the buffer it returned. It is also saved before the assertion, since TearDown still runs
    // after a fatal failure here and needs a name to restore.
    void SetUp() override {
        saved = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << "locale " << GetParam() << " is missing";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }

    std::string saved;
};

INSTANTIATE_TEST_SUITE_P(Locales, NumberTextTest, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& locale) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dot and hyphen of the second locale name cannot be used directly.
                             return std::string(locale.param[0] == 'C' ? "C" : "CommaDecimal");
                         });

TEST_P(NumberTextTest, IntegersPrintInDecimal) {
    EXPECT_EQ(NumberText::Format(int32_t{-7}), "-7");
    EXPECT_EQ(NumberText::Format(INT32_MIN), "-2147483648");
    EXPECT_EQ(NumberText::Format(INT64_MIN), "-9223372036854775808");
    // This value does not fit a signed 64-bit integer, so going through one would print -1.
    EXPECT_EQ(NumberText::Format(UINT64_MAX), "18446744073709551615");
    EXPECT_EQ(NumberText::Format(1234567), "1234567");
}

TEST_P(NumberTextTest, FloatsPrintWithSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // Exponent form begins when the value needs more integer digits than the precision, or when
    // the exponent drops below -4. So 1234567 stays plain while 12345678 becomes 1.234568E+07, and
    // 0.0001 stays plain while 0.00001 becomes 1E-05. Trailing zeros are dropped and negative zero
    // loses its sign.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {1e7f, "1E+07"},
        {-0.0f, "0"},
        {std::nanf(""), "NaN"},
        {kFloatInf, "Infinity"},
        {-kFloatInf, "-Infinity"},
        {-2.5f, "-2.5"},
        {0.3f, "0.3"},
        {16777216.0f, "1.677722E+07"},
        {1234566.5f, "1234567"},  // an exact tie rounds away from zero
        {0.00001234f, "1.234E-05"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {9999999.0f, "9999999"},
        {0.99999994f, "0.9999999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::FormatG7(c.value), c.text) << c.text;
    }
}

TEST_P(NumberTextTest, DoublesPrintWithFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // The same rules with fifteen digits: 0.1 + 0.2 is slightly above 0.3, but the excess lies
    // beyond the fifteenth digit and disappears. The choice between plain and exponent form
    // follows rounding, so 999999999999999.9 first becomes 1 followed by fifteen zeros and then
    // prints as 1E+15.
    const Case cases[] = {
        {1e15, "1E+15"},
        {1e20, "1E+20"},
        {0.1, "0.1"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1e-5, "1E-05"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {1000000000000005.0, "1.00000000000001E+15"},  // exact tie: away from zero
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {0.9999999999999999, "1"},  // rounding carries into a new digit
        {999999999999999.9, "1E+15"},
        {-0.0, "0"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::FormatG15(c.value), c.text) << c.text;
    }
}

TEST_P(NumberTextTest, GeneralTextsSurviveAParseAndPrint) {
    const char* floats[] = {"0.1",          "1",     "1E-05",  "1234567", "1.234568E+07", "-0.5",
                            "3.402823E+38", "1E+20", "0.0001", "123.4567"};
    // Each text is already in printed form with at most seven significant digits, so a difference
    // in the result would come from parsing or printing and not from the sample.
    for (const char* text : floats) {
        EXPECT_EQ(NumberText::FormatG7(NumberText::ParseFloat(text)), text);
    }
    const char* doubles[] = {"0.1",
                             "1E+15",
                             "1E+20",
                             "123456789012345",
                             "0.333333333333333",
                             "-1.5E-100",
                             "4.94065645841247E-324",
                             "99999.9999999999"};
    for (const char* text : doubles) {
        EXPECT_EQ(NumberText::FormatG15(NumberText::ParseDouble(text)), text);
    }
    // Fifteen digits always survive a double, so printing a printed value again changes nothing.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i) {
        // The multiplication wraps modulo 2^64, which is well defined for unsigned values. With a
        // fixed start the same 2000 samples come up on each run, so a failure can be repeated.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 53 bits, which a double holds exactly. The remainder gives an exponent
        // from -150 to 49, so samples range from tiny fractions to just under 2^102 and reach both
        // plain and exponent forms.
        const double value =
            std::ldexp(static_cast<double>(state >> 11), static_cast<int>(state % 200) - 150);
        const std::string once = NumberText::FormatG15(value);
        EXPECT_EQ(NumberText::FormatG15(NumberText::ParseDouble(once)), once);
    }
}

TEST_P(NumberTextTest, FixedAndGroupedFormsRoundHalfAwayFromZero) {
    EXPECT_EQ(NumberText::FormatFixed(1.5f, 2), "1.50");
    EXPECT_EQ(NumberText::FormatFixed(2.675, 2), "2.68");  // rounded at 15 digits first, as the runtime does
    // As a float this is about 1.00499999, which would round to 1.00 directly. Rounding to seven
    // digits first gives 1.005000, and the tie then goes up to 1.01.
    EXPECT_EQ(NumberText::FormatFixed(1.005f, 2), "1.01");
    // The sign is decided after rounding, so a negative value that rounds to zero shows no minus.
    EXPECT_EQ(NumberText::FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(NumberText::FormatFixed(0.5, 0), "1");
    EXPECT_EQ(NumberText::FormatFixed(2.5, 0), "3");
    EXPECT_EQ(NumberText::FormatFixed(-2.5, 0), "-3");
    // The value exceeds the range of 64-bit integers, so the digits cannot be produced by a cast
    // to one.
    EXPECT_EQ(NumberText::FormatFixed(1e20, 1), "100000000000000000000.0");
    EXPECT_EQ(NumberText::FormatFixed(5, 2), "5.00");
    EXPECT_EQ(NumberText::FormatFixed(std::nan(""), 2), "NaN");
    EXPECT_EQ(NumberText::FormatNumber(1234567.891, 2), "1,234,567.89");
    // A tie rounded to even would give -1,234 here.
    EXPECT_EQ(NumberText::FormatNumber(-1234.5, 0), "-1,235");
    // Rounding carries 999.995 to 1000.00 and adds an integer digit, so separators have to be
    // placed after rounding.
    EXPECT_EQ(NumberText::FormatNumber(999.995, 2), "1,000.00");
    EXPECT_EQ(NumberText::FormatNumber(1234567, 0), "1,234,567");
    EXPECT_EQ(NumberText::FormatNumber(int64_t{-1000000}, 1), "-1,000,000.0");
    EXPECT_EQ(NumberText::FormatNumber(0.0, 2), "0.00");
    EXPECT_THROW(NumberText::FormatFixed(1.0, 100), FormatError);
}

TEST_P(NumberTextTest, CustomPatternsPlaceDigitsAndLiterals) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // Integer digits fill the placeholders from the right, and digits left over are still printed:
    // 123 under "00" gives 123. In "00:00" the colon is a literal, so 1234 puts 34 after it and 12
    // before it. A 0 placeholder forces a digit and # does not, which is why zero under "#" gives
    // an empty text and 0.5 under "#.##" starts with the point.
    const Case cases[] = {
        {1.5, "0.00", "1.50"},
        {5, "00", "05"},
        {123, "00", "123"},
        {0.5, "#.##", ".5"},
        {1234567.5, "#,##0.00", "1,234,567.50"},
        {0, "#,##0", "0"},
        {5, "0,000", "0,005"},
        {1234, "00:00", "12:34"},
        {7, "'Lv' 0", "Lv 7"},
        {42, "\\#0", "#42"},
        {-0.001, "0.00", "0.00"},
        {-1.5, "0", "-2"},
        {0.125, "0.##", "0.13"},
        {3, "0.##", "3"},
        {12.5, ".00", "12.50"},
        {2, "0.0#", "2.0"},
        {2.25, "0.0#", "2.25"},
        {0, "#", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::FormatCustom(c.value, c.pattern), c.text) << c.pattern << " " << c.value;
    }
    EXPECT_EQ(NumberText::FormatCustom(int32_t{7}, "000"), "007");
    EXPECT_EQ(NumberText::FormatCustom(int64_t{-1234567}, "#,#"), "-1,234,567");
    EXPECT_EQ(NumberText::FormatCustom(0.1f, "0.000000000"), "0.100000000");  // float keeps 7 digits
    // Sections, percent, exponents and a trailing scaling comma are recognised pattern features
    // that are refused, so they raise a different error from the malformed pattern with an
    // unclosed quote below.
    EXPECT_THROW(NumberText::FormatCustom(1.0, "0;0"), NotSupportedError);
    EXPECT_THROW(NumberText::FormatCustom(1.0, "0%"), NotSupportedError);
    EXPECT_THROW(NumberText::FormatCustom(1.0, "0E+0"), NotSupportedError);
    EXPECT_THROW(NumberText::FormatCustom(1.0, "0,"), NotSupportedError);
    EXPECT_THROW(NumberText::FormatCustom(1.0, "'abc"), FormatError);
}

// A user type whose text comes from its ToString member, used to show that composite formatting
// calls it for a plain item.
struct Named {
    std::string ToString() const { return "named"; }
};

TEST_P(NumberTextTest, CompositeFormatFillsItems) {
    EXPECT_EQ(NumberText::Format("{0} and {1}", 1, "two"), "1 and two");
    EXPECT_EQ(NumberText::Format("{1}{0}{1}", 'a', std::string("b")), "bab");
    // A positive width pads on the left and a negative one on the right: 42 in five columns gets
    // three leading spaces, and 7 in minus five gets four trailing ones.
    EXPECT_EQ(NumberText::Format("{0,5}|{1,-5}|", 42, 7), "   42|7    |");
    EXPECT_EQ(NumberText::Format("{0,3}|", "\xE4\xB8\xAD"), "  \xE4\xB8\xAD|");  // width in UTF-16 units
    // Width is a minimum, so longer text is not cut.
    EXPECT_EQ(NumberText::Format("{0,2}", "long"), "long");
    EXPECT_EQ(NumberText::Format("{0:F2}", 1.5), "1.50");
    EXPECT_EQ(NumberText::Format("{0:00}:{1:00}", 3, 7), "03:07");
    // The doubled braces at each end become literal ones, leaving {0} in the middle as the item.
    EXPECT_EQ(NumberText::Format("{{{0}}}", 1), "{1}");
    EXPECT_EQ(NumberText::Format("no items"), "no items");
    // Hex shows the two's complement bits at the argument's own width: eight digits for a 32-bit
    // -1 and sixteen for the 64-bit one below.
    EXPECT_EQ(NumberText::Format("{0:X8}", -1), "FFFFFFFF");
    EXPECT_EQ(NumberText::Format("{0:X}", int64_t{-1}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(NumberText::Format("{0:x}", 255u), "ff");
    // The precision counts digits and not the sign, so 7 is padded to 007 before the minus is
    // added.
    EXPECT_EQ(NumberText::Format("{0:D3}", -7), "-007");
    EXPECT_EQ(NumberText::Format("{0} {1}", 0.1f, 0.1), "0.1 0.1");
    // The argument's type selects the precision. Once widened to double, the float's error falls
    // within fifteen digits and becomes visible.
    EXPECT_EQ(NumberText::Format("{0}", static_cast<double>(0.1f)), "0.100000001490116");
    EXPECT_EQ(NumberText::Format("{0}|{1}", true, false), "True|False");
    EXPECT_EQ(NumberText::Format("{0:N0}", 1234567), "1,234,567");
    // Seven digits would print this float as 1, which reads back as a different value. The
    // round-trip form uses more digits when it must and stays at 0.1 below when it need not.
    EXPECT_EQ(NumberText::Format("{0:R}", 1.00000012f), "1.00000012");
    EXPECT_EQ(NumberText::Format("{0:R}", 0.1f), "0.1");
    // The value has four integer digits but the precision is three, so the exponent form is
    // chosen, just as for 123 with two digits below.
    EXPECT_EQ(NumberText::Format("{0:G3}", 1234.5), "1.23E+03");
    EXPECT_EQ(NumberText::Format("{0:G2}", 123), "1.2E+02");
    EXPECT_EQ(NumberText::Format("{0}", Named{}), "named");
    EXPECT_EQ(NumberText::Format("{0:F1}", kInf), "Infinity");
}

TEST_P(NumberTextTest, MalformedCompositeFormatsRaise) {
    // One argument is supplied, so index 1 is already out of range. The rest cover unclosed or
    // stray braces, a missing index or width, a blank before the index, nested braces and a huge
    // index.
    const char* patterns[] = {"{1}", "{0", "}", "{x}", "{0,}", "{ 0}", "{0:{}}", "{0,-}", "{1000000}"};
    for (const char* pattern : patterns) {
        EXPECT_THROW(NumberText::Format(pattern, 5), FormatError) << pattern;
    }
    // Without arguments the text is still scanned for items, so index 0 has nothing to refer to.
    EXPECT_THROW(NumberText::Format("{0}"), FormatError);
    // The letter D is valid for integers only, Q is unknown, and E is known but unsupported, hence
    // the different error type for the last.
    EXPECT_THROW(NumberText::Format("{0:D}", 1.5), FormatError);
    EXPECT_THROW(NumberText::Format("{0:Q}", 1), FormatError);
    EXPECT_THROW(NumberText::Format("{0:E2}", 1.0), NotSupportedError);
}

TEST_P(NumberTextTest, ParseInt32AcceptsBlanksAndOneSign) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case good[] = {
        {" 12", 12}, {"+5", 5}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}, {"12 \t\n", 12},
        {"-0", 0},   {"007", 7}};
    for (const Case& c : good) {
        EXPECT_EQ(NumberText::ParseInt32(c.text), c.value) << c.text;
        // Starting from -1 makes it visible that the call wrote the output, here and in the
        // failing cases, where it must become 0.
        int32_t value = -1;
        EXPECT_TRUE(NumberText::TryParseInt32(c.text, value));
        EXPECT_EQ(value, c.value);
    }
    // "99999999999x" has too many digits and also a bad tail. It must count as a format error, so
    // the whole text is checked before overflow is reported.
    const char* badFormat[] = {"1.0",          "",        " ", "+", "1 2", "0x10", "1,000", "--1", "12a",
                               "99999999999x", "\xD9\xA3"};
    for (const char* text : badFormat) {
        EXPECT_THROW(NumberText::ParseInt32(text), FormatError) << text;
        int32_t value = -1;
        EXPECT_FALSE(NumberText::TryParseInt32(text, value));
        EXPECT_EQ(value, 0);
    }
    // The first two lie one past each end of the 32-bit range, and the third does not fit 64 bits
    // either. The Try form reports overflow as plain false.
    const char* overflow[] = {"2147483648", "-2147483649", "99999999999999999999"};
    for (const char* text : overflow) {
        EXPECT_THROW(NumberText::ParseInt32(text), OverflowError) << text;
        int32_t value = -1;
        EXPECT_FALSE(NumberText::TryParseInt32(text, value));
    }
}

TEST_P(NumberTextTest, ParseBoolIgnoresCaseAndBlanks) {
    EXPECT_TRUE(NumberText::ParseBool(" TRUE "));
    EXPECT_TRUE(NumberText::ParseBool("true"));
    EXPECT_FALSE(NumberText::ParseBool("False\n"));
    // "True False" starts with a valid word, so the match has to cover the whole trimmed text.
    for (const char* text : {"yes", "1", "", "Tru", "True False"}) {
        EXPECT_THROW(NumberText::ParseBool(text), FormatError) << text;
        bool value = true;
        EXPECT_FALSE(NumberText::TryParseBool(text, value));
    }
    EXPECT_STREQ(NumberText::BoolText(true), "True");
    EXPECT_STREQ(NumberText::BoolText(false), "False");
}

TEST_P(NumberTextTest, ParseFloatReadsTheInvariantSyntax) {
    struct Case {
        const char* text;
        float value;
    };
    // Digits may be missing on one side of the point but not on both. A value too small for a
    // float, such as 1e-50, becomes zero without an error.
    const Case good[] = {
        {"1.5e3", 1500.0f}, {" 2.5 ", 2.5f},   {".5", 0.5f},
        {"5.", 5.0f},       {"-0.25", -0.25f}, {"1E-05", 1e-5f},
        {"1e-50", 0.0f},    {"+3", 3.0f},      {"3.4028235E+38", std::numeric_limits<float>::max()}};
    for (const Case& c : good) {
        EXPECT_EQ(NumberText::ParseFloat(c.text), c.value) << c.text;
    }
    EXPECT_EQ(NumberText::ParseFloat("Infinity"), kFloatInf);
    EXPECT_EQ(NumberText::ParseFloat(" -Infinity "), -kFloatInf);
    EXPECT_TRUE(std::isnan(NumberText::ParseFloat("NaN")));

    // The first text would read as 1.5 under the comma locale if the C library's locale-aware
    // parsing were used, and the hexadecimal one is also something that library accepts. The names
    // of the special values are case-sensitive and take no plus sign.
    const char* bad[] = {"1,5",       "1e",    "e5",    ".", "1.2.3", "infinity",
                         "+Infinity", "0x1p3", "1_000", "",  "- 1"};
    for (const char* text : bad) {
        EXPECT_THROW(NumberText::ParseFloat(text), FormatError) << text;
        float value = -1;
        EXPECT_FALSE(NumberText::TryParseFloat(text, value));
        EXPECT_EQ(value, 0.0f);
    }
    EXPECT_THROW(NumberText::ParseFloat("1e40"), OverflowError);
    // This lies beyond the midpoint between the largest float and the next power of two, so it
    // would round to infinity, while 3.4028235E+38 above still rounds to the largest float.
    EXPECT_THROW(NumberText::ParseFloat("3.4028236E+38"), OverflowError);
    // The exponent itself exceeds 32 bits, so it must not wrap while being read. Its negative
    // counterpart below gives zero.
    EXPECT_THROW(NumberText::ParseFloat("1e99999999999"), OverflowError);
    EXPECT_EQ(NumberText::ParseDouble("1e40"), 1e40);
    EXPECT_EQ(NumberText::ParseDouble("4.94065645841247E-324"), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(NumberText::ParseDouble("1e-99999999999"), 0.0);
    // The runtime prints the largest double rounded up, and that text no longer parses.
    EXPECT_THROW(NumberText::ParseDouble("1.79769313486232E+308"), OverflowError);
}

TEST_P(NumberTextTest, LenientStylesAcceptGroupsAndTrailingSigns) {
    struct Case {
        const char* text;
        NumberStyle style;
        bool ok;
        double value;
    };
    // Commas are skipped without checking group sizes, so "1,5" is 15, but they need a digit
    // before them and may not follow the decimal point. A trailing sign is accepted under Any,
    // even after a blank, unless there is also a leading one.
    const Case cases[] = {
        {"1,5", NumberStyle::FloatThousands, true, 15},
        {"1,234.5", NumberStyle::FloatThousands, true, 1234.5},
        {"1,,2,", NumberStyle::FloatThousands, true, 12},
        {",5", NumberStyle::FloatThousands, false, 0},
        {"1.5,0", NumberStyle::FloatThousands, false, 0},
        {"5-", NumberStyle::FloatThousands, false, 0},
        {"5-", NumberStyle::Any, true, -5},
        {"1,000 -", NumberStyle::Any, true, -1000},
        {"-5-", NumberStyle::Any, false, 0},
        {" +2.5e1 ", NumberStyle::Any, true, 25},
    };
    for (const Case& c : cases) {
        // The failing rows expect 0, so starting at -1 shows that failure also overwrites the
        // output.
        double value = -1;
        EXPECT_EQ(NumberText::TryParseDouble(c.text, value, c.style), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace engine
