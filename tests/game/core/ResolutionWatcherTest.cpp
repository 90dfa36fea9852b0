// The resolution watcher in a headless player: which screen changes call its callback, and when.
#include "game/core/ResolutionWatcher.h"

#include <gtest/gtest.h>

#include "engine/system/Screen.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

class ResolutionWatcherTest : public testkit::WorldTest {
protected:
    // A watcher started on a full-screen 1334 x 750 display at 60 Hz.
    engine::Ref<ResolutionWatcher> StartWatcher() {
        engine::Screen::SetDrawingArea(1334, 750, true);
        engine::Screen::set_currentResolution({1334, 750, 60});
        engine::Ref<ResolutionWatcher> watcher;
        world().LoadScene("Main", "Root", [&](const testkit::ObjectTree& tree) {
            watcher = tree.Add<ResolutionWatcher>("Root");
        });
        world().RunFrame(0.02);
        return watcher;
    }
    int calls = 0;
};

TEST_F(ResolutionWatcherTest, SizeAndFullScreenChangesCallOnceOnTheNextFrame) {
    engine::Ref<ResolutionWatcher> watcher = StartWatcher();
    watcher->set_OnChanged([this] { ++calls; });
    world().RunFrame(0.02);
    EXPECT_EQ(calls, 0);  // nothing at start-up

    engine::Screen::set_currentResolution({750, 1334, 60});  // the device turned
    EXPECT_EQ(calls, 0);
    world().RunFrame(0.02);
    EXPECT_EQ(calls, 1);
    world().RunFrames(3, 0.02);
    EXPECT_EQ(calls, 1);

    engine::Screen::set_fullScreen(false);  // applies at the next frame start, same size
    world().RunFrame(0.02);
    EXPECT_EQ(calls, 2);

    engine::Screen::set_currentResolution({750, 1334, 30});  // the refresh rate alone
    world().RunFrames(2, 0.02);
    EXPECT_EQ(calls, 2);

    watcher->NotifyNow();
    EXPECT_EQ(calls, 3);
}

TEST_F(ResolutionWatcherTest, WithoutACallbackAChangeIsRecordedSilently) {
    engine::Ref<ResolutionWatcher> watcher = StartWatcher();
    watcher->NotifyNow();
    engine::Screen::set_currentResolution({1920, 1080, 60});
    world().RunFrame(0.02);

    watcher->set_OnChanged([this] { ++calls; });
    world().RunFrames(2, 0.02);
    EXPECT_EQ(calls, 0);  // the change was taken in without a call

    watcher->set_OnChanged({});
    engine::Screen::set_currentResolution({1280, 720, 60});
    world().RunFrame(0.02);
    EXPECT_EQ(calls, 0);  // replaced by an empty callback
}

}  // namespace
}  // namespace game
