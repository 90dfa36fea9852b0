// The binary form: golden bytes per leaf encoding, round trips, bad input, files, streams and Base64.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/BinaryReader.h"
#include "engine/base/BinaryWriter.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/MemoryStream.h"
#include "engine/base/NumberText.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonLeafEncoding.h"
#include "game/data/JsonNode.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonText.h"
#include "tests/support/ForwardOnlyStream.h"
#include "tests/support/InEveryLocale.h"
#include "tests/support/KillDuringSave.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestBytes.h"

namespace game {
namespace {

// Gives each byte as two capital hex digits and a space, then cuts the last space; no bytes give
// an empty string. A failed comparison then shows readable bytes.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        // Room for two digits, the space and the closing zero that snprintf writes.
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", b);
        out += pair;
    }
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

using engine::test::FromHex;

// SaveToStream leaves the stream open, so its bytes can still be taken afterwards.
std::vector<uint8_t> Encode(const JsonNode& node) {
    engine::MemoryStream stream;
    node.SaveToStream(stream);
    return stream.ToArray();
}

// LoadFromStream closes the stream it is given, so each call builds its own. Bytes left after the
// root go unnoticed here.
JsonNodePtr Decode(std::vector<uint8_t> bytes) {
    engine::MemoryStream stream(std::move(bytes), false);
    return JsonNode::LoadFromStream(stream);
}

std::string TextBytes(const std::string& text) {
    return Hex(std::vector<uint8_t>(text.begin(), text.end()));
}

// A leaf's text and the hex of its whole encoding, tag byte included. The pair is checked in both
// directions.
struct LeafCase {
    std::string text;
    std::string bytes;
};

// The first byte is the tag: 3 text, 4 int, 5 double, 6 bool, 7 float. A typed form is taken when
// writing its value gives back exactly the same text, so "1.0", "007" and "+5" stay text although
// they read as numbers.
TEST(JsonBinaryFormTest, LeavesTakeTheNarrowestEncodingThatGivesBackTheirText) {
    // 200 bytes need a two-byte length. 200 is 128 + 72; the low seven bits, 72 or 0x48, go first
    // with the continuation bit set, giving C8, and 01 follows for the 128.
    const std::string text200(200, 'x');
    const LeafCase cases[] = {
        {"42", "04 2A 00 00 00"},
        {"-7", "04 F9 FF FF FF"},
        {"-2147483648", "04 00 00 00 80"},
        {"3.14", "07 C3 F5 48 40"},
        {"0.1", "07 CD CC CC 3D"},
        {"1E+20", "07 EC 78 AD 60"},
        {"0.1234567891", "05 DF 56 A7 37 DD 9A BF 3F"},
        {"1.0", "03 03 " + TextBytes("1.0")},
        {"007", "03 03 " + TextBytes("007")},
        {"+5", "03 02 " + TextBytes("+5")},
        {"12 ", "03 03 " + TextBytes("12 ")},
        {"true", "06 01"},
        {"false", "06 00"},
        {"True", "03 04 " + TextBytes("True")},
        {"FALSE", "03 05 " + TextBytes("FALSE")},
        {"", "03 00"},
        {"word", "03 04 " + TextBytes("word")},
        {text200, "03 C8 01 " + TextBytes(text200)},
    };
    // The texts use a point as decimal mark. A locale that uses a comma must change neither the
    // bytes nor the text read back.
    testkit::InEveryLocale([&](const char* locale) {
        for (const LeafCase& c : cases) {
            const auto leaf = JsonText::New(c.text);
            EXPECT_EQ(Hex(Encode(*leaf)), c.bytes) << '"' << c.text << "\" in " << locale;
            EXPECT_EQ(Decode(FromHex(c.bytes))->get_Value(), c.text) << '"' << c.text << "\" in " << locale;
        }
    });
}

// The encoding a leaf text takes, found the long way: each typed read, then its typed write, compared
// with the text, in the form's order.
std::vector<uint8_t> EncodingTheLongWay(const std::string& text) {
    const auto leaf = JsonText::New(text);
    engine::MemoryStream stream;
    engine::BinaryWriter writer(stream);
    // The order settles the tag when several types fit: "5" is what an int, a float and a double
    // all write, and it gets tag 4 because int comes first. Float before double gives "3.14" five
    // bytes instead of nine.
    if (const int32_t v = leaf->get_AsInt(); JsonText::FromInt(v)->get_Value() == text) {
        writer.WriteByte(4);
        writer.WriteInt32(v);
    } else if (const float f = leaf->get_AsFloat(); JsonText::FromFloat(f)->get_Value() == text) {
        writer.WriteByte(7);
        writer.WriteSingle(f);
    } else if (const double d = leaf->get_AsDouble(); JsonText::FromDouble(d)->get_Value() == text) {
        writer.WriteByte(5);
        writer.WriteDouble(d);
    } else if (const bool b = leaf->get_AsBool(); JsonText::FromBool(b)->get_Value() == text) {
        writer.WriteByte(6);
        writer.WriteBoolean(b);
    } else {
        // Text is the fallback that loses nothing. "1E5" reads as a number, but the typed writes
        // spell it 100000, so its own spelling has to be kept.
        writer.WriteByte(3);
        writer.WriteString(text);
    }
    return stream.ToArray();
}

// Compares the encoder with EncodingTheLongWay over listed, random and systematic texts, first
// with fresh leaves and then with parsed leaves written twice.
TEST(JsonBinaryFormTest, TheEncodingChosenInOnePassIsTheOneTheTypedWritesGiveBack) {
    // Several entries sit on either side of a limit: 2147483647 fits an int32 and 2147483648 does
    // not; 3.402823E+38 fits a float and 3.402824E+38 does not; 9007199254740993 is 2^53 + 1,
    // which no double holds.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "00",
                                      "0.0",
                                      "1.0",
                                      "1.5",
                                      "-1.5",
                                      ".5",
                                      "5.",
                                      "1e5",
                                      "1E5",
                                      "1E+5",
                                      "1E+05",
                                      "1E-05",
                                      "1.5E-05",
                                      "100000",
                                      "1E+07",
                                      "10000000",
                                      "2147483647",
                                      "2147483648",
                                      "-2147483649",
                                      "4294967296",
                                      "1700000000123",
                                      "9007199254740993",
                                      "123456789012345",
                                      "1234567890123456",
                                      "-999999999999999",
                                      "100000000000000",
                                      "0100000000000",
                                      "-0100000000000",
                                      "17000000001x3",
                                      "NaN",
                                      "Infinity",
                                      "-Infinity",
                                      "+Infinity",
                                      "-NaN",
                                      "nan",
                                      "0.0001",
                                      "0.00001",
                                      "1E-04",
                                      "1E-45",
                                      "1.401298E-45",
                                      "3.402823E+38",
                                      "3.402824E+38",
                                      "1.797693134862316E+308",
                                      "4E-324",
                                      "true",
                                      "false",
                                      "TRUE",
                                      " 1",
                                      "1 ",
                                      "1,5",
                                      "0x10",
                                      "--1",
                                      "1-",
                                      "1E",
                                      "1E+",
                                      "E+05",
                                      "-",
                                      "."};
    // Plain decimals around the bounds of their one-scan reading: zeros after the point below 1, 7 and 8,
    // 15 and 16 significant digits, exact and inexact binary fractions, trailing zeros, stray characters.
    texts.insert(texts.end(), {"0.5",
                               "-0.25",
                               "0.0625",
                               "0.0009765625",
                               "0.00048828125",
                               "0.000244140625",
                               "0.0000152587890625",
                               "-0.0001220703125",
                               "131072.5",
                               "1048576.5",
                               "-999999.5",
                               "9999999.5",
                               "123456789012.125",
                               "1234567890123.125",
                               "99999999999999.5",
                               "999999999999999.5",
                               "12345678901234567890.5",
                               "0.3",
                               "1234.3",
                               "0.50",
                               "1.250",
                               "00.5",
                               "-00.5",
                               "-0.0",
                               "0.",
                               "-.5",
                               "5.25x",
                               "1.5.5",
                               "1.25E+02",
                               "12.5E1",
                               "5f0c2a9e-10000",
                               "1000000000",
                               "-1000000000",
                               "999999999",
                               "-0000000001"});
    // Texts the typed writes give, and near misses of them: other digit counts, dropped exponent signs,
    // an added trailing zero.
    uint32_t draw = 7;
    // The fixed start value gives the same draws in every run, so a failing text can be met again.
    // The product wraps in 32 bits, which unsigned arithmetic defines.
    const auto next = [&] {
        draw = draw * 1664525u + 1013904223u;
        return draw;
    };
    for (int i = 0; i < 4000; ++i) {
        uint32_t bits = next();
        float f = 0.0f;
        // Taking random bits as a float can give NaN, infinities and denormals as well as plain
        // values. memcpy does this without breaking the aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        // Divides by up to 10^11 and about half the time multiplies by up to 10^39, so the doubles
        // spread over many exponents.
        const double d = static_cast<double>(static_cast<int32_t>(next())) / std::pow(10.0, next() % 12) *
                         (next() % 2 == 0 ? 1.0 : std::pow(10.0, next() % 40));
        // Multiples of 1/64 are exact in binary, so float and double hold the same value and
        // differ just in how many digits they write.
        const float nice = static_cast<float>(static_cast<int32_t>(next() % 200000) - 100000) / 64.0f;
        for (const std::string& made :
             {JsonText::FromFloat(f)->get_Value(), JsonText::FromDouble(d)->get_Value(),
              JsonText::FromFloat(nice)->get_Value(),
              JsonText::FromDouble(static_cast<double>(nice))->get_Value(),
              JsonText::FromInt(static_cast<int32_t>(next()))->get_Value()}) {
            texts.push_back(made);
            // Behind a fraction the extra zero makes a spelling that no typed write gives, as
            // "1.5" becomes "1.50", and that must stay text. Behind a whole number it makes
            // another number.
            texts.push_back(made + "0");
            if (made.find('.') != std::string::npos) {
                // Cuts the last character, which can leave a bare point: "2.5" becomes "2.".
                texts.push_back(made.substr(0, made.size() - 1));
            }
            if (const size_t e = made.find('E'); e != std::string::npos && e + 1 < made.size()) {
                // Drops the character after the E. "1E+20" becomes "1E20", the same number in a
                // spelling the writer does not use.
                texts.push_back(made.substr(0, e + 1) + made.substr(e + 2));
            }
        }
    }
    // Numbers in the general form at every decimal exponent of float and double, powers of ten and
    // others of few and many digits: values a float or double holds, rounds back from, or misses.
    for (int exponent = -330; exponent <= 310; ++exponent) {
        for (const int precision : {7, 15}) {
            // Precision 7 belongs to float, whose finite non-zero values lie at exponents of about
            // -45 to 38. The small margin on both sides keeps some texts that a float misses.
            if (precision == 7 && (exponent < -47 || exponent > 40)) {
                continue;
            }
            // The digits stand for 0.digits times 10^scale, so "1" at scale exponent + 1 is
            // 10^exponent: 0.1 x 10^1 is 1.
            texts.push_back(engine::NumberText::FormatGeneralDigits(false, "1", exponent + 1, precision));
            for (int i = 0; i < (precision == 7 ? 6 : 2); ++i) {
                std::string digits;
                const uint32_t count = 1 + next() % static_cast<uint32_t>(precision);
                for (uint32_t d = 0; d < count; ++d) {
                    // The first and last digits are drawn from 1 to 9 and the inner ones from 0 to
                    // 9. A zero at either end would leave fewer significant digits than `count`
                    // says.
                    const bool end = d == 0 || d + 1 == count;
                    digits.push_back(static_cast<char>(end ? '1' + next() % 9 : '0' + next() % 10));
                }
                texts.push_back(engine::NumberText::FormatGeneralDigits(next() % 2 == 0, digits, exponent + 1,
                                                                        precision));
            }
        }
    }
    testkit::InEveryLocale([&](const char* locale) {
        for (const std::string& text : texts) {
            EXPECT_EQ(Hex(Encode(*JsonText::New(text))), Hex(EncodingTheLongWay(text)))
                << '"' << text << "\" in " << locale;
        }
    });
    // The same texts as parsed leaves, which keep the encoding their first write chose: every write
    // gives the long way's bytes, and the leaves still read as their texts.
    std::string list = "[";
    // The expected bytes are put together by hand: tag 1, the element count as four bytes with the
    // lowest first, then each leaf as the long way encodes it.
    std::vector<uint8_t> expected = {1};
    const auto count = static_cast<uint32_t>(texts.size());
    for (int shift = 0; shift < 32; shift += 8) {
        expected.push_back(static_cast<uint8_t>(count >> shift));
    }
    for (const std::string& text : texts) {
        // The opening bracket alone has size 1, which marks the first element and spares it the
        // comma. Every text goes in as a quoted string, so the parsed leaf keeps its exact
        // spelling.
        list += (list.size() > 1 ? ",\"" : "\"") + JsonNode::Escape(text) + "\"";
        const std::vector<uint8_t> leaf = EncodingTheLongWay(text);
        expected.insert(expected.end(), leaf.begin(), leaf.end());
    }
    const JsonNodePtr parsed = JsonNode::Parse(list + "]");
    const std::string parsedText = parsed->ToString();
    for (int write = 0; write < 2; ++write) {
        EXPECT_EQ(Encode(*parsed), expected) << "write " << write;
        EXPECT_EQ(parsed->ToString(), parsedText) << "write " << write;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(parsed->Get(static_cast<int32_t>(i))->get_Value(), texts[i]);
    }
}

