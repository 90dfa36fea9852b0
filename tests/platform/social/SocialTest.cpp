// The social facade over the null and recording platforms: answers one frame later, in the coroutine
// phase, on the main thread, once per call.
#include "platform/social/Social.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/runtime/Time.h"
#include "platform/social/AchievementPlatform.h"
#include "platform/social/NullSocialPlatform.h"
#include "platform/social/RecordingSocialPlatform.h"
#include "platform/social/SocialDispatch.h"
#include "tests/support/TestWorld.h"

namespace social {
namespace {

using Lines = std::vector<std::string>;
using engine::FramePhase;
using engine::Time;

std::string Frame() {
    return std::to_string(Time::get_frameCount());
}

// Records the Update and LateUpdate phases of each frame around whatever a test notes in between.
class SocialTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        // The base class goes first, because the hooks are added to the player of the world it
        // sets up.
        WorldTest::SetUp();
        InstallJournal();
    }

    // Kept apart from SetUp because the hooks belong to the current player: a test that calls
    // RestartWorld has to call this again to go on recording.
    void InstallJournal() {
        journal.clear();
        world().get_player().AddPhaseHook(FramePhase::Update, "Test::Update", [this] {
            // The phase is noted before the test's own action runs, so whatever onUpdate records
            // lands behind the U entry of its frame.
            journal.push_back("U" + Frame());
            if (onUpdate) {
                onUpdate();
            }
        });
        world().get_player().AddPhaseHook(FramePhase::LateUpdate, "Test::LateUpdate",
                                          [this] { journal.push_back("L" + Frame()); });
    }

    // A callback that notes its frame and answer, checking that it runs on the test's thread.
    BoolCallback Noting(const std::string& name) {
        // The name is captured by copy because the callback runs in a later phase, when the
        // caller's string may be gone. The frame number is read at delivery, so "cb2(False)" says
        // that the answer arrived in frame 2.
        return [this, name](bool ok) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            journal.push_back(name + Frame() + (ok ? "(True)" : "(False)"));
        };
    }

    Lines journal;
    std::function<void()> onUpdate;
    // Set while the fixture is constructed, which happens on the thread that later runs the test
    // body.
    const std::thread::id mainThread = std::this_thread::get_id();
};

// Gives calls with different arguments one shape, so that a single test can hold them all to the
// same delivery rule.
struct AnsweredCall {
    const char* name;
    std::function<void(BoolCallback)> call;
};

const AnsweredCall kAnsweredCalls[] = {
    {"Authenticate", [](BoolCallback done) { Social::get_localUser().Authenticate(std::move(done)); }},
    {"ReportScore", [](BoolCallback done) { Social::ReportScore(1200, "board.rounds", std::move(done)); }},
    {"ReportProgress",
     [](BoolCallback done) { Social::ReportProgress("ach.first", 100.0, std::move(done)); }},
    {"ResetAllAchievements",
     [](BoolCallback done) { AchievementPlatform::ResetAllAchievements(std::move(done)); }},
};

TEST_F(SocialTest, NullPlatformAnswersFalseInTheNextFramesCoroutinePhaseOnce) {
    for (const AnsweredCall& entry : kAnsweredCalls) {
        SCOPED_TRACE(entry.name);
        // A fresh world makes the frame count start again, so the same expected journal fits each
        // entry, and no answer is carried over from the one before.
        RestartWorld();
        InstallJournal();
        onUpdate = [&] {
            // The hook runs in each of the three frames; without this check the call would be
            // repeated and answered again.
            if (Time::get_frameCount() == 1) {
                entry.call(Noting("cb"));
                journal.push_back("called");
            }
        };
        world().RunFrames(3, 0.02);
        // The call is made in the Update of frame 1 and answered between Update and LateUpdate of
        // frame 2. Frame 3 is there to show that no second answer follows.
        EXPECT_EQ(journal, (Lines{"U1", "called", "L1", "U2", "cb2(False)", "L2", "U3", "L3"}));
        EXPECT_FALSE(Social::get_localUser().get_authenticated());
        EXPECT_EQ(SocialDispatch::get_pendingCount(), 0u);
    }
}

