// AppEvents economy, custom and error events, error codes of crash texts, status and user block.
#include "game/analytics/AppEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/analytics/CityHash64.h"
#include "tests/game/analytics/EventsTestKit.h"

namespace game {
namespace {

// Binary mode keeps the bytes of the fixture as they are stored, line ends included. A file that
// cannot be opened gives an empty string and no error, so a test that relies on the text should
// check for that first, as ErrorCodeOfTheFixtureCrashIsStable does.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/analytics/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tests of this class begin inside an open session: the store already holds one "start" event at
// index 0, and the expected sizes and indexes below count it.
class AppEventsEconomyTest : public EventsTest {
protected:
    void SetUp() override {
        // The inherited store and console are used right after this, so the base set-up has to run
        // first.
        EventsTest::SetUp();
        store->onStart();
        // Without this a Logged check could be met by a message from the set-up instead of one
        // from the test.
        console.Clear();
    }
};

// The price is stored as whole hundredths, rounded to the nearest: 0.994 gives 99 and 0.005 gives
// 1. Zero is a valid price, while a negative one, NaN or a count of 0 is refused. 3e9 would need
// 300000000000 hundredths, more than 32 bits hold, so it stays at INT32_MAX.
TEST_F(AppEventsEconomyTest, PurchaseValuesAreRoundedToHundredthsAndBadOnesRefused) {
    struct Case {
        float value;
        int32_t count;
        int32_t hundredths;  // -1: refused
        const char* refusal;
    };
    const Case cases[] = {
        {0.994f, 1, 99, nullptr},
        {1.5f, 2, 150, nullptr},
        {0.0f, 1, 0, nullptr},
        {0.005f, 1, 1, nullptr},
        {3e9f, 1, INT32_MAX, nullptr},
        {-0.01f, 1, -1, "onBuy: 参数 value 无效"},
        {1.0f, 0, -1, "onBuy: 参数 count 无效"},
        {NAN, 1, -1, "onBuy: 参数 value 无效"},
    };
    for (const Case& c : cases) {
        const size_t before = store->get_Events().size();
        console.Clear();
        store->onBuy("shop/x", "gem", c.count, "@null", -1, c.value);
        // A refused purchase must leave the event list as it was and log its reason. The refusal
        // text is null in the accepted rows, so it may be read in this branch only.
        if (c.hundredths < 0) {
            EXPECT_EQ(store->get_Events().size(), before) << c.value;
            EXPECT_TRUE(Logged(c.refusal)) << c.value;
        } else {
            EXPECT_EQ(LastEvent().name, "buy");
            EXPECT_EQ(LastEvent().value2, c.hundredths) << c.value;
            // The slash of "shop/x" is stored as a dash.
            EXPECT_EQ(LastEvent().text2, "shop-x");
            EXPECT_EQ(LastEvent().value1, c.count);
        }
        Advance(200);  // keep the purchases apart
    }
    // The cases lie 200 seconds apart, so no two accepted purchases fall within the same two
    // minutes and the flag must stay unset.
    EXPECT_FALSE(store->get_RapidPurchase());
}

// The purchases come at 0, 50 and 100 seconds. Two are not enough; the third completes three
// within 120 seconds and sets the flag.
TEST_F(AppEventsEconomyTest, ThreePurchasesWithinTwoMinutesSetTheRapidFlagForGood) {
    store->onSubStart("1");
    store->onBuy("shop", "a", 1, "@current", -1, 1.0f);
    Advance(50);
    store->onBuy("shop", "b", 1, "@current", -1, 1.0f);
    EXPECT_FALSE(store->get_RapidPurchase());
    Advance(50);
    store->onBuy("shop", "c", 1, "@current", -1, 1.0f);
    EXPECT_TRUE(store->get_RapidPurchase());
    // "@current" was replaced by the name of the stage that is open, here "1".
    EXPECT_EQ(LastEvent().text1, "1");
    Advance(10000);
    // Neither the 10000 seconds nor the restart takes the flag back, so it has to be part of what
    // is stored.
    Restart().onStart();
    EXPECT_TRUE(store->get_RapidPurchase());
}

TEST_F(AppEventsEconomyTest, UsesOfOneItemInAnOpenStageMergeUntilUploaded) {
    store->onSubStart("1");
    store->onUse("potion", 2, "@current", AppEvents::MergeInStage);
    store->onUse("potion", 3, "@current", AppEvents::MergeInStage);
    store->onUse("elixir", 1, "@current", AppEvents::MergeInStage);
    // Merging appends a new record with the sum and blanks the name of the older one, shown here
    // as "-". The blanked record keeps its slot at index 2, so the indexes of other events do not
    // shift; the potion sum 2 + 3 = 5 is at index 3 and the elixir at 4.
    std::vector<std::string> expected = {"start", "sub-start", "-", "custom", "custom"};
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Event(3).value1, 5);
    EXPECT_EQ(Event(3).text2, "use");
    EXPECT_EQ(Event(3).text3, "potion");