// Every way of spelling a decimal 0.`digits` x 10^`scale` that the number reads take: the point at
// several places, with and without an exponent (either letter, any sign, padded), leading and trailing
// zeros, a point without digits on one side.
std::vector<std::string> SpellingsOf(bool negative, const std::string& digits, int scale) {
    std::vector<std::string> out;
    const std::string sign = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    // The exponents to write: none, one digit before the point, two digits, no digit, and all
    // digits. "125" at scale 2 is 12.5, which gives 12.5 plain and with E0, then 1.25 with E1,
    // 0.125 with E2 and 125 with E-1.
    for (const int written : {0, scale - 1, scale - 2, scale, scale - count}) {
        const int before = scale - written;  // digits before the point
        std::string mantissa;
        if (before <= 0) {
            // The point lies at or left of the first digit, so zeros fill the gap: "5" with
            // `before` at -2 gives 0.005.
            mantissa = "0." + std::string(static_cast<size_t>(-before), '0') + digits;
        } else if (before >= count) {
            // The point lies at or beyond the last digit, so zeros fill up the whole number: "12"
            // with `before` at 4 gives 1200. Empty digits, which stand for zero, give "0" when
            // `before` is 1.
            mantissa = digits + std::string(static_cast<size_t>(before - count), '0');
        } else {
            mantissa = digits.substr(0, static_cast<size_t>(before)) + "." +
                       digits.substr(static_cast<size_t>(before));
        }
        std::vector<std::string> mantissas = {mantissa, "0" + mantissa};
        // A zero at the end keeps the value just when there is a point. A whole number would grow
        // tenfold, so it gets ".0" or a bare point instead.
        if (mantissa.find('.') == std::string::npos) {
            mantissas.push_back(mantissa + ".0");
            mantissas.push_back(mantissa + ".");
        } else {
            mantissas.push_back(mantissa + "0");
        }
        // Leaves out the zero before the point, so 0.5 is also tried as .5.
        if (mantissa.starts_with("0.")) {
            mantissas.push_back(mantissa.substr(1));
        }
        const int magnitude = written < 0 ? -written : written;
        for (const std::string& m : mantissas) {
            // An exponent of zero may be left out altogether; the loops below add the spellings
            // that write it.
            if (written == 0) {
                out.push_back(sign + m);
            }
            for (const char* letter : {"E", "e"}) {
                for (const char* exponentSign : {"+", "-", ""}) {
                    // The sign has to agree with the exponent. No sign means positive, so a
                    // negative exponent skips both "+" and none, a positive one skips "-", and
                    // zero goes with all three.
                    if ((written > 0 && exponentSign[0] == '-') || (written < 0 && exponentSign[0] != '-')) {
                        continue;
                    }
                    // Pads the exponent to each width up to four and skips widths it does not fit:
                    // 5 gives 5, 05, 005 and 0005, while 12 gives 12, 012 and 0012.
                    for (size_t width = 1; width <= 4; ++width) {
                        std::string number = std::to_string(magnitude);
                        if (number.size() <= width) {
                            number.insert(0, width - number.size(), '0');
                            out.push_back(sign + m + letter + exponentSign + number);
                        }
                    }
                }
            }
        }
    }
    return out;
}

