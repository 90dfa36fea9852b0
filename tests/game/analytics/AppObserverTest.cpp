// The lifecycle observer hears the engine's pause and quit messages and ends and starts sessions.
#include "game/analytics/AppObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/Application.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

// Records the session callbacks an observer makes, in order, so that tests can compare them with
// the expected list. The fixture registers the two callbacks, starts the shared observer and runs
// one frame. The tests then send focus, pause and quit through the player, or call the observer's
// callbacks directly. The list and the observer outlive a single test, so the setup empties the
// list before it starts observing.
std::vector<std::string> calls;

void Ended() {
    calls.push_back("onEnd");
}

void Started() {
    calls.push_back("onStart");
}

class AppObserverTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        calls.clear();
        AppObserver::sharedInstance().set_SessionCalls(&Ended, &Started);
        AppObserver::sharedInstance().start();
        world().RunFrame(0.02);
    }
    using Calls = std::vector<std::string>;
};

TEST_F(AppObserverTest, BackgroundThenForegroundEndAndStartASessionOnceEach) {
    engine::Player& player = world().get_player();
    // Focus changes alone report nothing; the session follows the pause state.
    player.SendApplicationFocus(false);
    player.SendApplicationFocus(true);
    EXPECT_EQ(calls, Calls{});
    player.SendApplicationPause(true);
    // The repeated pause and the repeated resume below add no call, as the state does not change.
    player.SendApplicationPause(true);
    player.SendApplicationPause(false);
    player.SendApplicationPause(false);
    EXPECT_EQ(calls, (Calls{"onEnd", "onStart"}));
    AppObserver::sharedInstance().start();  // already observing: nothing more is registered
    player.SendApplicationPause(true);
    EXPECT_EQ(calls, (Calls{"onEnd", "onStart", "onEnd"}));
}

TEST_F(AppObserverTest, TheQuitEndsTheSessionAndNothingIsReportedAfterIt) {
    engine::Player& player = world().get_player();
    engine::Application::Quit();
    world().RunFrame(0.02);
    ASSERT_TRUE(player.get_hasQuit());
    EXPECT_EQ(calls, Calls{"onEnd"});
    EXPECT_FALSE(AppObserver::sharedInstance().get_Observing());
    player.SendApplicationPause(true);
    AppObserver::sharedInstance().didEnterBackgroundCallBack();
    AppObserver::sharedInstance().willEnterForegroundCallBack();
    EXPECT_EQ(calls, Calls{"onEnd"});
}

TEST_F(AppObserverTest, AQuitFromTheBackgroundEndsNoSecondSession) {
    // The pause has already ended the session, so the quit finds none left to end and the list
    // keeps one entry.
    world().get_player().SendApplicationPause(true);
    engine::Application::Quit();
    world().RunFrame(0.02);
    EXPECT_EQ(calls, Calls{"onEnd"});
    AppObserver::sharedInstance().willTerminateCallBack();  // a second notice does nothing
    EXPECT_FALSE(AppObserver::sharedInstance().get_Observing());
}

}  // namespace
}  // namespace game