    // Index 4 is now the last uploaded event, so the potion sum at index 3 may no longer change.
    // The next use starts a new record with 4 instead of 5 + 4, and record 3 keeps its name.
    store->markSynced(4, *clock);
    store->onUse("potion", 4, "@current", AppEvents::MergeInStage);
    EXPECT_EQ(LastEvent().value1, 4);
    EXPECT_EQ(Event(3).name, "custom");

    store->onReward("potion", 7, "@current", AppEvents::MergePlain);
    store->onReward("potion", 7, "@current", AppEvents::MergePlain);
    // With MergePlain the first of two equal rewards keeps its name, even though both belong to
    // the open stage.
    EXPECT_EQ(store->get_Events().end()[-2].name, "custom");

    // Values outside 1..9999 are dropped from the sum, and events without a stage never merge.
    store->onCollect("ore", 10000, "@current", AppEvents::MergeInStage);
    // The 10000 before it counts as 0 in the sum, so the merged record holds 0 + 1 = 1.
    store->onCollect("ore", 1, "@current", AppEvents::MergeInStage);
    EXPECT_EQ(LastEvent().value1, 1);
    store->onCollect("dust", 1, "@null", AppEvents::MergeInStage);
    store->onCollect("dust", 1, "@null", AppEvents::MergeInStage);
    EXPECT_EQ(LastEvent().value1, 1);
    EXPECT_EQ(store->get_Events().end()[-2].name, "custom");
}

TEST_F(AppEventsEconomyTest, CustomEventKinds) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // A kind is accepted if it is exactly "use", "collect" or "reward", or if it begins with "+",
    // "-" or "^". "us" and "rew" show that the beginning of a known word is not enough.
    const Case cases[] = {{"use", true},   {"collect", true}, {"reward", true}, {"+gold", true},
                          {"-gold", true}, {"^hero", true},   {"gift", false},  {"", false},
                          {"us", false},   {"rew", false}};
    for (const Case& c : cases) {
        const size_t before = store->get_Events().size();
        console.Clear();
        store->on(c.name, "item", 1, "@null", AppEvents::MergePlain);
        EXPECT_EQ(store->get_Events().size(), before + (c.accepted ? 1 : 0)) << c.name;
        // Comparing with !accepted checks both directions: a refused kind must log the message and
        // an accepted one must not.
        EXPECT_EQ(Logged(std::string("on(") + c.name + "): 未支持的事件"), !c.accepted) << c.name;
    }

    store->onBalance("+gold", "chest", 0, "@null");
    EXPECT_TRUE(Logged("onBalance: value <= 0, 无效"));
    store->onBalance("gold", "chest", 5, "@null");
    EXPECT_TRUE(Logged("onBalance: name 必须 + 或 - 开始"));
    store->onBalance("-gold", "chest", 5, "@null");
    // The sign stays in the name and the value stays positive: spending 5 gold is "-gold" with 5,
    // not "gold" with -5.
    EXPECT_EQ(LastEvent().text2, "-gold");
    EXPECT_EQ(LastEvent().value1, 5);

    store->onLevelUp("", "1", "2", "@null");
    EXPECT_TRUE(Logged("onLevelUp: name 必须指定"));
    store->onLevelUp("hero", "1", "", "@null");
    EXPECT_TRUE(Logged("onLevelUp: newLevel 必须指定"));
    store->onLevelUp("hero", std::string(20, '1'), std::string(20, '2'), "@null");
    EXPECT_EQ(LastEvent().text2, "^hero");
    // Both levels share one field, joined by a comma and cut to 32 characters: 20 ones, the comma
    // and the first 11 of the 20 twos.
    EXPECT_EQ(LastEvent().text3, std::string(20, '1') + "," + std::string(11, '2'));
    EXPECT_EQ(LastEvent().value1, 0);