// Telling a general-format text from its other spellings without writing it: the same answer as
// comparing with what the formatting writes, for zero and random decimals of up to 16 digits at scales
// near and far from 1, in every spelling.
TEST(JsonBinaryFormTest, TheGeneralFormIsToldFromOtherSpellingsAsTheFormattingWritesIt) {
    uint32_t draw = 11;
    const auto next = [&] {
        draw = draw * 1664525u + 1013904223u;
        // The low bits of this kind of generator repeat in short cycles, so they are shifted out
        // before remainders are taken.
        return draw >> 8;
    };
    struct Decimal {
        bool negative;
        std::string digits;
        int scale;
    };
    // Empty digits stand for zero. It is tried at several scales and with a minus sign, since the
    // scale must not matter to how zero is told, and a plain 1 follows.
    std::vector<Decimal> decimals = {
        {false, "", 0}, {false, "", 1}, {true, "", 1}, {false, "", 3}, {false, "1", 1}};
    for (int i = 0; i < 3000; ++i) {
        std::string digits;
        const uint32_t count = 1 + next() % 16;
        for (uint32_t d = 0; d < count; ++d) {
            const bool end = d == 0 || d + 1 == count;
            digits.push_back(static_cast<char>((end ? '1' + next() % 9 : '0' + next() % 10)));
        }
        // Every fourth decimal gets a scale from -330 to 329. The others stay between -12 and 23,
        // around the places where the general form changes between plain and exponent spelling.
        const int scale =
            i % 4 == 0 ? static_cast<int>(next() % 660) - 330 : static_cast<int>(next() % 36) - 12;
        decimals.push_back({next() % 2 == 0, digits, scale});
    }
    int general = 0;
    for (const Decimal& d : decimals) {
        for (const int precision : {1, 7, 15}) {
            const std::string written =
                engine::NumberText::FormatGeneralDigits(d.negative, d.digits, d.scale, precision);
            // Checks the written text directly, so it is covered even when SpellingsOf does not
            // produce it.
            if (static_cast<int>(d.digits.size()) <= precision) {
                EXPECT_TRUE(JsonLeafEncoding::IsGeneralForm(written, precision)) << written;
            }
            for (const std::string& text : SpellingsOf(d.negative, d.digits, d.scale)) {
                // A decimal with more digits than the precision allows cannot be written in full,
                // so no spelling of it counts: 16 digits at precision 15 expect false throughout.
                const bool isWritten = text == written && static_cast<int>(d.digits.size()) <= precision;
                general += isWritten ? 1 : 0;
                EXPECT_EQ(JsonLeafEncoding::IsGeneralForm(text, precision), isWritten)
                    << '"' << text << "\" at " << precision << " digits";
            }
        }
    }
    // Guards the comparison itself. If the spellings missed the written texts, both sides would
    // agree on false and the loop would pass without testing a single match.
    EXPECT_GT(general, 3000);
}

