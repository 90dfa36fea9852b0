// AppEvents identity and sessions: validation, starts and refusals, merges, upgrades, exits and counts.
#include "game/analytics/AppEvents.h"

#include <gtest/gtest.h>

#include "tests/game/analytics/EventsTestKit.h"

namespace game {
namespace {

using Strings = std::vector<std::string>;

TEST(AppEventsFields, SanitizeFieldTable) {
    struct Case {
        std::string text;
        size_t limit;
        bool asciiOnly;
        std::string result;
    };
    // Each slash becomes a hyphen, and a limit of 0 means no limit. With asciiOnly set, one
    // non-ASCII byte empties the whole field instead of being dropped. Limits count bytes: the
    // Chinese character takes three, so "ab" plus that character needs 5, and a limit of 4 leaves
    // "ab".
    const Case cases[] = {
        {"a/b//c", 0, true, "a-b--c"},
        {"abcdef", 4, true, "abcd"},
        {"abc", 0, false, "abc"},
        {"caf\xC3\xA9", 0, true, ""},
        {"caf\xC3\xA9/x", 0, false, "caf\xC3\xA9-x"},
        {"ab\xE4\xB8\xAD", 4, false, "ab"},  // cut before a character it would split
        {"ab\xE4\xB8\xAD", 5, false, "ab\xE4\xB8\xAD"},
        {"", 10, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppEvents::sanitizeField(c.text, c.limit, c.asciiOnly), c.result) << c.text;
    }
    EXPECT_EQ(AppEvents::truncateField(std::string(200, 'n') + "/", 128), std::string(128, 'n'));
}

class AppEventsTest : public EventsTest {};

TEST_F(AppEventsTest, InitKeepsValidIdentityAndSanitisesTheRest) {
    MemoryEvents& events = *store;
    EXPECT_EQ(events.get_AppKey(), kKey);
    EXPECT_EQ(events.get_AppVersion(), "1.0");
    EXPECT_EQ(events.get_AppChannel(), "store");

    // Invalid values are logged but still stored, after sanitising. The key, version and channel
    // here all fail their checks, yet the getters return them with slashes replaced.
    events.init("not-a-key/", "1..2", "bad channel/\xE4\xB8\xAD", "B/rand", "\xC3\xA9", "d", "f", "id", "n",
                "460-01x", "zh", "p");
    EXPECT_EQ(events.get_AppKey(), "not-a-key-");
    EXPECT_EQ(events.get_AppVersion(), "1..2");
    EXPECT_EQ(events.get_AppChannel(), "bad channel-\xE4\xB8\xAD");
    // The whole list is compared, so the other odd arguments must log nothing. The key is shown by
    // its length alone, 10 bytes, while the version and channel appear as they were passed in.
    const Strings expected = {"appKey 无效: <hidden, 10 bytes>", "appVersion 无效: 1..2",
                              "appChannel 无效: bad channel/\xE4\xB8\xAD"};
    EXPECT_EQ(Messages(), expected);

    struct Version {
        const char* text;
        bool valid;
    };
    // A valid version is made of digit groups joined by single dots, so an empty group at the
    // start, middle or end makes it invalid, as does a letter.
    const Version versions[] = {{"1", true},     {"1.0", true},    {"10.2.33", true},
                                {"", false},     {"1.", false},    {".1", false},
                                {"1..0", false}, {"1.a.0", false}, {"v1", false}};
    for (const Version& v : versions) {
        EXPECT_EQ(AppEvents::isValidVersion(v.text), v.valid) << v.text;
    }
}

TEST_F(AppEventsTest, FirstStartOpensASessionAtIndexZeroAndSecondIsRefused) {
    store->onStart();
    EXPECT_EQ(Names(), Strings{"start"});
    // The current start is an index into the records, so 0 is a running session and -1 means none.
    EXPECT_EQ(store->get_CurrentStart(), 0);
    EXPECT_EQ(Event(0).text2, "1.0");
    // -1 in value1 marks the start as open; closing the session changes it to 1.
    EXPECT_EQ(Event(0).value1, -1);
    EXPECT_EQ(disk->saves, 0);  // a first start returns before saving
    EXPECT_EQ(items.Items().at(std::string(kKey) + "/startTime"), "1700000000");

    // A second start while a session is running adds no record and leaves the first one in place.
    store->onStart();
    EXPECT_EQ(Names(), Strings{"start"});
    EXPECT_TRUE(Logged("onStart: 已经启动 0，请先调用 onEnd 或 onExit 关闭"));
}

TEST_F(AppEventsTest, EndClosesTheSessionWithItsPathAndDuration) {
    store->onEnd(false);
    EXPECT_TRUE(Logged("onEnd: 在 onStart 之后才可调用该接口"));
    store->onStart();
    Advance(10);
    store->onSubStart("1");
    store->onSubStart("Shop");
    Advance(50);
    store->onEnd(false);
    EXPECT_EQ(Names(), (Strings{"start", "sub-start", "sub-start", "end"}));
    EXPECT_EQ(Event(0).value1, 1);
    // The path lists the session's stages in the order they were opened, and value1 is the session
    // length, 10 + 50 = 60 seconds. value2 stays -1 here, while onExit sets it to 1.
    EXPECT_EQ(LastEvent().text2, "1,Shop");
    EXPECT_EQ(LastEvent().value1, 60);
    EXPECT_EQ(LastEvent().value2, -1);
    EXPECT_EQ(store->get_CurrentStart(), -1);
    EXPECT_EQ(disk->saves, 1);
    EXPECT_EQ(Event(1).value1, -1);  // a normal end leaves stages open
    // The stage is still open, but closing it needs a running session, so the call is refused
    // until another onStart.
    store->onSubEnd("Shop");
    EXPECT_TRUE(Logged("onSubEnd: ctxStart 无效 -1"));

    console.Clear();
    store->onEnd(false);
    EXPECT_TRUE(Logged("onEnd: 在 onStart 之后才可调用该接口"));
    EXPECT_TRUE(store->isSessionOver());
}

TEST_F(AppEventsTest, TwelveStartsInAnHourRefuseTheNextAndEverythingAfter) {
    // Each round takes 200 seconds, so the twelve starts fall within 2400 seconds and all count
    // towards the hourly limit.
    for (int i = 0; i < 12; ++i) {
        store->onStart();
        Advance(100);
        store->onEnd(false);
        Advance(100);
    }
    EXPECT_EQ(store->countByTime(*clock - 3600, *clock, "start"), 12);
    store->onStart();
    EXPECT_TRUE(Logged("onStart: 1小时启动12次 或 24 小时内48次启动，忽略本次启动以及后续的所有事件"));
    // Twelve starts and twelve ends make 24 records; the refused start adds none. It also leaves
    // no current session, which is why onSubStart is then turned away.
    EXPECT_EQ(store->get_Events().size(), 24u);
    EXPECT_EQ(store->onSubStart("1"), 0);
    EXPECT_TRUE(Logged("onSubStart: 在 onStart 之后才可调用该接口"));

    // The last accepted start was 200 seconds before the refused one, so after another 3600
    // seconds all twelve lie outside the hour.
    Advance(3600);  // the hour has passed
    store->onStart();
    EXPECT_EQ(LastEvent().name, "start");
}

TEST_F(AppEventsTest, FortyEightStartsInADayAreTheLimit) {
    // One round takes 1710 seconds, so 48 rounds last 82080, less than the 86400 of a day, and
    // only the daily limit can refuse the next start.
    for (int i = 0; i < 48; ++i) {
        store->onStart();
        Advance(10);
        store->onEnd(false);
        Advance(1700);  // 12 starts in any hour never happen at this pace
    }
    store->onStart();
    // The last record is still the end of round 48, which shows that the refused start wrote
    // nothing.
    EXPECT_EQ(LastEvent().name, "end");
    EXPECT_TRUE(Logged("onStart: 1小时启动12次 或 24 小时内48次启动，忽略本次启动以及后续的所有事件"));
}

TEST_F(AppEventsTest, AnAbnormalExitIsRecognisedAndThreeInTenMinutesRefuseStarts) {
    store->onStart();
    store->onSubStart("2");
    // No run is ended before the next Restart, so each new start finds an unfinished session and
    // treats it as an abnormal exit. Three such restarts are still accepted.
    for (int run = 1; run <= 3; ++run) {
        Advance(60);
        Restart().onStart();
        EXPECT_EQ(LastEvent().name, "start") << run;
    }
    const Strings warnings = {
        "onStart: 前一个事件是 start 事件, 发生在 60秒 前，识别为非正常退出",
        "onStart: 如果通过调用 Process.kill 或 System.exit 退出程序，请确保在对应位置调用 onExit"};
    EXPECT_TRUE(Logged(warnings[0]));
    EXPECT_TRUE(Logged(warnings[1]));
    // "abort" is worked out from start records and is not a stored record: the store holds start,
    // sub-start and three more starts.
    EXPECT_EQ(store->countByTime(*clock - 600, *clock, "abort"), 3);
    EXPECT_EQ(store->firstEventTime("abort"), 1700000000);
    EXPECT_EQ(store->lastEventTime("abort", 100), 1700000180);
    EXPECT_EQ(Event(0).value1, -1);  // the interrupted start stays open in the store

    Advance(60);
    // All three abnormal exits lie within the last 600 seconds, so this start is refused. The
    // store keeps its 5 records and there is no current session.
    Restart().onStart();
    EXPECT_TRUE(Logged("onStart: 10 分钟内3次异常，忽略本次启动以及后续的所有事件"));
    EXPECT_EQ(store->get_CurrentStart(), -1);
    EXPECT_EQ(store->get_Events().size(), 5u);
}

TEST_F(AppEventsTest, AStartWithinTheMergeWindowReopensTheEndedSession) {
    store->setSessionMergeSeconds(30);
    store->onStart();
    store->onSubStart("Menu");
    Advance(20);
    store->onEnd(false);
    Advance(5);
    // The end was 5 seconds ago, less than the window of 30, so the session could still be resumed
    // and doesn't count as over.
    EXPECT_FALSE(store->isSessionOver());
    store->onStart();
    EXPECT_TRUE(Logged("onStart: 合并相邻的 sessions: 上次结束时间=1700000020, 本次开始时间=1700000025"));
    // Merging renames the end record to "-" instead of removing it, so the indexes of the other
    // records don't shift. The original start becomes current again and its value1 goes back to
    // -1.
    EXPECT_EQ(Names(), (Strings{"start", "sub-start", "-"}));
    EXPECT_EQ(store->get_CurrentStart(), 0);
    EXPECT_EQ(Event(0).value1, -1);
    store->onSubStart("1");
    Advance(15);
    store->onEnd(false);
    EXPECT_EQ(LastEvent().text2, "Menu,1");
    // The length runs from the first start: 20 + 5 + 15 = 40, so the 5 second gap is included.
    EXPECT_EQ(LastEvent().value1, 40);  // both parts of the session

    Advance(30);
    // The gap must be less than the window, so 30 against 30 doesn't merge.
    store->onStart();  // exactly the window: a new session
    EXPECT_EQ(LastEvent().name, "start");
    EXPECT_EQ(store->get_CurrentStart(), static_cast<int32_t>(store->get_Events().size()) - 1);
}

TEST_F(AppEventsTest, NoMergeAfterAnExitOrWithoutAWindow) {
    store->onStart();
    Advance(5);
    store->onExit();
    // value2 of 1 tells an exit from a normal end, which leaves -1 there.
    EXPECT_EQ(LastEvent().value2, 1);
    EXPECT_TRUE(store->isSessionOver());
    Advance(1);
    store->onStart();  // window 0: never merged, not even for a clock that went back
    EXPECT_EQ(Names(), (Strings{"start", "end", "start"}));
    // An end 100 seconds before the start is still recorded, with its duration raised to 0.
    store->onEnd(false, *clock - 100);
    EXPECT_TRUE(Logged("onEnd: duration 数据无效: -100"));
    EXPECT_EQ(LastEvent().value1, 0);
    // This start is 100 seconds earlier than the end just recorded. A negative gap would pass a
    // plain "less than 0" test, so a window of 0 has to rule out merging by itself.
    store->onStart(*clock - 200);
    EXPECT_EQ(LastEvent().name, "start");
}

TEST_F(AppEventsTest, AnUpgradeIsRecordedOnceAndClearsTheChannel) {
    store->onStart();
    Advance(10);
    store->onEnd(false);
    // The upload mark is needed, since an upgrade is looked for only when something has been
    // uploaded.
    store->markSynced(1, *clock);
    KeychainStore::SetString("channel", "gate");

    Advance(100);
    Restart("1.1").onStart();
    // text2 has the version now running and text3 the one before it. text3 is filled just for the
    // start that performs the upgrade.
    EXPECT_EQ(LastEvent().text2, "1.1");
    EXPECT_EQ(LastEvent().text3, "1.0");
    // The second argument is the fallback, so "none" shows that the stored channel was removed.
    EXPECT_EQ(KeychainStore::GetString("channel", "none"), "none");
    EXPECT_TRUE(Logged("onStart: 上次升级时间 1700000000, 上次版本 1.0, 本次版本 1.1"));
    EXPECT_EQ(store->lastEventTime("upgrade", 100), *clock);

    store->onEnd(false);
    store->markSynced(3, *clock);
    Advance(100);
    // The uploaded records now include a start of 1.1, so this start sees no change of version and
    // leaves text3 empty.
    Restart("1.1").onStart();
    EXPECT_EQ(LastEvent().text3, "");
    EXPECT_EQ(store->lastEventTime("upgrade", 100), 1700000110);  // the earliest start of 1.1
}

TEST_F(AppEventsTest, AnUpgradeOverTheUploadedStartItselfRecordsNoVersionButClearsTheChannel) {
    store->onStart();
    // Here the upload mark sits on the start record itself, index 0, unlike the test above, where
    // it sits on the end. The previous version is then not recorded, but the channel is still
    // cleared.
    store->markSynced(0, *clock);
    Advance(10);
    store->onEnd(false);
    KeychainStore::SetString("channel", "gate");
    Advance(100);
    Restart("1.1").onStart();
    EXPECT_EQ(LastEvent().text3, "");
    EXPECT_EQ(KeychainStore::GetString("channel", "none"), "none");

    // Nothing uploaded yet: no upgrade is looked for.
    disk = std::make_shared<EventsDisk>();
    KeychainStore::SetString("channel", "gate");
    Restart("1.0").onStart();
    store->onEnd(false);
    Restart("2.0").onStart();
    EXPECT_EQ(LastEvent().text3, "");
    // The version changed here too, but without an upload mark the upgrade step is skipped and the
    // channel stays.
    EXPECT_EQ(KeychainStore::GetString("channel", "none"), "gate");
}

TEST_F(AppEventsTest, ExitClosesEveryOpenStageOfTheSessionFirst) {
    store->onStart();
    store->onSubStart("1");
    Advance(10);
    store->onSubStart("1");  // same name twice: both must close
    store->onSubStart("Shop");
    store->onSubEnd("Shop");
    Advance(20);
    // onExit closes open stages by index, from the latest back, because a name could not tell the
    // two "1" stages apart. "Shop" is already closed and gets no second sub-end. The end record
    // follows last.
    store->onExit();
    EXPECT_EQ(Names(), (Strings{"start", "sub-start", "sub-start", "sub-start", "sub-end", "sub-end",
                                "sub-end", "end"}));
    // At exit the clock is 30 seconds past the start. The second "1" opened at 10, giving 20, and
    // the first opened at 0, giving 30.
    EXPECT_EQ(Event(5).value1, 20);  // the later "1" first
    EXPECT_EQ(Event(6).value1, 30);
    EXPECT_EQ(Event(1).value1, 1);
    EXPECT_EQ(Event(2).value1, 1);
    EXPECT_EQ(LastEvent().value2, 1);
    // The path includes stages already closed and keeps repeated names.
    EXPECT_EQ(LastEvent().text2, "1,1,Shop");
    EXPECT_TRUE(Logged("onExit: 关闭一个 sub-start 2, 1"));
    EXPECT_TRUE(Logged("onExit: 关闭一个 sub-start 1, 1"));
}

TEST_F(AppEventsTest, CountByTimeTable) {
    // Starts on three days after the window's first day (UTC+8), purchases and ends in between.
    const int64_t day = 86400;
    const int64_t base = 1699977600 - 28800 + day;  // midnight UTC+8
    At(base + 100);
    store->onStart();
    store->onBuy("shop", "gem", 1, "@null", -1, 1.25f);
    store->onBuy("shop", "gem", 2, "@null", -1, 0.5f);
    store->onReward("coin", 5, "@null", AppEvents::MergePlain);
    // The second argument sets the end time, so this session lasts 100 seconds, from base + 100 to
    // base + 200.
    store->onEnd(false, base + 200);
    for (int d = 1; d <= 3; ++d) {
        At(base + d * day + 10);
        store->onStart();
        store->onEnd(false, *clock + 50);
    }
    At(base + 4 * day);
    struct Case {
        const char* kind;
        int64_t from;
        int32_t result;
    };
    // Duration is 100 + 3 * 50 = 250. Revenue is in hundredths, 1.25 + 0.5 = 1.75 giving 175, and
    // the quantity of 2 doesn't multiply the price. The lower bound is exclusive: counting from
    // base + 100 leaves out the start at that very second, so 3 of the 4 remain.
    const Case cases[] = {
        {"start", base, 4},    {"duration", base, 250},     {"buy", base, 2},         {"revenue", base, 175},
        {"exchange", base, 0}, {"share", base, 0},          {"reward", base, 0},      {"abort", base, 0},
        {"day", base, 3},      {"day", base + day + 20, 2}, {"start", base + 100, 3},
    };
    // "reward" counts records of that name; a reward is recorded as a custom record, so it counts none.
    for (const Case& c : cases) {
        EXPECT_EQ(store->countByTime(c.from, *clock, c.kind), c.result) << c.kind;
    }
    // An unknown kind gives -1 and a log line, unlike a known kind without matches, which gives 0.
    EXPECT_EQ(store->countByTime(base, *clock, "star"), -1);
    EXPECT_TRUE(Logged("countByTime 中，name 参数无效: star"));
    EXPECT_EQ(store->lastEventTime("end", 100), base + 3 * day + 60);
    // The second argument is the highest index searched, itself included. The first session fills
    // indexes 0 to 4 and its end is at 4; with -1 there is nothing to search.
    EXPECT_EQ(store->lastEventTime("end", 4), base + 200);
    EXPECT_EQ(store->lastEventTime("end", -1), -1);
    EXPECT_EQ(store->firstEventTime("buy"), base + 100);
    EXPECT_EQ(store->firstEventTime("error"), -1);

    Restart();
    // A new disk followed by a restart gives a store without records, where a count returns -1 and
    // not 0.
    disk = std::make_shared<EventsDisk>();
    Restart();
    EXPECT_EQ(store->countByTime(0, *clock, "start"), -1);
    EXPECT_EQ(store->lastEventTime("start", 10), -1);
}

TEST_F(AppEventsTest, SaveIfChangedWritesOnlyAfterNewEventsOrAnUpload) {
    store->onStart();
    EXPECT_EQ(disk->saves, 0);
    // The start left unsaved changes, so this call writes them. The repeat below has nothing new
    // and must not touch the disk.
    store->saveIfChanged();
    EXPECT_EQ(disk->saves, 1);
    store->saveIfChanged();
    EXPECT_EQ(disk->saves, 1);
    store->onSubStart("1");
    store->saveIfChanged();
    EXPECT_EQ(disk->saves, 2);
    // Moving the upload mark adds no record but still has to be saved, or it would be lost on a
    // restart.
    store->markSynced(1, *clock);
    EXPECT_EQ(store->lastSyncIndex(), 1);
    store->saveIfChanged();
    EXPECT_EQ(disk->saves, 3);
    // A status change also leaves something to write, so the next call saves a fourth time.
    store->setStatus("hp", 5, false);
    store->saveIfChanged();
    EXPECT_EQ(disk->saves, 4);
}

}  // namespace
}  // namespace game