TEST_F(SocialTest, CallBetweenFramesIsAnsweredInTheNextFrame) {
    world().RunFrame(0.02);
    Social::ReportScore(5, "board", Noting("cb"));
    world().RunFrame(0.02);
    // A call made after frame 1 has ended is answered in frame 2, at the same point between the
    // phases as a call made during frame 1.
    EXPECT_EQ(journal, (Lines{"U1", "L1", "U2", "cb2(False)", "L2"}));
}

TEST_F(SocialTest, NullPlatformKnowsNoUserNoScoreAndShowsNothing) {
    Social::get_localUser().Authenticate({});
    world().RunFrames(2, 0.02);
    const LocalUser& user = Social::get_localUser();
    EXPECT_FALSE(user.get_authenticated());
    EXPECT_EQ(user.get_userName(), "");
    EXPECT_EQ(user.get_id(), "");

    std::shared_ptr<Leaderboard> board = Social::CreateLeaderboard();
    ASSERT_NE(board, nullptr);
    board->set_id("board.time");
    // An unknown score is an empty optional, not a score of 0, so callers have to check before
    // they read it.
    EXPECT_FALSE(board->get_localUserScore().has_value());

    Social::ShowAchievementsUI();
    AchievementPlatform::ShowDefaultAchievementBanner(true);
    Social::ReportProgress("ach.first", 100.0, {});
    // A call with an empty callback puts nothing in the queue, and neither do the two calls that
    // only show something.
    EXPECT_EQ(SocialDispatch::get_pendingCount(), 0u);
}

TEST_F(SocialTest, RecordingKeepsTheOrderAndAnswersAsScripted) {
    RecordingSocialPlatform platform;
    Social::Install(&platform);
    // One answer differs from the rest, so a mix-up between calls and their answers would be
    // visible in the journal.
    platform.set_reportProgressAnswer(false);
    platform.SetLocalUserScore("board.time", Score{6250, "1:02.50"});

    onUpdate = [&] {
        if (Time::get_frameCount() != 1) {
            return;
        }
        AchievementPlatform::ShowDefaultAchievementBanner(true);
        Social::get_localUser().Authenticate(Noting("auth"));
        EXPECT_FALSE(Social::get_localUser().get_authenticated());  // applied when delivered
        Social::ReportScore(1200, "board.results", Noting("score"));
        Social::ReportProgress("ach.kills10", 42.5, Noting("progress"));
        AchievementPlatform::ResetAllAchievements(Noting("reset"));
        Social::ShowAchievementsUI();
    };
    world().RunFrames(3, 0.02);

    // The recording holds what reached the platform in call order, including the two calls that
    // take no callback.
    EXPECT_EQ(platform.TakeCalls(),
              (Lines{"ShowDefaultAchievementBanner(True)", "Authenticate", "ReportScore(1200, board.results)",
                     "ReportProgress(ach.kills10, 42.5)", "ResetAllAchievements", "ShowAchievementsUI"}));
    // The four answers come in the order of their calls, all in frame 2. The banner and the
    // achievements view leave no entry, as they have no answer to give.
    EXPECT_EQ(journal, (Lines{"U1", "L1", "U2", "auth2(True)", "score2(True)", "progress2(False)",
                              "reset2(True)", "L2", "U3", "L3"}));
    const LocalUser& user = Social::get_localUser();
    EXPECT_TRUE(user.get_authenticated());
    EXPECT_EQ(user.get_userName(), "Player");
    EXPECT_EQ(user.get_id(), "1");

    std::shared_ptr<Leaderboard> board = Social::CreateLeaderboard();
    board->set_id("board.time");
    ASSERT_TRUE(board->get_localUserScore().has_value());
    EXPECT_EQ(board->get_localUserScore()->value, 6250);
    EXPECT_EQ(board->get_localUserScore()->formattedValue, "1:02.50");
    // The score is looked up by the board's present id, so the same object loses its score when it
    // is pointed at a board without one.
    board->set_id("board.rounds");
    EXPECT_FALSE(board->get_localUserScore().has_value());
}