// Leaves read from text or from the binary form remember the encoding their first write chose; the bytes
// and the text form stay what the leaves' texts give, also after the leaves change.
TEST(JsonBinaryFormTest, RememberedEncodingsFollowChangesOfTheLeaves) {
    // Every value is quoted, so the leaves keep their spelling. They include int, float, double
    // and bool texts, and "1.0", which looks like a number and stays text.
    const JsonNodePtr tree =
        JsonNode::Parse(R"({"i":"42","f":"3.14","d":"0.1234567891","b":"true","t":"word","n":"1.0",)"
                        R"("long":"-1.23456789012345E-308","nan":"NaN","list":["7","2.5","false","x"]})");
    // Parsing the tree's own text gives new leaves with nothing remembered, so their bytes are the
    // measure for a tree whose leaves have been written before.
    const auto freshBytes = [](const JsonNodePtr& node) {
        return Hex(Encode(*JsonNode::Parse(node->ToString())));
    };
    const std::string first = Hex(Encode(*tree));
    EXPECT_EQ(first, freshBytes(tree));
    EXPECT_EQ(Hex(Encode(*tree)), first);
    // Leaves that have been written must still give their text and value to a caller.
    EXPECT_EQ(tree->Get("long")->get_Value(), "-1.23456789012345E-308");
    EXPECT_EQ(tree->Get("list")->Get(1)->get_AsFloat(), 2.5f);

    // Changed through their nodes, replaced, removed and added: each write follows.
    tree->Get("i")->set_Value("word");
    // Turns a text leaf into an int. A stale choice would write tag 3 here, where the new text
    // "-3" takes tag 4.
    tree->Get("t")->set_AsInt(-3);
    tree->Get("list")->Get(0)->set_AsFloat(0.5f);
    // Replacing the value under an existing key keeps its place, so "f" is still second in the
    // text below.
    tree->Set("f", JsonText::New("false"));
    tree->Remove("d");
    tree->Get("list")->Add(JsonText::FromDouble(0.1234567891));
    EXPECT_EQ(Hex(Encode(*tree)), freshBytes(tree));
    EXPECT_EQ(tree->ToString(),
              R"({"i":"word","f":"false","b":"true","t":"-3","n":"1.0","long":"-1.23456789012345E-308",)"
              R"("nan":"NaN","list":["0.5","2.5","false","x","0.1234567891"]})");

    // Typed leaves from the binary form: a whole float reads back as an int, 0.1 as a double's text.
    const JsonNodePtr decoded = Decode(FromHex("01 02 00 00 00  07 00 00 A0 40  05 9A 99 99 99 99 99 B9 3F"));
    // The array holds the float 5 and the double 0.1. Writing goes by the texts "5" and "0.1", not
    // by the tags they came with, so tag 7 turns into 4 and tag 5 into 7. The second round must
    // give the same bytes.
    for (int write = 0; write < 2; ++write) {
        EXPECT_EQ(Hex(Encode(*decoded)), "01 02 00 00 00 04 05 00 00 00 07 CD CC CC 3D") << write;
        EXPECT_EQ(decoded->ToString(), R"(["5","0.1"])") << write;
    }
    // "5.5" is the float 00 00 B0 40, so the int encoding remembered for "5" has to go, while the
    // neighbour keeps its own.
    decoded->Get(0)->set_Value("5.5");
    EXPECT_EQ(Hex(Encode(*decoded)), "01 02 00 00 00 07 00 00 B0 40 07 CD CC CC 3D");
}

// A container is its tag, 1 for an array and 2 for an object, then a four-byte count with the
// lowest byte first, then its elements. In an object each value follows its key, which is a length
// and text without a tag.
TEST(JsonBinaryFormTest, ContainersAndTheirGoldenBytes) {
    EXPECT_EQ(Hex(Encode(*JsonArray::New())), "01 00 00 00 00");
    EXPECT_EQ(Hex(Encode(*JsonObject::New())), "02 00 00 00 00");
    const JsonNodePtr tree = JsonNode::Parse(R"({"a":[1,"x"],"b":true})");
    // After the head, 01 61 is the key "a", followed by an array of two: the int 1 as 04 01 00 00
    // 00 and the text x as 03 01 78. Then 01 62 is the key "b" and 06 01 is true.
    EXPECT_EQ(Hex(Encode(*tree)),
              "02 02 00 00 00 "
              "01 61 01 02 00 00 00 04 01 00 00 00 03 01 78 "
              "01 62 06 01");
    EXPECT_EQ(JsonNode::LoadFromBase64(tree->SaveToBase64())->ToString(), tree->ToString());
    // The Base64 form of the five bytes 01 00 00 00 00, an array with count 0.
    EXPECT_EQ(JsonArray::New()->SaveToBase64(), "AQAAAAA=");
}

TEST(JsonBinaryFormTest, TreesSurviveARoundTrip) {
    const char* texts[] = {
        R"({})",
        R"(["a",["b",["c"]],{}])",
        (R"({"int":-12,"float":2.5,"double":0.1234567891,"bool":false,"text":"hello","empty":[],)"
         R"("nested":{"list":[1,2,3],"name":"\u540d \ud83d\ude00","quote":"\"","ws":"a\tb\nc"}})"),
    };
    for (const char* text : texts) {
        const JsonNodePtr tree = JsonNode::Parse(text);
        // Comparing texts checks nesting, member order, escapes and the spelling of every leaf at
        // once.
        EXPECT_EQ(Decode(Encode(*tree))->ToString(), tree->ToString()) << text;
    }
    auto leafWithEmptyText = JsonArray::New();
    // An empty text is tag 3 with length 0 and has to come back as an empty leaf, not as a missing
    // one.
    leafWithEmptyText->Add(JsonText::New(""));
    EXPECT_EQ(Decode(Encode(*leafWithEmptyText))->ToString(), R"([""])");
}

TEST(JsonBinaryFormTest, ReadingFollowsTheModelsAddRules) {
    // Two pairs under "a", then one under the empty key.
    const JsonNodePtr node = Decode(FromHex("02 03 00 00 00  01 61 03 01 31  01 61 03 01 32  00 03 01 33"));
    const auto object = node->get_AsObject();
    ASSERT_NE(object, nullptr);
    // The bytes count three pairs, but the second "a" replaces the first one's value, so two
    // members remain.
    EXPECT_EQ(object->get_Count(), 2);
    EXPECT_EQ(object->Get("a")->get_Value(), "2");
    // The pair with the empty key is at position 1, because the repeated "a" kept its first place
    // and took no second one.
    EXPECT_EQ(object->Get(1)->get_Value(), "3");
    EXPECT_EQ((*object->begin()).first, "a");
    // A pair read with an empty key gets a generated key of 36 characters, so it has to be reached
    // by position and not by name.
    EXPECT_EQ((*++object->begin()).first.size(), 36u);
    // A negative count reads as an empty array.
    EXPECT_EQ(Decode(FromHex("01 FF FF FF FF"))->ToString(), "[]");
    // Typed leaves hold their value's text; any non-zero byte is true.
    EXPECT_EQ(Decode(FromHex("06 05"))->get_Value(), "true");
    // 00 00 80 7F has all exponent bits set and no fraction bits, which is positive infinity.
    EXPECT_EQ(Decode(FromHex("07 00 00 80 7F"))->get_Value(), "Infinity");
    // Bytes after the root are not consulted.
    EXPECT_EQ(Decode(FromHex("04 01 00 00 00 FF FF"))->get_Value(), "1");
}

