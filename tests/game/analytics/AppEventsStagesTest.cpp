// AppEvents stages: kinds and level order, references, opening and closing, results and durations.
#include "game/analytics/AppEvents.h"

#include <gtest/gtest.h>

#include "tests/game/analytics/EventsTestKit.h"

namespace game {
namespace {

// A name that begins with a letter gives 2, a dotted number gives 1, and anything else, the empty
// string and "@" references among them, gives -1. Letter names may contain digits, hyphens,
// underscores and dots, but "A-" shows that a hyphen can't come last.
TEST(AppEventsStageNames, StageKindTable) {
    struct Case {
        const char* name;
        int32_t kind;
    };
    const Case cases[] = {
        {"A", 2},         {"Boss-1", 2},        {"a_b.c", 2}, {"Z9", 2}, {"2.5", 1}, {"3", 1},    {"2.10", 1},
        {"1..2", -1},     {"_x", -1},           {"2a", -1},   {"", -1},  {"A-", -1}, {"A b", -1}, {"2.", -1},
        {"@current", -1}, {"\xE4\xB8\xAD", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppEvents::stageKind(c.name), c.kind) << c.name;
    }
}

TEST(AppEventsStageNames, CompareLevelsTable) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so "2.10" beats "2.9" because 10 > 9, and "01" equals "1". When
    // the shared parts are equal the longer level wins, which puts "3.0" above "3". 4294967296 is
    // 2^32 and must not wrap to 0. The last pair differs in its ninth part alone, which is
    // ignored.
    const Case cases[] = {
        {"2.10", "2.9", 1},     {"3", "3.0", -1},
        {"10", "9", 1},         {"1.2", "1.2", 0},
        {"01", "1", 0},         {"1.2.3", "1.2", 1},
        {"4294967296", "1", 1}, {"1.1.1.1.1.1.1.1.1", "1.1.1.1.1.1.1.1.2", 0},
    };
    for (const Case& c : cases) {
        const int32_t result = compareLevels(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    // For differing parts the result is their difference, 5 - 2, and not just a sign.
    EXPECT_EQ(compareLevels("5", "2"), 3);
}

class AppEventsStagesTest : public EventsTest {};

TEST_F(AppEventsStagesTest, StagesRememberTheLatestAndGreatestLevelBeforeThem) {
    // 0 means refused. It can't be confused with a stage, because index 0 holds the start record.
    EXPECT_EQ(store->onSubStart("1"), 0);
    store->onStart();
    EXPECT_EQ(store->onSubStart("3"), 1);
    EXPECT_EQ(Event(1).text2, "");
    EXPECT_EQ(Event(1).text3, "");
    EXPECT_EQ(store->onSubStart("10"), 2);
    EXPECT_EQ(store->onSubStart("2.5"), 3);
    EXPECT_EQ(store->onSubStart("Shop"), 4);
    // text2 holds the latest level before the stage and text3 the greatest, so "Shop" gets "2.5"
    // and "10".
    EXPECT_EQ(Event(4).text2, "2.5");
    EXPECT_EQ(Event(4).text3, "10");
    EXPECT_EQ(store->onSubStart("bad name"), 0);
    EXPECT_TRUE(Logged("onSubStart: stage 参数格式无效：bad name，忽略"));

    struct Case {
        const char* reference;
        int32_t index;
    };
    // "@current" accepts a stage of either kind, while "@last" and "@max" skip "Shop" and pick
    // levels. The "@old-" forms give 0 here because nothing has been marked as uploaded yet.
    const Case cases[] = {
        {"@null", 0}, {"@current", 4}, {"@last", 3},     {"@max", 2},     {"Shop", 4},
        {"3", 1},     {"Nope", 0},     {"@old-last", 0}, {"@old-max", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->resolveStage(c.reference), c.index) << c.reference;
    }
    // With the mark at index 2, the "@old-" forms no longer see "2.5" at index 3, so "10" is both
    // the latest and the greatest uploaded level.
    store->markSynced(2, *clock);
    EXPECT_EQ(store->resolveStage("@old-last"), 2);
    EXPECT_EQ(store->resolveStage("@old-max"), 2);
    // Negative indexes work as codes: -1 gives the greatest level and -2 the latest. -257 and -258
    // give the answers found within the uploaded records. Other values that match no stage give an
    // empty name.
    EXPECT_EQ(store->stageNameAt(-1), "10");
    EXPECT_EQ(store->stageNameAt(-2), "2.5");
    EXPECT_EQ(store->stageNameAt(-258), "10");
    EXPECT_EQ(store->stageNameAt(-3), "");
    EXPECT_EQ(store->stageNameAt(0), "");
    EXPECT_EQ(store->stageNameAt(99), "");
    EXPECT_EQ(store->findLevel(-257), 2);
}

TEST_F(AppEventsStagesTest, EqualLevelsResolveToTheLatest) {
    store->onStart();
    store->onSubStart("4");
    store->onSubStart("4.0");
    store->onSubStart("4");
    // "4.0" at index 2 ranks above both "4" stages, so the later "4" at index 3 doesn't replace
    // it. The second "4.0" ties with it, and the tie goes to the later index, 4.
    EXPECT_EQ(store->resolveStage("@max"), 2);
    store->onSubStart("4.0");
    EXPECT_EQ(store->resolveStage("@max"), 4);
    EXPECT_EQ(store->findLevel(-1), 4);
}

TEST_F(AppEventsStagesTest, SubEndClosesWhatTheReferenceDesignatesOnce) {
    store->onStart();
    store->onSubStart("1");
    Advance(30);
    store->onSubStart("Shop");
    Advance(12);
    store->onSubEnd("@last");  // the latest open stage, whatever its kind
    EXPECT_EQ(LastEvent().name, "sub-end");
    EXPECT_EQ(LastEvent().text1, "Shop");
    EXPECT_EQ(LastEvent().value1, 12);
    // Closing a stage also sets value1 to 1 in its sub-start record, and the next call relies on
    // that to refuse a second close.
    EXPECT_EQ(Event(2).value1, 1);

    console.Clear();
    store->onSubEnd("Shop");
    EXPECT_TRUE(Logged("checkSubStart: 指定的 sub-start 已经关闭, 2, 1, Shop"));
    EXPECT_TRUE(Logged("onSubEnd: stage 参数无效, 2"));
    // An unknown name fails while it is being resolved, so it logs a different message from a
    // stage that was found but is already closed.
    store->onSubEnd("Missing");
    EXPECT_TRUE(Logged("onSubEnd: stage 数据无效 Missing, 忽略"));
    const size_t count = store->get_Events().size();
    // "Shop" is closed, so "@current" falls back to "1", which has been open for 30 + 12 = 42
    // seconds.
    store->onSubEnd("@current");
    EXPECT_EQ(LastEvent().text1, "1");
    EXPECT_EQ(LastEvent().value1, 42);
    EXPECT_EQ(store->get_Events().size(), count + 1);
}

TEST_F(AppEventsStagesTest, PassFailFindsTheLevelAndRecordsOnce) {
    store->onStart();
    store->onSubStart("1");
    Advance(40);
    store->onSubStart("Dialog");
    Advance(5);
    // "@current" is "Dialog", which is not a level, so the call goes back to level "1". The pass
    // record has the result in value1 and 40 + 5 = 45 seconds in value2.
    store->onPassFail(1, "@current");
    EXPECT_TRUE(Logged("onPassFail: stage 不是关卡 Dialog，尝试找到对应的关卡"));
    EXPECT_TRUE(Logged("onPassFail: 找到关卡 1"));
    EXPECT_EQ(LastEvent().name, "pass");
    EXPECT_EQ(LastEvent().text1, "1");
    EXPECT_EQ(LastEvent().value1, 1);
    EXPECT_EQ(LastEvent().value2, 45);
    EXPECT_EQ(Event(1).value2, 1);

    // The flag in value2 of the sub-start blocks a second result. Had this call been recorded,
    // value1 of the last record would be 0.
    store->onPassFail(0, "1");
    EXPECT_TRUE(Logged("onPassFail: 该关卡已经调用 onPassFail 接口, 忽略"));
    EXPECT_EQ(LastEvent().value1, 1);

    // Once the stage is closed, the refusal comes from the check on the stage itself, with another
    // message.
    store->onSubEnd("1");
    console.Clear();
    store->onPassFail(0, "1");
    EXPECT_TRUE(Logged("onPassFail: ctx 参数无效: 1"));
}

TEST_F(AppEventsStagesTest, PassFailWithoutAnyLevelIsRefused) {
    store->onPassFail(1, "@current");
    EXPECT_TRUE(Logged("onPassFail: 在 onStart 之后才可调用该接口"));
    store->onStart();
    store->onSubStart("Menu");
    store->onPassFail(1, "@current");
    EXPECT_TRUE(Logged("onPassFail: 没有找到合适的关卡"));
    EXPECT_EQ(LastEvent().name, "sub-start");
}

TEST_F(AppEventsStagesTest, AStageSpanningARestartLeavesOutTheTimeAway) {
    store->onStart();
    store->onSubStart("2");  // at 1700000000
    Advance(100);
    store->onUse("potion", 1, "@current", AppEvents::MergeInStage);  // last record before the crash
    Advance(5000);
    Restart().onStart();  // away 5000 s
    Advance(30);
    // The stage spans 5130 seconds on the clock. The 5000 between the last record and the restart
    // are taken off, leaving 100 + 30 = 130.
    store->onSubEnd("2");
    EXPECT_EQ(LastEvent().name, "sub-end");
    EXPECT_EQ(LastEvent().value1, 130);

    store->onSubStart("3");
    // A stage left open for 7200 seconds is recorded as 3600, the cap on its duration.
    Advance(7200);
    store->onSubEnd("3");
    EXPECT_EQ(LastEvent().value1, 3600);

    store->onSubStart("4");
    // An end time before the start still closes the stage, with the duration raised from -10 to 0.
    store->onSubEnd("4", *clock - 10);
    EXPECT_TRUE(Logged("getStageDuration: duration 数据无效: -10"));
    EXPECT_EQ(LastEvent().value1, 0);
}

TEST_F(AppEventsStagesTest, AStageLeftOpenByANormalEndClosesInALaterSession) {
    store->onStart();
    store->onSubStart("5");
    Advance(10);
    store->onEnd(false);
    Advance(1000);
    store->onStart();
    Advance(20);
    // onEnd(false) leaves the stage open, so it can be closed from the next session: 10 seconds
    // before the end plus 20 after the new start, without the 1000 between them.
    store->onSubEnd("5");
    EXPECT_EQ(LastEvent().value1, 30);
}

}  // namespace
}  // namespace game
