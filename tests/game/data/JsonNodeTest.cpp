// The document model: pending nodes, pair order after removals, positions, conversions and equality.
#include "game/data/JsonNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/MemoryStream.h"
#include "game/data/JsonArray.h"
#include "game/data/JsonObject.h"
#include "game/data/JsonPendingNode.h"
#include "game/data/JsonText.h"
#include "tests/support/InEveryLocale.h"

namespace game {
namespace {

// The text is kept as a string whatever it looks like, so Leaf("1") is written out as "1" in
// quotes and not as a bare number.
JsonNodePtr Leaf(const char* text) {
    return JsonNode::FromString(text);
}

// Walks the object in its own pair order, so comparing the result checks the order of the keys as
// well as which keys are there.
std::vector<std::string> Keys(const JsonObject& object) {
    std::vector<std::string> keys;
    for (const auto& pair : object) {
        keys.push_back(pair.first);
    }
    return keys;
}

using testkit::InEveryLocale;

// Only reads that leave the object alone are used here. The typed reads, such as get_AsInt, would
// attach a value under the missing key.
TEST(JsonNodeTest, MissingKeyReadsAsPendingAndChangesNothing) {
    auto object = JsonObject::New();
    object->Add("x", Leaf("1"));
    const JsonNodePtr missing = object->Get("absent");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(JsonNode::IsNull(missing));
    // The handle itself is not null, as the assertion above shows, so code that tests the pointer
    // alone takes a missing key for a present one. IsNull and Equals(nullptr) tell them apart.
    EXPECT_TRUE(missing->Equals(nullptr));
    EXPECT_EQ(missing->get_Value(), "");
    EXPECT_EQ(JsonNode::TextOf(missing), std::nullopt);
    EXPECT_EQ(missing->get_Count(), 0);
    EXPECT_EQ(missing->ToString(), "");
    // Reading below a pending node gives another pending node, so a chain of any depth can be read
    // without a null check at each step.
    EXPECT_EQ(missing->Get("deeper")->get_Value(), "");
    EXPECT_EQ(object->ToString(), R"({"x":"1"})");
}

// One action run on a freshly parsed root. The whole tree is compared as text afterwards, so a
// stray node left anywhere in it fails the case.
struct PendingCase {
    const char* what;
    std::function<void(const JsonNodePtr& root)> action;
    const char* root;      // the root's text before the action
    const char* expected;  // and after it
};

// A write at the end of a chain attaches every pending node on the way up to the root. The call
// decides what each one becomes: a keyed write makes an object, a write by position or an add
// without a key makes an array, and a typed write makes a text.
TEST(JsonNodeTest, WritingThroughPendingNodesCreatesTheMissingPath) {
    // Typed reads count as writes here: get_AsInt on a missing key returns 0 and also stores "0",
    // and get_AsBool stores "false". A position is dropped when the array is made for it, so
    // Set(3, x) on a missing key gives a single element and no gaps before it.
    const PendingCase cases[] = {
        {"three missing keys", [](const JsonNodePtr& r) { r->Get("a")->Get("b")->Set("c", Leaf("x")); }, "{}",
         R"({"a":{"b":{"c":"x"}}})"},
        {"key then position (position not kept)",
         [](const JsonNodePtr& r) { r->Get("a")->Set(3, Leaf("x")); }, "{}", R"({"a":["x"]})"},
        {"add to a missing key", [](const JsonNodePtr& r) { r->Get("a")->Add(Leaf("x")); }, "{}",
         R"({"a":["x"]})"},
        {"keyed add to a missing key", [](const JsonNodePtr& r) { r->Get("a")->Add("k", Leaf("x")); }, "{}",
         R"({"a":{"k":"x"}})"},
        {"int read stores 0", [](const JsonNodePtr& r) { EXPECT_EQ(r->Get("a")->Get("b")->get_AsInt(), 0); },
         "{}", R"({"a":{"b":"0"}})"},
        {"bool read stores false", [](const JsonNodePtr& r) { EXPECT_FALSE(r->Get("a")->get_AsBool()); },
         "{}", R"({"a":"false"})"},
        {"float read stores 0", [](const JsonNodePtr& r) { EXPECT_EQ(r->Get("a")->get_AsFloat(), 0.0f); },
         "{}", R"({"a":"0"})"},
        {"double read stores 0", [](const JsonNodePtr& r) { EXPECT_EQ(r->Get("a")->get_AsDouble(), 0.0); },
         "{}", R"({"a":"0"})"},
        {"typed writes",
         [](const JsonNodePtr& r) {
             // Each line fetches its own pending node, and the pairs come out in the order of the
             // writes: i, f, d, b.
             r->Get("i")->set_AsInt(-5);
             r->Get("f")->set_AsFloat(0.5f);
             r->Get("d")->set_AsDouble(2.25);
             r->Get("b")->set_AsBool(true);
         },
         "{}", R"({"i":"-5","f":"0.5","d":"2.25","b":"true"})"},
        {"as array", [](const JsonNodePtr& r) { EXPECT_NE(r->Get("a")->get_AsArray(), nullptr); }, "{}",
         R"({"a":[]})"},
        {"as object", [](const JsonNodePtr& r) { r->Get("a")->get_AsObject()->Add("k", Leaf("v")); }, "{}",
         R"({"a":{"k":"v"}})"},
        {"value and text reads attach nothing",
         [](const JsonNodePtr& r) {
             // These two reads are the exception to the typed reads above: they report the missing
             // text and leave the tree as "{}", even two levels down.
             EXPECT_EQ(r->Get("a")->get_Value(), "");
             EXPECT_EQ(JsonNode::TextOf(r->Get("a")->Get("b")), std::nullopt);
         },
         "{}", "{}"},
        {"key of an array appends", [](const JsonNodePtr& r) { r->Get("k")->set_AsInt(7); }, R"(["p"])",
         R"(["p","7"])"},
        {"int read through a key of an array appends 0",
         [](const JsonNodePtr& r) { r->Get("k")->get_AsInt(); }, R"(["p"])", R"(["p","0"])"},
        {"position past the end appends", [](const JsonNodePtr& r) { r->Get(7)->Set("k", Leaf("v")); },
         R"(["p"])", R"(["p",{"k":"v"}])"},
        {"a key that appeared meanwhile is replaced in place",
         [](const JsonNodePtr& r) {
             // The pending node is taken while "b" is absent and written only after "b" and "c"
             // exist. The write finds "b" by key and replaces "first" with "2" in second place, so
             // "c" stays last and no second "b" appears.
             const JsonNodePtr pending = r->Get("b");
             r->Set("b", Leaf("first"));
             r->Set("c", Leaf("c"));
             pending->set_AsInt(2);
         },
         R"({"a":"1"})", R"({"a":"1","b":"2","c":"c"})"},
    };
    // The actions change the tree, so each locale parses its own root for each case. Number texts
    // such as "0.5" must come out the same whatever the decimal sign of the locale.
    InEveryLocale([&](const char* locale) {
        for (const PendingCase& c : cases) {
            const JsonNodePtr root = JsonNode::Parse(c.root);
            // A failed ASSERT leaves only this lambda, so the remaining cases are skipped for the
            // current locale alone.
            ASSERT_NE(root, nullptr) << c.what;
            c.action(root);
            EXPECT_EQ(root->ToString(), c.expected) << c.what << " in " << locale;
        }
    });
}

// A pending node serves for one attachment. Code that keeps the handle and writes again gets an
// exception, not a second write, and has to fetch the node from its parent again.
TEST(JsonNodeTest, APendingNodeIsSpentOnceAttached) {
    auto object = JsonObject::New();
    const JsonNodePtr pending = object->Get("a");
    pending->set_AsInt(1);
    EXPECT_THROW(pending->set_AsInt(2), engine::InvalidOperationError);
    // Asking for a container is a write on a pending node too, so it fails in the same way once
    // the node is spent.
    EXPECT_THROW(pending->get_AsObject(), engine::InvalidOperationError);
    const JsonNodePtr chained = object->Get("b")->Get("c");
    // This one write makes the object under "b" and the text under "c" inside it.
    chained->set_AsInt(3);
    EXPECT_THROW(chained->Add(Leaf("x")), engine::InvalidOperationError);
    EXPECT_EQ(object->ToString(), R"({"a":"1","b":{"c":"3"}})");
    // A fresh read finds the node that now exists.
    EXPECT_EQ(object->Get("a")->get_AsInt(), 1);
    EXPECT_FALSE(JsonNode::IsNull(object->Get("a")));
}

// Each case starts from the pairs a, b, c with texts 1, 2, 3. The keys are checked by walking the
// object and the text by writing it, so both paths must agree on the order.
struct OrderCase {
    const char* what;
    std::function<void(JsonObject& o)> action;
    std::vector<std::string> keys;
    const char* text;
};

// An object doesn't close the gap a removal leaves. The next new key moves into it, so insertion
// order holds only as long as nothing has been removed.
TEST(JsonNodeTest, PairOrderReusesFreedPositionsLastFreedFirst) {
    const OrderCase cases[] = {
        {"plain inserts", [](JsonObject&) {}, {"a", "b", "c"}, R"({"a":"1","b":"2","c":"3"})"},
        {"replace keeps the position",
         [](JsonObject& o) { o.Set("b", Leaf("x")); },
         {"a", "b", "c"},
         R"({"a":"1","b":"x","c":"3"})"},
        {"add on a present key replaces in place",
         [](JsonObject& o) { o.Add("a", Leaf("x")); },
         {"a", "b", "c"},
         R"({"a":"x","b":"2","c":"3"})"},
        {"remove then add takes the freed position",
         [](JsonObject& o) {
             o.Remove("b");
             o.Add("m", Leaf("m"));
         },
         {"a", "m", "c"},
         R"({"a":"1","m":"m","c":"3"})"},
        {"two removals refill last-freed first",
         [](JsonObject& o) {
             // Removing "a" frees position 0, then removing "c" frees position 2. The new "d"
             // takes 2, the last one freed, "e" takes 0, and "f" finds no gap and goes to the end:
             // e, b, d, f.
             o.Remove("a");
             o.Remove("c");
             o.Set("d", Leaf("d"));
             o.Set("e", Leaf("e"));
             o.Set("f", Leaf("f"));
         },
         {"e", "b", "d", "f"},
         R"({"e":"e","b":"2","d":"d","f":"f"})"},
        {"removal by position",
         [](JsonObject& o) {
             // Removal hands back the node it took out, and removal by position leaves a reusable
             // gap just as removal by key does.
             EXPECT_EQ(o.Remove(0)->get_Value(), "1");
             o.Set("z", Leaf("z"));
         },
         {"z", "b", "c"},
         R"({"z":"z","b":"2","c":"3"})"},
        {"removal by node",
         [](JsonObject& o) {
             // The node has to be fetched from the object first, because removal by node goes by
             // identity and a new leaf with the same text would not match.
             const JsonNodePtr c = o.Get("c");
             EXPECT_EQ(o.Remove(c), c);
             o.Set("z", Leaf("z"));
         },
         {"a", "b", "z"},
         R"({"a":"1","b":"2","z":"z"})"},
        {"re-adding a removed key",
         [](JsonObject& o) {
             // The key returns to first place because position 0 is the one free, not because the
             // object remembers where "a" was.
             o.Remove("a");
             o.Set("a", Leaf("again"));
         },
         {"a", "b", "c"},
         R"({"a":"again","b":"2","c":"3"})"},
    };
    for (const OrderCase& c : cases) {
        auto object = JsonObject::New();
        object->Add("a", Leaf("1"));
        object->Add("b", Leaf("2"));
        object->Add("c", Leaf("3"));
        c.action(*object);
        EXPECT_EQ(Keys(*object), c.keys) << c.what;
        EXPECT_EQ(object->ToString(), c.text) << c.what;
        // The count is an int32_t while size() is unsigned, hence the cast.
        EXPECT_EQ(object->get_Count(), static_cast<int32_t>(c.keys.size())) << c.what;
    }
}

// Containers made with room for their first children (as the readers make them) behave as others when
// they grow past the room, shrink and grow again.
TEST(JsonNodeTest, ContainersMadeWithRoomBehaveAsOthers) {
    // With room 1, i runs from 1 to 12. Together with the first child that makes 13 adds, and the
    // removals at i = 3, 6, 9 and 12 leave nine children in each container.
    for (const size_t room : {size_t{1}, size_t{2}, size_t{8}, size_t{9}, size_t{40}}) {
        auto roomy = JsonObject::New(room);
        auto plain = JsonObject::New();
        auto roomyArray = JsonArray::New(room);
        auto plainArray = JsonArray::New();
        // The roomy object and the roomy array hold this same node, while the plain ones get their
        // own. The identity checks after the loop depend on that.
        const JsonNodePtr first = Leaf("first");
        roomy->Add("k0", first);
        roomyArray->Add(first);
        plain->Add("k0", Leaf("first"));
        plainArray->Add(Leaf("first"));
        for (size_t i = 1; i < room + 12; ++i) {
            // The casts give the list one element type, so a single keyed Add reaches objects and
            // arrays alike. A new text is made for each call, so these later children are not
            // shared between containers.
            for (JsonNode* node :
                 {static_cast<JsonNode*>(roomy.get()), static_cast<JsonNode*>(plain.get()),
                  static_cast<JsonNode*>(roomyArray.get()), static_cast<JsonNode*>(plainArray.get())}) {
                node->Add("k" + std::to_string(i), JsonText::New(std::to_string(i)));
            }
            // Here i / 2 takes the values 1, 3, 4, 6 and so on. It never repeats, so each key is
            // still present when it is removed, and it never reaches 0, so "k0" and array position
            // 0 keep the first child.
            if (i % 3 == 0) {
                for (const auto& object : {roomy, plain}) {
                    object->Remove("k" + std::to_string(i / 2));
                }
                for (const auto& array : {roomyArray, plainArray}) {
                    array->Remove(static_cast<int32_t>(i / 2));
                }
            }
        }
        // This compares pointers: growing and shrinking must keep the very node that was added,
        // not one with equal text.
        EXPECT_EQ(roomy->Get("k0"), first) << room;
        EXPECT_EQ(roomyArray->Get(0), first) << room;
        EXPECT_EQ(roomy->ToString(), plain->ToString()) << room;
        EXPECT_EQ(roomyArray->ToString(), plainArray->ToString()) << room;
        EXPECT_EQ(Keys(*roomy), Keys(*plain)) << room;
    }
}

TEST(JsonNodeTest, EmptyKeysGetFreshUniqueKeys) {
    // The pattern is that of a random UUID in lower case: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    auto object = JsonObject::New();
    // An add without a key on an object is treated like an add with an empty key: both get a
    // generated one.
    object->Add(Leaf("one"));
    object->Add("", Leaf("two"));
    const std::vector<std::string> keys = Keys(*object);
    // This must be an ASSERT, because the next line reads both elements.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0], keys[1]);
    for (const std::string& key : keys) {
        EXPECT_TRUE(std::regex_match(key, uuid)) << key;
    }
    // The index write stores the empty key as it is.
    object->Set("", Leaf("three"));
    EXPECT_EQ(object->Get("")->get_Value(), "three");
    // A count of 3 shows that the write to "" made a pair of its own and replaced neither of the
    // generated ones.
    EXPECT_EQ(object->get_Count(), 3);
}

// Arrays and objects differ outside their range. An array gives a pending node on a read and
// appends on a write; an object gives a plain null on a read and ignores the write.
TEST(JsonNodeTest, PositionsOfArraysAndObjects) {
    const JsonNodePtr array = JsonNode::Parse(R"(["a","b","c"])");
    EXPECT_TRUE(JsonNode::IsNull(array->Get(7)));
    EXPECT_NE(array->Get(7), nullptr);
    EXPECT_TRUE(JsonNode::IsNull(array->Get(-1)));
    // With three elements, position 7 appends at 3 and position -1 then appends at 4. Only
    // position 0 is in range and replaces an element.
    array->Set(7, Leaf("d"));
    array->Set(-1, Leaf("e"));
    array->Set(0, Leaf("A"));
    EXPECT_EQ(array->ToString(), R"(["A","b","c","d","e"])");
    EXPECT_EQ(array->Remove(9), nullptr);
    EXPECT_EQ(array->Remove(1)->get_Value(), "b");
    EXPECT_EQ(array->ToString(), R"(["A","c","d","e"])");

    const JsonNodePtr object = JsonNode::Parse(R"({"a":"1","b":"2"})");
    EXPECT_EQ(object->Get(1)->get_Value(), "2");
    // This is a real null pointer, so unlike a missing key or a missing array position it can't be
    // chained on.
    EXPECT_EQ(object->Get(5), nullptr);
    EXPECT_EQ(object->Get(-1), nullptr);
    object->Set(5, Leaf("x"));
    object->Set(0, Leaf("A"));
    EXPECT_EQ(object->ToString(), R"({"a":"A","b":"2"})");
    // Position 2 is the first one past the two pairs.
    EXPECT_EQ(object->Remove(2), nullptr);
    EXPECT_EQ(object->Remove("absent"), nullptr);
}

// The two containers answer differently for a node they don't hold: an array returns the node it
// was given, an object returns null. For an array, only the count tells whether anything was
// removed.
TEST(JsonNodeTest, RemovingANodeThatIsNotHeld) {
    // The text equals that of the held children on purpose, so a removal that compared texts would
    // take out the wrong node and change the count.
    const JsonNodePtr stranger = Leaf("s");
    const JsonNodePtr array = JsonNode::Parse(R"(["s"])");
    EXPECT_EQ(array->Remove(stranger), stranger);
    EXPECT_EQ(array->get_Count(), 1);
    const JsonNodePtr object = JsonNode::Parse(R"({"k":"s"})");
    EXPECT_EQ(object->Remove(stranger), nullptr);
    EXPECT_EQ(object->get_Count(), 1);
    // Removal is by identity: the first element that is the node itself.
    const JsonNodePtr held = array->Get(0);
    // The array now holds the same node twice, and one Remove takes out one of the two.
    array->Add(held);
    EXPECT_EQ(array->Remove(held), held);
    EXPECT_EQ(array->get_Count(), 1);
}

// Calls that make no sense for a node do nothing and don't throw. A leaf answers a child read with
// plain null, not with a pending node, so a chain through a leaf breaks there.
TEST(JsonNodeTest, LeavesAndContainersIgnoreWhatDoesNotApply) {
    const JsonNodePtr leaf = Leaf("12");
    EXPECT_EQ(leaf->Get("k"), nullptr);
    EXPECT_EQ(leaf->Get(0), nullptr);
    leaf->Set("k", Leaf("x"));
    leaf->Add(Leaf("x"));
    EXPECT_EQ(leaf->get_Count(), 0);
    EXPECT_EQ(leaf->get_AsArray(), nullptr);
    EXPECT_EQ(leaf->get_AsObject(), nullptr);
    EXPECT_EQ(leaf->Remove("k"), nullptr);
    EXPECT_EQ(leaf->ToString(), R"("12")");

    for (const char* text : {R"(["1"])", R"({"a":"1"})"}) {
        const JsonNodePtr container = JsonNode::Parse(text);
        EXPECT_EQ(container->get_Value(), "") << text;
        EXPECT_EQ(container->get_AsInt(), 0) << text;
        EXPECT_FALSE(container->get_AsBool()) << text;
        // An optional equals "" only when it holds a value, so this tells a container, which has
        // an empty text, from a missing node, which has none.
        EXPECT_EQ(JsonNode::TextOf(container), "") << text;
        container->set_Value("x");
        container->set_AsInt(3);
        container->set_AsBool(true);
        EXPECT_EQ(container->ToString(), text);
    }
}

// A null stored on purpose differs from a missing key: it counts as a child and reads back as a
// null pointer, not as a pending node. IsNull is true for both.
TEST(JsonNodeTest, MissingChildrenStayMissing) {
    auto object = JsonObject::New();
    object->Set("k", nullptr);
    EXPECT_EQ(object->get_Count(), 1);
    EXPECT_EQ(object->Get("k"), nullptr);
    EXPECT_TRUE(JsonNode::IsNull(object->Get("k")));
    // The null is accepted when it is stored and fails only when the tree is written, possibly far
    // from the call that put it there.
    EXPECT_THROW(object->ToString(), engine::NullReferenceError);
    auto array = JsonArray::New();
    array->Add(nullptr);
    EXPECT_EQ(array->Get(0), nullptr);
    EXPECT_THROW(array->ToString(""), engine::NullReferenceError);
}

struct ConversionCase {
    const char* text;
    int32_t asInt;
    float asFloat;
    double asDouble;
    bool asBool;
};

// The int read takes a whole number in range, with an optional sign and spaces around it;
// fractions, commas, exponents and overflow give 0. The float and double reads also drop commas,
// so "1,5" is 15, and accept a trailing sign, so "5-" is -5. The bool read is false only for an
// empty text or the word false in any case with white space around it, so "0", "no" and " " are
// true.
TEST(JsonNodeTest, TypedReadsConvertTheText) {
    const float inf = INFINITY;
    const ConversionCase cases[] = {
        {"12", 12, 12.0f, 12.0, true},
        {" 12 ", 12, 12.0f, 12.0, true},
        {"+5", 5, 5.0f, 5.0, true},
        {"-7", -7, -7.0f, -7.0, true},
        {"2147483647", 2147483647, 2147483648.0f, 2147483647.0, true},
        {"2147483648", 0, 2147483648.0f, 2147483648.0, true},
        {"1.5", 0, 1.5f, 1.5, true},
        {"0.1", 0, 0.1f, 0.1, true},
        {"1,5", 0, 15.0f, 15.0, true},
        {"1,000.25", 0, 1000.25f, 1000.25, true},
        {"1.5e3", 0, 1500.0f, 1500.0, true},
        {"1E-05", 0, 1e-5f, 1e-5, true},
        {"5-", 0, -5.0f, -5.0, true},
        {"Infinity", 0, inf, static_cast<double>(inf), true},
        {"-Infinity", 0, -inf, -static_cast<double>(inf), true},
        {"true", 0, 0.0f, 0.0, true},
        {" TRUE ", 0, 0.0f, 0.0, true},
        {"False", 0, 0.0f, 0.0, false},
        {"\tfalse\n", 0, 0.0f, 0.0, false},
        {"0", 0, 0.0f, 0.0, true},
        {"1", 1, 1.0f, 1.0, true},
        {"no", 0, 0.0f, 0.0, true},
        {"", 0, 0.0f, 0.0, false},
        {" ", 0, 0.0f, 0.0, true},
        {"abc", 0, 0.0f, 0.0, true},
        {"1 2", 0, 0.0f, 0.0, true},
    };
    InEveryLocale([&](const char* locale) {
        for (const ConversionCase& c : cases) {
            const JsonNodePtr leaf = Leaf(c.text);
            EXPECT_EQ(leaf->get_AsInt(), c.asInt) << '"' << c.text << "\" in " << locale;
            // The comparison is exact, so "0.1" must give the very float nearest to it. By the
            // same rounding, 2147483647 is expected as 2147483648 in the float column.
            EXPECT_EQ(leaf->get_AsFloat(), c.asFloat) << '"' << c.text << "\" in " << locale;
            EXPECT_EQ(leaf->get_AsDouble(), c.asDouble) << '"' << c.text << "\" in " << locale;
            EXPECT_EQ(leaf->get_AsBool(), c.asBool) << '"' << c.text << "\" in " << locale;
            EXPECT_EQ(leaf->get_Value(), c.text) << "reads leave the text as it was";
        }
        // NaN is not equal even to itself, so it can't be a row in the table.
        EXPECT_TRUE(std::isnan(Leaf("NaN")->get_AsFloat())) << locale;
    });
}

// Floats are written with up to seven significant digits: 1234567 stays whole, while 12345678
// becomes 1.234568E+07. Exponents carry a sign and at least two digits. Doubles keep more, as the
// ten digits of 0.1234567891 show.
TEST(JsonNodeTest, TypedWritesStoreLocaleFreeTexts) {
    struct WriteCase {
        std::function<void(JsonNode&)> write;
        const char* text;
    };
    // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 doesn't fit an int.
    const WriteCase cases[] = {
        {[](JsonNode& n) { n.set_AsInt(-7); }, "-7"},
        {[](JsonNode& n) { n.set_AsInt(-2147483647 - 1); }, "-2147483648"},
        {[](JsonNode& n) { n.set_AsFloat(0.1f); }, "0.1"},
        {[](JsonNode& n) { n.set_AsFloat(1.0f); }, "1"},
        {[](JsonNode& n) { n.set_AsFloat(-2.5f); }, "-2.5"},
        {[](JsonNode& n) { n.set_AsFloat(1e20f); }, "1E+20"},
        {[](JsonNode& n) { n.set_AsFloat(1e-5f); }, "1E-05"},
        {[](JsonNode& n) { n.set_AsFloat(1234567.0f); }, "1234567"},
        {[](JsonNode& n) { n.set_AsFloat(12345678.0f); }, "1.234568E+07"},
        {[](JsonNode& n) { n.set_AsDouble(0.1); }, "0.1"},
        {[](JsonNode& n) { n.set_AsDouble(1e20); }, "1E+20"},
        {[](JsonNode& n) { n.set_AsDouble(0.1234567891); }, "0.1234567891"},
        {[](JsonNode& n) { n.set_AsBool(true); }, "true"},
        {[](JsonNode& n) { n.set_AsBool(false); }, "false"},
    };
    InEveryLocale([&](const char* locale) {
        for (const WriteCase& c : cases) {
            // The starting text matches no expected one, so a write that did nothing would be
            // caught.
            auto leaf = JsonText::New("before");
            c.write(*leaf);
            EXPECT_EQ(leaf->get_Value(), c.text) << locale;
        }
        // Shortening to "0.1" loses nothing for this value: reading the text back gives the same
        // float.
        EXPECT_EQ(JsonText::FromFloat(0.1f)->get_AsFloat(), 0.1f) << locale;
        EXPECT_EQ(JsonText::FromInt(5)->get_Value(), "5") << locale;
        EXPECT_EQ(JsonText::FromDouble(1e20)->get_Value(), "1E+20") << locale;
        EXPECT_EQ(JsonText::FromBool(true)->get_AsBool(), true) << locale;
        EXPECT_EQ(JsonText::FromBool(false)->get_AsBool(), false) << locale;
    });
}

// Nodes are equal only when they are the same node; their texts play no part. The one exception is
// a pending node, which equals null when it stands on the left. With null on the left the answer
// is false, so the order of the arguments matters.
TEST(JsonNodeTest, EqualityIsIdentityAndPendingEqualsNull) {
    const JsonNodePtr leaf = Leaf("same");
    const JsonNodePtr handle = leaf;
    const JsonNodePtr twin = Leaf("same");
    const JsonNodePtr pending = JsonObject::New()->Get("missing");
    const JsonNodePtr otherPending = JsonObject::New()->Get("missing");
    const struct {
        const char* what;
        JsonNodePtr a;
        JsonNodePtr b;
        bool equal;
    } cases[] = {
        {"two handles to one leaf", leaf, handle, true},
        {"two leaves with one text", leaf, twin, false},
        {"leaf and null", leaf, nullptr, false},
        {"null and leaf", nullptr, leaf, false},
        {"two nulls", nullptr, nullptr, true},
        {"pending and null", pending, nullptr, true},
        {"null and pending", nullptr, pending, false},
        {"pending and itself", pending, pending, true},
        {"two pending nodes", pending, otherPending, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonNode::AreEqual(c.a, c.b), c.equal) << c.what;
    }
    EXPECT_TRUE(leaf->Equals(handle));
    EXPECT_FALSE(leaf->Equals(twin));
    EXPECT_FALSE(leaf->Equals(nullptr));
    EXPECT_TRUE(pending->Equals(nullptr));
    EXPECT_EQ(leaf->GetHashCode(), handle->GetHashCode());

    // The node is built directly from a parent and a key, to check that comparison through the
    // derived type follows the same rules.
    const auto typed = std::make_shared<JsonPendingNode>(JsonObject::New(), "k");
    EXPECT_TRUE(JsonPendingNode::AreEqual(typed, nullptr));
    EXPECT_TRUE(JsonPendingNode::AreEqual(typed, typed));
    EXPECT_FALSE(JsonPendingNode::AreEqual(typed, pending));
}

// The result is empty only for a missing node. A leaf with an empty text and a container both give
// a present but empty text, so callers can tell "absent" from "blank".
TEST(JsonNodeTest, TextReadsOfNodes) {
    EXPECT_EQ(JsonNode::TextOf(nullptr), std::nullopt);
    EXPECT_EQ(JsonNode::TextOf(Leaf("t")), "t");
    EXPECT_EQ(JsonNode::TextOf(Leaf("")), "");
    EXPECT_EQ(JsonNode::TextOf(JsonArray::New()), "");
}

// A walk must notice that its container has changed and throw, whether the change adds, removes or
// replaces a child, and whether it goes through get_Children or the container's own iterators.
TEST(JsonNodeTest, ChangingAContainerWhileWalkingItFails) {
    const JsonNodePtr array = JsonNode::Parse(R"(["a","b"])");
    EXPECT_THROW(
        {
            for (const JsonNodePtr& child : array->get_Children()) {
                // Each pass lengthens the array being walked, so a walk that followed the growth
                // would never reach the end.
                array->Add(child);
            }
        },
        engine::InvalidOperationError);
    const JsonNodePtr object = JsonNode::Parse(R"({"a":"1","b":"2"})");
    EXPECT_THROW(
        {
            for (const JsonNodePtr& child : object->get_Children()) {
                object->Remove(child);
            }
        },
        engine::InvalidOperationError);
    auto typed = object->get_AsObject();
    EXPECT_THROW(
        {
            for (const auto& pair : *typed) {
                typed->Set(pair.first + "x", Leaf("x"));
            }
        },
        engine::InvalidOperationError);
    // Replacing a value in place is a change too.
    auto list = array->get_AsArray();
    EXPECT_THROW(
        {
            for (const JsonNodePtr& child : *list) {
                // On the first pass this puts the first child back into its own place. Contents
                // and length stay the same, yet it still counts as a change.
                list->Set(0, child);
            }
        },
        engine::InvalidOperationError);
}

TEST(JsonNodeTest, ReadLeavesAreOneNodeEachFromTheFirstRequestOn) {
    // Parsed and decoded leaves are kept unmade; whatever asks first makes the node that every later
    // request gets, and a change through it is what the writers write.
    const JsonNodePtr parsed = JsonNode::Parse(R"({"a":"1","b":["x","y"],"c":"3"})");
    // The tree is written to one stream and read back through a second one made from its bytes,
    // which starts at the beginning.
    engine::MemoryStream stream;
    JsonNode::Parse(R"({"a":"1","b":["x","y"],"c":"0.5"})")->SaveToStream(stream);
    engine::MemoryStream input(stream.ToArray(), false);
    const JsonNodePtr decoded = JsonNode::LoadFromStream(input);
    for (const JsonNodePtr& tree : {parsed, decoded}) {
        const JsonNodePtr a = tree->Get("a");
        // The same leaf is asked for by key, by position and by iterator, and all three must give
        // one node. If any of them made its own, a change through one handle would be lost to the
        // others.
        EXPECT_EQ(tree->Get("a").get(), a.get());
        EXPECT_EQ(tree->Get(0).get(), a.get());
        EXPECT_EQ((*tree->get_AsObject()->begin()).second.get(), a.get());
        const JsonNodePtr array = tree->Get("b");
        // The walk is the first to ask for the elements of "b", so here it is the walk that makes
        // the nodes and Get must return the same ones afterwards.
        std::vector<const JsonNode*> walked;
        for (const JsonNodePtr& child : array->get_Children()) {
            walked.push_back(child.get());
        }
        EXPECT_EQ(walked, (std::vector<const JsonNode*>{array->Get(0).get(), array->Get(1).get()}));
        EXPECT_EQ(array->Remove(array->Get(1)).get(), walked[1]);
        // An array returns the given node even when it doesn't hold it, so the line above can't
        // prove the removal by itself; the count does.
        EXPECT_EQ(array->get_Count(), 1);
        a->set_Value("changed");
        // Nothing has asked for "c" before, so its node is made as it leaves the object. Both
        // trees then have the same text, though their "c" values differed.
        const JsonNodePtr c = tree->Remove("c");
        // The read gives a pending node, which equals null only as the left argument.
        EXPECT_TRUE(JsonNode::AreEqual(tree->Get("c"), nullptr));
        EXPECT_EQ(tree->ToString(), R"({"a":"changed","b":["x"]})");
        // The node is no longer held, and an object answers that with null.
        EXPECT_TRUE(tree->Remove(c) == nullptr);
    }
    EXPECT_EQ(decoded->Get("b")->Get(0)->get_Value(), "x");
}

// The keys are out of alphabetical order, so a walk that sorted them would fail.
TEST(JsonNodeTest, ChildrenInOrder) {
    std::vector<std::string> seen;
    for (const JsonNodePtr& child : JsonNode::Parse(R"({"b":"1","a":["x"],"c":"3"})")->get_Children()) {
        seen.push_back(child->ToString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{R"("1")", R"(["x"])", R"("3")"}));
    seen.clear();
    for (const JsonNodePtr& child : JsonNode::Parse(R"(["x","y"])")->get_Children()) {
        seen.push_back(child->get_Value());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "y"}));
    // The body runs only if a leaf yields a child, which is why reaching it at all is a failure.
    for (const JsonNodePtr& child : Leaf("x")->get_Children()) {
        ADD_FAILURE() << "a leaf has no children: " << child->ToString();
    }
}

}  // namespace
}  // namespace game