// Two failures are told apart. Running out of bytes gives EndOfStreamError; bytes that more input
// could not mend, such as an unknown tag, give FormatError.
TEST(JsonBinaryFormTest, BadInputFails) {
    const struct {
        const char* what;
        std::string bytes;
        bool endOfStream;  // else a format error
    } cases[] = {
        {"no bytes", "", true},
        {"tag 0", "00", false},
        {"tag 8", "08", false},
        {"tag FF", "FF", false},
        {"truncated int", "04 2A 00", true},
        {"truncated double", "05 00 00 00 00", true},
        {"truncated count", "01 01 00", true},
        {"missing element", "01 01 00 00 00", true},
        {"missing pair value", "02 01 00 00 00 01 61", true},
        {"string longer than the bytes left", "03 05 61 62", true},
        {"string length of six bytes", "03 80 80 80 80 80 01", false},
        {"array count 0x7FFFFFFF with 5 bytes left", "01 FF FF FF 7F 04 01 00 00 00", true},
        {"object count 0x7FFFFFFF with 5 bytes left", "02 FF FF FF 7F 00 04 01 00 00", true},
        {"unknown tag inside an array", "01 02 00 00 00 04 01 00 00 00 09", false},
        {"unknown tag inside an object", "02 02 00 00 00 01 61 04 01 00 00 00 01 62 09", false},
    };
    // A count of 0x7FFFFFFF with five bytes left is a short stream. A length that goes on to a
    // sixth byte is a format error, since five groups of seven bits already cover 32 bits.
    for (const auto& c : cases) {
        if (c.endOfStream) {
            EXPECT_THROW(Decode(FromHex(c.bytes)), engine::EndOfStreamError) << c.what;
        } else {
            EXPECT_THROW(Decode(FromHex(c.bytes)), engine::FormatError) << c.what;
        }
    }
    // 0 and 8 lie just outside the known tags 1 to 7. The space in the search makes the number
    // match at its start, not in the middle of another one.
    for (int tag : {0, 8}) {
        try {
            Decode({static_cast<uint8_t>(tag)});
            ADD_FAILURE() << "tag " << tag << " was accepted";
        } catch (const engine::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(" " + std::to_string(tag)), std::string::npos) << e.what();
        }
    }
}

// The reader stays in use after Deserialize, so nothing read ahead may be lost: the second tree
// and the byte 2A must be found right behind the first tree.
TEST(JsonBinaryFormTest, ReadingTakesOnlyTheNodesBytesFromAnyStream) {
    // Two trees back to back and a byte after them; the second holds a text longer than any read ahead,
    // with a two-byte character and an invalid byte, which reads as U+FFFD.
    std::string longText(100000, 'a');
    // Two letters make way for one two-byte character, so the text keeps its 100000 bytes. The FF
    // set next cannot occur in valid UTF-8.
    longText.replace(70000, 2, "\xC3\xA9");
    longText.back() = '\xFF';
    const JsonNodePtr first = JsonNode::Parse(R"({"a":["1",2.5,true],"b":"x"})");
    auto second = JsonArray::New();
    second->Add(JsonText::New(longText));
    std::vector<uint8_t> bytes = Encode(*first);
    const size_t firstSize = bytes.size();
    const std::vector<uint8_t> secondBytes = Encode(*second);
    bytes.insert(bytes.end(), secondBytes.begin(), secondBytes.end());
    bytes.push_back(0x2A);
    // The expected text differs from the bytes written at its end alone, where the single FF
    // becomes the three bytes EF BF BD.
    const std::string secondRead = R"([")" + longText.substr(0, longText.size() - 1) + "\xEF\xBF\xBD\"]";

    engine::MemoryStream seekable(bytes, false);
    engine::BinaryReader fromMemory(seekable);
    EXPECT_EQ(JsonNode::Deserialize(fromMemory)->ToString(), first->ToString());
    // The stream must stand exactly behind the first tree, not where any reading ahead stopped.
    EXPECT_EQ(seekable.get_Position(), static_cast<int64_t>(firstSize));
    EXPECT_EQ(JsonNode::Deserialize(fromMemory)->ToString(), secondRead);
    EXPECT_EQ(fromMemory.ReadByte(), 0x2A);

    // With one byte per read every longer value arrives in parts, with seven the cuts fall at
    // uneven places, and with the full size one read may bring everything.
    for (const size_t mostPerRead : {size_t{1}, size_t{7}, bytes.size()}) {
        engine::BinaryReader forward(std::make_unique<engine::test::ForwardOnlyStream>(bytes, mostPerRead));
        EXPECT_EQ(JsonNode::Deserialize(forward)->ToString(), first->ToString()) << mostPerRead;
        EXPECT_EQ(JsonNode::Deserialize(forward)->ToString(), secondRead) << mostPerRead;
        EXPECT_EQ(forward.ReadByte(), 0x2A) << mostPerRead;
    }

    // A stream that cannot tell what it holds: a huge count or text length runs into the end of the
    // bytes instead of sizing anything.
    for (const char* hex :
         {"01 FF FF FF 7F 04 01 00 00 00", "02 FF FF FF 7F 00 04 01 00 00 00", "03 FF FF FF FF 07 61 62"}) {
        // In the last input, FF FF FF FF 07 is the length 0x7FFFFFFF, with two bytes of text
        // behind it.
        engine::BinaryReader forward(std::make_unique<engine::test::ForwardOnlyStream>(FromHex(hex)));
        EXPECT_THROW(JsonNode::Deserialize(forward), engine::EndOfStreamError) << hex;
    }
}

