// Screen: requested changes wait for the next frame start; offered modes come out ascending.
#include "engine/system/Screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Checks the static screen state from outside: a requested size or mode waits for ApplyPending,
// while a size reported through SetDrawingArea shows at once. Size is the snapshot being compared;
// Current fills it from the three getters and ExpectSize checks it field by field, so a failure
// tells which value is off. The state belongs to Screen itself and not to a test object, so tests
// that need a known size first set one with SetDrawingArea.
struct Size {
    int32_t width;
    int32_t height;
    bool fullScreen;
};

Size Current() {
    return Size{Screen::get_width(), Screen::get_height(), Screen::get_fullScreen()};
}

void ExpectSize(const Size& actual, int32_t width, int32_t height, bool fullScreen) {
    EXPECT_EQ(actual.width, width);
    EXPECT_EQ(actual.height, height);
    EXPECT_EQ(actual.fullScreen, fullScreen);
}

TEST(ScreenTest, SetResolutionTakesEffectAtTheNextFrameStart) {
    Screen::SetDrawingArea(1280, 720, false);
    Screen::SetResolution(1920, 1080, true);
    ExpectSize(Current(), 1280, 720, false);

    // True means a request was waiting and has now been applied. Applying uses the request up, so
    // the second call returns false and leaves the size alone.
    EXPECT_TRUE(Screen::ApplyPending());
    ExpectSize(Current(), 1920, 1080, true);
    EXPECT_FALSE(Screen::ApplyPending());
    ExpectSize(Current(), 1920, 1080, true);
}

TEST(ScreenTest, RequestsWithinOneFrameCombine) {
    Screen::SetDrawingArea(1280, 720, false);

    // The last size wins and the later full-screen flag joins it: 1600x900, then 1920x1080, then
    // the flag gives 1920x1080 full screen. 1600x900 is never shown.
    Screen::SetResolution(1600, 900, false);
    Screen::SetResolution(1920, 1080, false);
    Screen::set_fullScreen(true);
    ExpectSize(Current(), 1280, 720, false);
    ASSERT_TRUE(Screen::ApplyPending());
    ExpectSize(Current(), 1920, 1080, true);

    // Full screen alone keeps the size.
    Screen::set_fullScreen(false);
    ASSERT_TRUE(Screen::ApplyPending());
    ExpectSize(Current(), 1920, 1080, false);
}

TEST(ScreenTest, HostReportTakesEffectAtOnceAndKeepsTheRequest) {
    Screen::SetResolution(1600, 900, true);
    Screen::SetDrawingArea(1000, 500, false);
    ExpectSize(Current(), 1000, 500, false);
    ASSERT_TRUE(Screen::ApplyPending());
    ExpectSize(Current(), 1600, 900, true);
}

TEST(ScreenTest, NonPositiveSizesAreRefused) {
    // Zero and negative values are tried on one side at a time with the other side valid, so
    // checking just the width or just the height would not pass.
    const Size cases[] = {{0, 720, false}, {1280, 0, false}, {-1, 720, true}, {1280, -720, true}};
    Screen::SetDrawingArea(1280, 720, false);
    for (const Size& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_THROW(Screen::SetResolution(c.width, c.height, c.fullScreen), ArgumentOutOfRangeError);
        EXPECT_THROW(Screen::SetDrawingArea(c.width, c.height, c.fullScreen), ArgumentOutOfRangeError);
        EXPECT_THROW(Screen::set_resolutions({Resolution{c.width, c.height, 60}}), ArgumentOutOfRangeError);
    }
    // The refusal must come before anything is stored: four refused requests leave nothing
    // pending.
    EXPECT_FALSE(Screen::ApplyPending());
    ExpectSize(Current(), 1280, 720, false);
    EXPECT_THROW(Screen::set_currentResolution(Resolution{1920, 1080, 0}), ArgumentOutOfRangeError);
}

TEST(ScreenTest, ResolutionsComeOutAscending) {
    EXPECT_TRUE(Screen::get_resolutions().empty());

    // Order is by width, then height, then the third value, so 1280x720 precedes 1280x1024 and the
    // 1920x1080 entry with 30 precedes the one with 60.
    Screen::set_resolutions(
        {{1920, 1080, 60}, {1280, 720, 60}, {1600, 900, 60}, {1280, 1024, 60}, {1920, 1080, 30}});
    const std::vector<Resolution> expected = {
        {1280, 720, 60}, {1280, 1024, 60}, {1600, 900, 60}, {1920, 1080, 30}, {1920, 1080, 60}};
    EXPECT_EQ(Screen::get_resolutions(), expected);

    // A bad entry keeps the list that was there.
    EXPECT_THROW(Screen::set_resolutions({{800, 600, 60}, {0, 0, 60}}), ArgumentOutOfRangeError);
    EXPECT_EQ(Screen::get_resolutions(), expected);
}

TEST(ScreenTest, CurrentResolutionFollowsTheDrawingAreaUntilTheHostReportsTheDisplay) {
    Screen::SetDrawingArea(1600, 900, false);
    EXPECT_EQ(Screen::get_currentResolution(), (Resolution{1600, 900, 60}));
    Screen::set_currentResolution(Resolution{2560, 1440, 144});
    Screen::SetDrawingArea(1280, 720, false);
    EXPECT_EQ(Screen::get_currentResolution(), (Resolution{2560, 1440, 144}));
}

TEST(ScreenTest, StaticsResetRestoresTheStartingScreen) {
    Screen::SetDrawingArea(640, 480, true);
    // Left pending on purpose: the reset must drop the request as well as the visible size.
    Screen::SetResolution(800, 600, true);
    Screen::set_resolutions({{800, 600, 60}});
    Screen::set_currentResolution(Resolution{800, 600, 75});

    StaticsRegistry::ResetAll();

    ExpectSize(Current(), 1280, 720, false);
    EXPECT_FALSE(Screen::ApplyPending());
    EXPECT_TRUE(Screen::get_resolutions().empty());
    EXPECT_EQ(Screen::get_currentResolution(), (Resolution{1280, 720, 60}));
}

}  // namespace
}  // namespace engine