TEST_F(SocialTest, FailedAuthenticationIsOneAttemptWithNoRetry) {
    RecordingSocialPlatform platform;
    Social::Install(&platform);
    // A default LocalUserState means a failed login: the callback hears false and the user stays
    // unauthenticated.
    platform.set_authenticateAnswer(LocalUserState{});
    Social::get_localUser().Authenticate(Noting("auth"));
    // Ten frames give a retry time to show itself, either as a second recorded call or as a second
    // journal entry.
    world().RunFrames(10, 0.02);
    EXPECT_EQ(platform.TakeCalls(), (Lines{"Authenticate"}));
    // The call was made before the first frame, so its answer is due in frame 1 already.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "auth1(False)"), 1);
    EXPECT_FALSE(Social::get_localUser().get_authenticated());
}

// A platform that breaks the once-per-call rule; the game still hears one answer.
class ChattyPlatform : public NullSocialPlatform {
public:
    // Answers twice, and at once, while the caller is still inside ReportScore. The dispatcher has
    // to put off the first answer and drop the second.
    void ReportScore(int64_t, const std::string&, BoolCallback answer) override {
        answer(true);
        answer(false);
    }
};

TEST_F(SocialTest, OnlyThePlatformsFirstAnswerCounts) {
    ChattyPlatform platform;
    Social::Install(&platform);
    Social::ReportScore(1, "board", Noting("cb"));
    world().RunFrames(2, 0.02);
    // The entry stands behind U1, so even an immediate answer waits for the coroutine phase, and
    // the value is true because that came first.
    EXPECT_EQ(journal, (Lines{"U1", "cb1(True)", "L1", "U2", "L2"}));
}

TEST_F(SocialTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    Social::ReportScore(1, "board", [](bool) { throw engine::InvalidOperationError("no board"); });
    Social::ReportScore(2, "board", Noting("second"));
    // The chained call is made while answers are being delivered. It has to wait for frame 2; if
    // it were served in the same pass, a callback that keeps calling could hold the frame forever.
    Social::ReportScore(3, "board", [this](bool) { Social::ReportScore(4, "board", Noting("chained")); });
    world().RunFrames(2, 0.02);
    EXPECT_EQ(TakeLog(), (Lines{"Exception: SocialDispatch::RunDue: InvalidOperationError: no board"}));
    EXPECT_EQ(journal, (Lines{"U1", "second1(False)", "L1", "U2", "chained2(False)", "L2"}));
}

TEST_F(SocialTest, AnswersDoNotOutliveThePlayer) {
    Social::ReportScore(1, "board", Noting("lost"));
    EXPECT_EQ(SocialDispatch::get_pendingCount(), 1u);
    // The waiting answer goes with the old player. A callback may refer to objects of the world it
    // was made in, so it must not run in the next one.
    RestartWorld();
    EXPECT_EQ(SocialDispatch::get_pendingCount(), 0u);
    world().RunFrame(0.02);
    // The hooks are not installed again here, so the journal has no phase entries either and any
    // line in it would be the lost answer.
    EXPECT_TRUE(journal.empty());
}

// A plain TEST without the fixture, so there is no world and no player whose frames could deliver
// an answer.
TEST(SocialWithoutPlayer, ACallRaisesBecauseNothingWouldDeliverIt) {
    EXPECT_THROW(Social::ReportScore(1, "board", [](bool) {}), engine::InvalidOperationError);
    Social::ReportScore(1, "board", {});  // nothing to deliver, so nothing to refuse
}

}  // namespace
}  // namespace social