TEST(JsonBinaryFormTest, PairsAndTextsAcrossReadAheadPiecesReadWhole) {
    // Keys and short texts are read as views of the decoder's buffer; over 200 KB of pairs make every
    // kind of pair (text, non-ASCII text, typed, container) meet the end of a read-ahead piece.
    auto object = JsonObject::New();
    for (int32_t i = 0; i < 12000; ++i) {
        // Adds 0 to 12 letters, so pairs differ in length and their starts shift against the ends
        // of the pieces. 13 and 5 share no factor, so within 65 pairs each kind of value meets
        // each filler length.
        const std::string key = "key" + std::to_string(i) + std::string(static_cast<size_t>(i % 13), 'k');
        switch (i % 5) {
            case 0:
                object->Add(key, JsonText::New("value " + std::to_string(i)));
                break;
            case 1:
                object->Add(key, JsonText::New("\xC3\xA9t\xC3\xA9 " + std::to_string(i)));
                break;
            case 2:
                object->Add(key, JsonText::FromInt(i));
                break;
            case 3: {
                auto inner = JsonObject::New();
                // Quarters are exact in a float and write short texts: i = 3 gives 0.75.
                inner->Add("k" + key, JsonText::FromFloat(static_cast<float>(i) / 4.0f));
                object->Add(key, inner);
                break;
            }
            default:
                object->Add(key + "\xC3\xA9", JsonText::FromBool(i % 2 == 0));
                break;
        }
    }
    // A pair whose value crosses the first piece's end (64 KB from the start), at every offset.
    for (size_t filler = 65490; filler < 65530; ++filler) {
        // Eleven bytes come before the filler: tag, count, key "a", tag and a three-byte length.
        // The pair under "key" therefore starts at 65501 to 65540, and the piece's end at 65536
        // falls in turn before each of its bytes.
        for (const bool typed : {false, true}) {
            auto crossing = JsonObject::New();
            crossing->Add("a", JsonText::New(std::string(filler, 'f')));
            crossing->Add("key", typed ? JsonText::FromFloat(0.5f) : JsonText::New("value-value"));
            crossing->Add("next", JsonText::New("x"));
            EXPECT_EQ(Decode(Encode(*crossing))->ToString(), crossing->ToString()) << filler << typed;
        }
    }

    const std::vector<uint8_t> bytes = Encode(*object);
    // Over three pieces of 64 KB. With less data the checks below could pass without a pair
    // meeting the end of a piece.
    ASSERT_GT(bytes.size(), 200000u);
    const std::string expected = object->ToString();
    EXPECT_EQ(Decode(bytes)->ToString(), expected);
    // None of these sizes divides 65536, so the ends of reads and the ends of pieces fall at
    // different places. The last one is larger than a whole piece.
    for (const size_t mostPerRead : {size_t{7}, size_t{1000}, size_t{70001}}) {
        engine::BinaryReader forward(std::make_unique<engine::test::ForwardOnlyStream>(bytes, mostPerRead));
        EXPECT_EQ(JsonNode::Deserialize(forward)->ToString(), expected) << mostPerRead;
    }
}

TEST(JsonBinaryFormTest, KeysAndTextsOfEveryShortLengthReadBackExactly) {
    // Short keys and texts are copied in moves of a fixed size and then cut: each length up to well past
    // the inline size, read from the buffer and (one byte per read, so keys are set aside) from a
    // forward-only stream, with a non-ASCII twin; different bytes at each length show a stray tail.
    auto object = JsonObject::New();
    auto texts = JsonArray::New();
    for (size_t length = 1; length <= 34; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            // The first letter follows from the length and the others run on from it: length 1
            // gives "b", length 2 gives "cd". No two lengths share a key, and a byte left from
            // another text would stand out.
            text += static_cast<char>('a' + (length + i) % 26);
        }
        object->Add(text, JsonText::New(text));
        // The two-byte character ends the key and begins the value, so it is met at either end of
        // a short text.
        object->Add(text + "\xC3\xA9", JsonText::New("\xC3\xA9" + text));
        texts->Add(JsonText::New(text));
    }
    object->Add("texts", texts);
    const std::vector<uint8_t> bytes = Encode(*object);
    const std::string expected = object->ToString();
    EXPECT_EQ(Decode(bytes)->ToString(), expected);
    for (const size_t mostPerRead : {size_t{1}, size_t{3}}) {
        engine::BinaryReader forward(std::make_unique<engine::test::ForwardOnlyStream>(bytes, mostPerRead));
        EXPECT_EQ(JsonNode::Deserialize(forward)->ToString(), expected) << mostPerRead;
    }
}

TEST(JsonBinaryFormTest, ContainersReadTogetherLiveAndChangeOnTheirOwn) {
    // A decoded tree's containers share heap blocks: parts kept after the tree is dropped, changed and
    // grown past their room, must stay whole while the memory around them is reused.
    auto root = JsonArray::New();
    for (int i = 0; i < 600; ++i) {
        auto entry = JsonObject::New();
        entry->Add("id", JsonText::FromInt(i));
        auto tags = JsonArray::New();
        tags->Add(JsonText::FromInt(i * 3));
        tags->Add(JsonText::New("t" + std::to_string(i)));
        entry->Add("tags", tags);
        entry->Add("none", JsonObject::New());
        root->Add(entry);
    }
    auto large = JsonArray::New();  // larger than the blocks small containers share
    for (int i = 0; i < 1000; ++i) {
        large->Add(JsonText::FromInt(i));
    }
    root->Add(large);
    const std::vector<uint8_t> bytes = Encode(*root);

    JsonNodePtr decoded = Decode(bytes);
    std::vector<std::pair<JsonNodePtr, std::string>> kept;
    // Takes 17 entries, each adding three nodes: itself, its tags and its empty object. The checks
    // further down rely on this order, with entry 0 at kept[0] and its tags at kept[1].
    for (int i = 0; i < 600; i += 37) {
        const JsonNodePtr entry = decoded->Get(i);
        kept.emplace_back(entry, entry->ToString());
        kept.emplace_back(entry->Get("tags"), entry->Get("tags")->ToString());
        kept.emplace_back(entry->Get("none"), "{}");
    }
    // Position 600 is the large array, added after the 600 entries. It has to be fetched before
    // Remove(1), which moves every later position down by one.
    kept.emplace_back(decoded->Get(600), large->ToString());
    const JsonNodePtr detached = decoded->Remove(1);
    // From here on the kept and detached nodes must live without the tree they were read in.
    decoded.reset();
    // Reading again can take up the memory that the dropped tree gave back. If any of it still
    // belonged to a kept node, that node's text would change.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Decode(bytes)->ToString(), root->ToString());
    }
    for (const auto& [node, text] : kept) {
        EXPECT_EQ(node->ToString(), text);
    }
    EXPECT_EQ(detached->ToString(), root->Get(1)->ToString());

    for (auto& [node, text] : kept) {
        for (int i = 0; i < 20; ++i) {
            // Serves arrays and objects alike: an array appends the value and has no use for the
            // name, an object adds a pair.
            node->Add("k" + std::to_string(i), JsonText::FromInt(i));
        }
        node->Remove(0);
        // In an entry this replaces the member "tags". The tags array lives on in `kept` and gets
        // its own changes in the next round.
        node->Set(0, JsonText::New("first"));
    }
    const JsonNodePtr tags = kept[1].first;
    // Two tags plus twenty added less one removed leave 21, and the last value added, 19, is at
    // position 20.
    EXPECT_EQ(tags->get_Count(), 21);
    EXPECT_EQ(tags->Get(0)->get_Value(), "first");
    EXPECT_EQ(tags->Get(20)->get_Value(), "19");
    const JsonNodePtr entry = kept[0].first;
    // Three members plus twenty, less the removed "id".
    EXPECT_EQ(entry->get_Count(), 22);
    EXPECT_EQ(entry->Get("tags")->get_Value(), "first");  // the pair at position 0 once "id" is gone
    EXPECT_EQ(entry->Get("k19")->get_Value(), "19");
    const JsonNodePtr last = kept.back().first;
    // 1000 elements plus twenty, less one; the large array has to grow past its first room just
    // like the small containers.
    EXPECT_EQ(last->get_Count(), 1019);
    EXPECT_EQ(last->Get(1018)->get_Value(), "19");

    // A container replaced under a repeated key while the tree is read is freed at once.
    const JsonNodePtr replaced =
        Decode(FromHex("02 02 00 00 00  01 61 01 01 00 00 00 04 01 00 00 00  01 61 02 00 00 00 00"));
    // The first "a" is an array holding 1 and the second an empty object; the later value stands.
    EXPECT_EQ(replaced->ToString(), R"({"a":{}})");
}