    // The name is cut from 130 to 128 characters. No stage called "Missing" was started, so the
    // event is still recorded, but with an empty stage.
    store->onEvent(std::string(130, 'e'), "Missing");
    EXPECT_EQ(LastEvent().text2, std::string(128, 'e'));
    EXPECT_EQ(LastEvent().text1, "");
    EXPECT_EQ(LastEvent().value1, -1);

    store->onExchange("gem", 0, "@null");
    EXPECT_TRUE(Logged("onExchange: 参数 count 无效"));
    store->onExchange("g/em", 3, "@null");
    EXPECT_EQ(LastEvent().name, "exchange");
    EXPECT_EQ(LastEvent().text2, "g-em");
    store->onShare("net", "pic", "@null");
    EXPECT_EQ(LastEvent().name, "share");
    EXPECT_EQ(LastEvent().value1, 1);

    store->onEnd(false);
    // The list of messages is compared as a whole below, so nothing logged earlier may remain in
    // it.
    console.Clear();
    store->on("use", "x", 1, "@null", AppEvents::MergePlain);
    store->onExchange("x", 1, "@null");
    store->onShare("x", "y", "@null");
    store->onEvent("x", "@null");
    store->onBuy("x", "y", 1, "@null", -1, 1.0f);
    const std::vector<std::string> refusals = {
        "on(use): 在 onStart 之后才可调用该接口", "onExchange: 在 onStart 之后才可调用该接口",
        "onShare: 在 onStart 之后才可调用该接口", "onEvent: 在 onStart 之后才可调用该接口",
        "onBuy: 在 onStart 之后才可调用该接口"};
    EXPECT_EQ(Messages(), refusals);
}

TEST_F(AppEventsEconomyTest, ErrorCodeOfTheFixtureCrashIsStable) {
    const std::string crash = Fixture("crash_signal.txt");
    ASSERT_FALSE(crash.empty());
    const std::string key =
        "GameApp(arm64)=0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9:0x0000000000012345,0x0000000000012400";
    // The key is built as image(CPU type)=UUID:addresses, with the addresses of the image's own
    // frames joined by commas in stack order.
    EXPECT_EQ(AppEvents::getErrorCode(crash), CityHash64(key));
    // The literal value pins the hash itself. If CityHash64 changed, the comparison above would
    // still hold, but codes in events that are already stored would no longer match new ones.
    EXPECT_EQ(AppEvents::getErrorCode(crash), 0x8b410ad5b3fd8ecfULL);
    EXPECT_TRUE(Logged("getErrorCode: addrs=" + key + ", code=0x8b410ad5b3fd8ecf"));

    // Another stack inside the image gives another code; frames of other images do not count.
    std::string other = crash;
    // An address is 18 characters long, "0x" and 16 digits. If the fixture lost this address, find
    // would return npos and replace would throw, so the test cannot go on with an unchanged text.
    other.replace(other.find("0x0000000000012400"), 18, "0x0000000000012404");
    EXPECT_NE(AppEvents::getErrorCode(other), AppEvents::getErrorCode(crash));
    std::string library = crash;
    library.replace(library.find("0x00000001a0b0c0d0"), 18, "0x00000001a0b0c0d4");
    EXPECT_EQ(AppEvents::getErrorCode(library), AppEvents::getErrorCode(crash));
}