TEST(JsonBinaryFormTest, SmallTreesReadOneAfterAnotherShareMemoryButNotLifetimes) {
    // The trees one thread reads in turn are cut from the same heap blocks, and the block being cut
    // outlives each reader (and, while a container still uses it, the thread): trees kept, dropped on
    // other threads or outliving their thread must each stay whole while later trees are read.
    std::vector<std::vector<uint8_t>> documents;
    std::vector<std::string> texts;
    // The lists grow from one to eight elements, so trees read in turn differ in size and do not
    // fall into one repeated layout.
    for (int i = 0; i < 8; ++i) {
        auto document = JsonObject::New();
        document->Add("n", JsonText::FromInt(i));
        auto list = JsonArray::New();
        for (int j = 0; j <= i; ++j) {
            list->Add(JsonText::New("e" + std::to_string(j)));
        }
        document->Add("list", list);
        document->Add("empty", JsonObject::New());
        documents.push_back(Encode(*document));
        texts.push_back(document->ToString());
    }
    // Reads `count` trees, going round the eight documents, checks each one and keeps every
    // keepEvery-th; the others are released at once. A failed ASSERT leaves this lambda, not the
    // test.
    const auto readMany = [&](int count, std::vector<std::pair<JsonNodePtr, size_t>>& kept, int keepEvery) {
        for (int i = 0; i < count; ++i) {
            const size_t which = static_cast<size_t>(i) % documents.size();
            JsonNodePtr tree = Decode(documents[which]);
            ASSERT_EQ(tree->ToString(), texts[which]);
            if (i % keepEvery == 0) {
                kept.emplace_back(tree, which);
            }
        }
    };

    struct Case {
        const char* name;
        bool readOnAThreadThatEnds;
        bool droppedOnAnotherThread;
    };
    for (const Case& c : {Case{"kept on the reading thread", false, false},
                          Case{"read on a thread that has ended", true, false},
                          Case{"the others dropped on another thread meanwhile", false, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<JsonNodePtr, size_t>> kept;
        // Keeping one tree in 97 leaves each kept tree among many released ones. 97 % 8 is 1, so
        // the kept trees go through all eight documents.
        if (c.readOnAThreadThatEnds) {
            std::thread reader([&] { readMany(2000, kept, 97); });
            // The join comes before `kept` is looked at, so two threads do not touch the vector at
            // once, and the thread that read the trees has ended by then.
            reader.join();
        } else if (c.droppedOnAnotherThread) {
            std::vector<std::pair<JsonNodePtr, size_t>> dropped;
            readMany(1000, dropped, 1);
            // `dropped` belongs to this thread until the join, while the test's thread fills
            // `kept`. The two can meet in the trees' shared memory but not in a vector.
            std::thread dropper([&dropped] { dropped.clear(); });
            readMany(2000, kept, 97);
            dropper.join();
        } else {
            readMany(2000, kept, 97);
        }
        std::vector<std::pair<JsonNodePtr, size_t>> again;
        readMany(500, again, 1);  // reuses whatever the dropped trees freed
        for (const auto& [tree, which] : kept) {
            ASSERT_EQ(tree->ToString(), texts[which]);
        }
        // Holds a child alone. Once `kept` is cleared, the list must outlive its parent and still
        // have room to grow by forty elements.
        const JsonNodePtr list = kept.back().first->Get("list");
        kept.clear();
        for (int i = 0; i < 40; ++i) {
            list->Add(JsonText::FromInt(i));
        }
        EXPECT_EQ(list->Get(list->get_Count() - 1)->get_Value(), "39");
        // One owner is left, so neither the released parent nor the shared memory keeps a count on
        // the list.
        EXPECT_EQ(list.use_count(), 1);
    }
}

TEST(JsonBinaryFormTest, EveryTruncationOfAValidEncodingFails) {
    // Elements of every kind, and pairs of every kind after a long text, so that a stream cut inside a
    // later pair still holds the bytes its count asks for.
    for (const char* text : {
             R"({"list":[1,2.5,true,"text",{"k":"0.1234567891"}],"x":{}})",
             R"({"t":"a text of twenty-five bytes","i":7,"f":0.5,"b":false,"d":0.1234567891,"s":"x","a":[]})",
         }) {
        const std::vector<uint8_t> bytes = Encode(*JsonNode::Parse(text));
        // Stops one byte short, since the full encoding is valid. Size 0 belongs here too: an
        // empty stream has no tag to read.
        for (size_t size = 0; size < bytes.size(); ++size) {
            // A cut must not pass for a shorter document. Whether it falls in a tag, a count, a
            // key or a value, the error is the same.
            EXPECT_THROW(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size))),
                         engine::EndOfStreamError)
                << text << ": " << size << " of " << bytes.size() << " bytes";
        }
    }
}

TEST(JsonBinaryFormTest, NestingIsCapped) {
    // Each level is an array whose single element is the next level: tag 1 and a count of 1 in
    // four bytes. `depth` has to be at least 1.
    const auto nested = [](int depth) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < depth; ++i) {
            const std::vector<uint8_t> level = {1, 1, 0, 0, 0};
            bytes.insert(bytes.end(), level.begin(), level.end());
        }
        bytes.back() = 0;  // the innermost array is empty
        // The innermost level ends the vector as 01 01 00 00 00, so the low byte of its count is
        // the fourth from the end. Clearing it makes the count 0 and the document complete.
        bytes[bytes.size() - 4] = 0;
        return bytes;
    };
    // The limit itself is allowed and one level more is not. Both documents are complete, so the
    // depth alone makes the second fail.
    EXPECT_NO_THROW(Decode(nested(JsonNode::kMaxDepth)));
    EXPECT_THROW(Decode(nested(JsonNode::kMaxDepth + 1)), engine::FormatError);
}

TEST(JsonBinaryFormTest, WritersRefuseMissingAndPendingChildren) {
    auto array = JsonArray::New();
    // A null child has no encoding, so the write throws instead of leaving fewer elements than the
    // count promises.
    array->Add(nullptr);
    EXPECT_THROW(Encode(*array), engine::NullReferenceError);
    auto object = JsonObject::New();
    // Get on an absent key gives a pending node, not null. Stored in the tree, it is a child
    // without a value, which gets its own error type.
    object->Set("gap", object->Get("elsewhere"));
    EXPECT_THROW(Encode(*object), engine::InvalidOperationError);
    // Breaks the ring in which the object holds the node and the node holds the object; with
    // counted pointers neither would be freed.
    object->Remove("gap");  // the pending node holds its parent
    // A pending root writes nothing, as the model says.
    EXPECT_TRUE(Encode(*JsonObject::New()->Get("missing")).empty());
}

TEST(JsonBinaryFormTest, LoadingClosesTheStreamAlsoOnFailure) {
    engine::MemoryStream good(FromHex("04 01 00 00 00"), false);
    JsonNode::LoadFromStream(good);
    // The stream is still in scope, so it is the load that closed it and not its destructor.
    EXPECT_FALSE(good.get_CanRead());
    engine::MemoryStream bad(FromHex("09"), false);
    EXPECT_THROW(JsonNode::LoadFromStream(bad), engine::FormatError);
    // The exception leaves by another path and has to close the stream just the same.
    EXPECT_FALSE(bad.get_CanRead());
    // Saving leaves the stream open and writes nothing else.
    engine::MemoryStream out;
    JsonText::New("x")->SaveToStream(out);
    EXPECT_TRUE(out.get_CanWrite());
    EXPECT_EQ(Hex(out.ToArray()), "03 01 78");
}

TEST(JsonBinaryFormTest, Base64EntryPointsRefuseBadText) {
    // This text fails as Base64. The next one is valid Base64 for the single byte 09, so there the
    // failure comes from reading the tree; callers see FormatError in both cases.
    EXPECT_THROW(JsonNode::LoadFromBase64("not base64!"), engine::FormatError);
    EXPECT_THROW(JsonNode::LoadFromBase64("CQ=="), engine::FormatError);  // tag 9
}

class JsonBinaryFileTest : public testing::Test {
protected:
    const engine::test::TempFolder temp;
    // A path, not yet a folder: tests that write a file without SaveToFile must create it first.
    // It is built from `temp`, so it has to be declared after it.
    const std::filesystem::path folder = temp / "json";
};

TEST_F(JsonBinaryFileTest, SaveCreatesTheFoldersAndLoadReadsItBack) {
    // None of the folders json, a and b exists yet, so the save has to create three levels.
    const std::string path = (folder / "a" / "b" / "tree.bin").string();
    const JsonNodePtr tree = JsonNode::Parse(R"({"k":[1,"v"]})");
    tree->SaveToFile(path);
    EXPECT_EQ(JsonNode::LoadFromFile(path)->ToString(), tree->ToString());
}

TEST_F(JsonBinaryFileTest, ASmallerTreeReplacesTheWholeFile) {
    const std::string path = (folder / "tree.bin").string();
    JsonNode::Parse(R"(["a long text that takes room","more","and more"])")->SaveToFile(path);
    const JsonNodePtr small = JsonNode::Parse(R"(["a"])");
    small->SaveToFile(path);
    // Writing over the old bytes without cutting the file would leave a tail. Loading need not
    // notice that, since bytes after the root are not read, so the size is checked as well.
    EXPECT_EQ(std::filesystem::file_size(path), Encode(*small).size());
    EXPECT_EQ(JsonNode::LoadFromFile(path)->ToString(), R"(["a"])");
}

TEST_F(JsonBinaryFileTest, AFailedSaveKeepsTheOldFile) {
    const std::string path = (folder / "tree.bin").string();
    JsonNode::Parse(R"(["old"])")->SaveToFile(path);
    auto broken = JsonArray::New();
    broken->Add(JsonText::New("new"));
    // The null follows a good element, so the failure comes when part of the tree has already been
    // encoded.
    broken->Add(nullptr);
    EXPECT_THROW(broken->SaveToFile(path), engine::NullReferenceError);
    EXPECT_EQ(JsonNode::LoadFromFile(path)->ToString(), R"(["old"])");

    // The hook throws just before the rename that would put the new file in place, so the path
    // must still lead to the old content.
    const auto previous = engine::File::SetBeforeRenameHook(
        [](const std::string&) { throw engine::IOError("injected failure before the rename"); });
    EXPECT_THROW(JsonNode::Parse(R"(["new"])")->SaveToFile(path), engine::IOError);
    // Puts the earlier hook back; otherwise every save after this one would throw too.
    engine::File::SetBeforeRenameHook(previous);
    EXPECT_EQ(JsonNode::LoadFromFile(path)->ToString(), R"(["old"])");
}

TEST_F(JsonBinaryFileTest, AKillDuringASaveLeavesAWholeFileAndReopeningLeavesNoTemporary) {
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "slot.bin").string();
    // The text is made from the generation number, and IsSavePayload can tell a whole text from a
    // damaged one without being told which generation it was.
    const auto saveGeneration = [path](uint64_t generation) {
        auto root = JsonObject::New();
        root->Add("save", JsonText::New(engine::test::SavePayload(generation)));
        root->SaveToFile(path);
    };
    // One finished save before the first kill, so there is a file to load even if the first child
    // ends before completing its own.
    saveGeneration(0);
    int32_t notWhole = 0;
    int32_t temporariesAfterReopen = 0;
    // The check just counts, and the expectations come after the run, so one bad round does not
    // hide how many others there were.
    const engine::test::KillRun run = engine::test::KillWhileSaving(saveGeneration, [&] {
        try {
            const JsonNodePtr loaded = JsonNode::LoadFromFile(path);
            notWhole += engine::test::IsSavePayload(loaded->Get("save")->get_Value()) ? 0 : 1;
        } catch (const engine::Exception&) {
            ++notWhole;
        }
        // Counted after the load, since it is the reopening that has to leave no temporary files
        // behind.
        temporariesAfterReopen += engine::test::CountTemporaries(folder.string());
    });
    EXPECT_EQ(run.failedChildren, 0);
    // Without a single kill the zero counts below would prove nothing.
    EXPECT_GT(run.kills, 0);
    EXPECT_EQ(notWhole, 0);
    EXPECT_EQ(temporariesAfterReopen, 0);
}

TEST_F(JsonBinaryFileTest, LoadingAMissingOrBadFile) {
    EXPECT_THROW(JsonNode::LoadFromFile((folder / "missing.bin").string()), engine::FileNotFoundError);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bad.bin").string();
    // An array that promises five elements and breaks off after the tag of the first, so the read
    // fails with the file open.
    engine::File::WriteAllBytes(path, FromHex("01 05 00 00 00 04"));
    EXPECT_THROW(JsonNode::LoadFromFile(path), engine::EndOfStreamError);
    // The failed read released the file: it can be replaced and read again.
    JsonNode::Parse("[1]")->SaveToFile(path);
    EXPECT_EQ(JsonNode::LoadFromFile(path)->ToString(), R"(["1"])");
}

}  // namespace
}  // namespace game