TEST_F(AppEventsEconomyTest, ErrorCodesOfDamagedCrashTexts) {
    const std::string crash = Fixture("crash_signal.txt");
    // Erases the first occurrence of the given text and leaves the rest of its line in place, so
    // for the labels below it is the label that is gone and not the value. Text that does not
    // occur makes erase throw.
    auto without = [&](const std::string& line) {
        std::string text = crash;
        text.erase(text.find(line), line.size());
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* warning;
    };
    // The rows damage one part of the text each, and the warning tells which check stopped it. In
    // the last row the frame of GameApp follows the closing ")" and therefore does not count as
    // part of the stack.
    const Case cases[] = {
        {"empty", "", nullptr},
        {"title only", "Application crashed", "错误原因无效，忽略"},
        {"no stack opening", "title\nreason", "开始位置 \"(\" 无效，忽略"},
        {"no build id", without("dSYM UUID: "), "dSYM UUID 无效，忽略"},
        {"no CPU type", without("CPU Type: "), "CPU Type 无效，忽略"},
        {"no image line", without("Binary Image: GameApp"), "Binary Image 无效，忽略"},
        {"no frame in the image", without("Binary Image: GameApp") + "Binary Image: Other",
         "没有用户代码错误，忽略"},
        {"frames after the closing line",
         "t\nr\n(\n)\n0 GameApp 0x1 f\ndSYM UUID: U\nCPU Type: C\nBinary Image: GameApp",
         "没有用户代码错误，忽略"},
    };
    for (const Case& c : cases) {
        console.Clear();
        // Zero means that there is no usable code; onError refuses such a text.
        EXPECT_EQ(AppEvents::getErrorCode(c.text), 0u) << c.name;
        if (c.warning) {
            EXPECT_TRUE(Logged(c.warning)) << c.name;
        }
    }
}

TEST_F(AppEventsEconomyTest, StackLinesWithHugeWordsAreReadWithoutFixedBuffers) {
    const std::string word(10240, 'w');
    const std::string text =
        "t\nr\n(\n0 " + word + " 0x10 f\n1 GameApp " + word + " g\n2 GameApp\n3\n" +
        "x GameApp 0x30\n4GameApp 0x40\n)\ndSYM UUID: U\nCPU Type: C\nBinary Image: GameApp\n";
    // Two lines count: "1 GameApp", whose address is the long word, and "4GameApp 0x40", where the
    // space after the number may be absent. Left out are the frame of the other image, the lines
    // without an address and the one that begins with "x" instead of a number.
    EXPECT_EQ(AppEvents::getErrorCode(text), CityHash64("GameApp(C)=U:" + word + ",0x40"));
    const std::string imageText =
        "t\nr\n(\n0 " + word + " 0x10 f\n)\ndSYM UUID: U\nCPU Type: C\nBinary Image: " + word;
    EXPECT_EQ(AppEvents::getErrorCode(imageText), CityHash64(word + "(C)=U:0x10"));
}

TEST_F(AppEventsEconomyTest, OneErrorPerSessionWithThePreviousTimeOfItsCode) {
    const std::string crash = Fixture("crash_signal.txt");
    // The event has 32 bits for the code, so it keeps the low half of the 64-bit hash, which can
    // come out negative.
    const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(AppEvents::getErrorCode(crash)));
    store->onError("SIGSEGV", crash);
    EXPECT_EQ(LastEvent().name, "error");
    EXPECT_EQ(LastEvent().text2, "SIGSEGV");
    EXPECT_EQ(LastEvent().text3, crash);
    EXPECT_EQ(LastEvent().value1, code);
    EXPECT_EQ(LastEvent().value2, -1);
    EXPECT_EQ(disk->saves, 1);
    const int64_t firstTime = *clock;

    Advance(10);
    store->onError("SIGSEGV", crash);
    EXPECT_TRUE(Logged("onError: 本次 session 已经发生错误，忽略"));
    EXPECT_EQ(store->get_Events().size(), 2u);

    store->onEnd(false);
    Advance(100);
    store->onStart();
    // A new session may record an error again. The type differs from the first one, yet the
    // earlier time is found, so the match goes by code and not by type.
    store->onError("SIGBUS", crash);
    EXPECT_EQ(LastEvent().value2, firstTime);

    // A later time than the 32-bit field holds stays at its largest value.
    store->onEnd(false);
    // At 2^32 seconds the time of the first error here does not fit into value2 of the second one,
    // which then holds 2147483647.
    At(int64_t{1} << 32);
    store->onStart();
    store->onError("SIGBUS", crash);
    store->onEnd(false);
    store->onStart();
    store->onError("SIGBUS", crash);
    EXPECT_EQ(LastEvent().value2, INT32_MAX);
}

TEST_F(AppEventsEconomyTest, ErrorsWithUnusableTextsAreRefused) {
    const std::string crash = Fixture("crash_signal.txt");
    // The crash text is valid up to the appended bytes outside ASCII; with them the whole message
    // is treated as empty.
    store->onError("SIGSEGV", crash + "\xE4\xB8\xAD");
    EXPECT_TRUE(Logged("onError: msg 为空"));
    store->onError("", crash);
    EXPECT_TRUE(Logged("onError: type 为空"));
    store->onError("SIG/X", "not a crash report");
    EXPECT_TRUE(Logged("onError: code == 0, 忽略"));
    EXPECT_EQ(store->get_Events().size(), 1u);

    // The three refusals above did not use up the one error of the session, so this one is still
    // recorded.
    store->onError("SIG/X", crash);
    EXPECT_EQ(LastEvent().text2, "SIG-X");
}

TEST_F(AppEventsEconomyTest, ErrorsNeedNoSession) {
    store->onEnd(false);
    store->onError("C++_Exception", Fixture("crash_signal.txt"));
    EXPECT_EQ(LastEvent().name, "error");
}

TEST_F(AppEventsEconomyTest, StatusValuesAndTheirLimit) {
    store->setStatus("hp", 50, false);
    store->setStatus("gold", 5000, true);
    store->setStatus("mp", 101, false);
    EXPECT_TRUE(Logged("setStatus: value 限制为 0-100 (bAutoConvert = false)"));
    store->setStatus("xp", -1, true);
    EXPECT_TRUE(Logged("setStatus: value 限制为 0-1000000"));
    store->setStatus(":hp", 1, false);
    EXPECT_TRUE(Logged("setStatus: key 无效 :hp"));
    store->setStatus("", 1, false);
    EXPECT_TRUE(Logged("setStatus: key 无效 "));
    // With false the key is stored with a colon in front, with true as given. The values outside
    // the limits were logged but are stored all the same: 101 for mp and -1 for xp.
    const std::map<std::string, int32_t> expected = {{":hp", 50}, {":mp", 101}, {"gold", 5000}, {"xp", -1}};
    EXPECT_EQ(store->get_StatusTable(), expected);

    // Four entries exist already, so the loop adds k0 to k95 to reach 100.
    for (int i = 0; store->get_StatusTable().size() < 100; ++i) {
        store->setStatus("k" + std::to_string(i), i % 100, false);
    }
    console.Clear();
    store->setStatus("one-more", 1, false);
    EXPECT_TRUE(Logged("setStatus: 状态数据最大 100 条，已超过限制, 忽略 100 + 0"));
    store->setStatus("hp", 60, false);  // even an existing key
    EXPECT_EQ(store->get_StatusTable().at(":hp"), 50);
    store->clearStatus();
    EXPECT_TRUE(store->get_StatusTable().empty());
    store->setStatus("hp", 60, false);
    EXPECT_EQ(store->get_StatusTable().at(":hp"), 60);
}

TEST_F(AppEventsEconomyTest, UserBlockIsSanitisedAndClamped) {
    // Deriving gives the test access to the user fields of the store through small readers.
    class Exposed : public MemoryEvents {
    public:
        using MemoryEvents::MemoryEvents;
        std::vector<std::string> Texts() const { return {userText1, userText2, userText3, userText4}; }
        int Number() const { return userNumber; }
        bool Set() const { return userBlockSet != 0; }
    };
    Exposed events(clock, disk);
    EXPECT_FALSE(events.Set());
    // The slash becomes a dash, 300 is held at 255, the 20 characters are cut to 16 and null
    // becomes an empty text. Unlike the message of an error, a user text may hold characters
    // outside ASCII.
    events.setUser("a/b", 300, std::string(20, '2').c_str(), nullptr, "\xE4\xB8\xAD");
    EXPECT_TRUE(events.Set());
    EXPECT_EQ(events.Texts(), (std::vector<std::string>{"a-b", std::string(16, '2'), "", "\xE4\xB8\xAD"}));
    EXPECT_EQ(events.Number(), 255);
    events.setUser(nullptr, -5, nullptr, nullptr, nullptr);
    EXPECT_EQ(events.Number(), 0);
}

}  // namespace
}  // namespace game
