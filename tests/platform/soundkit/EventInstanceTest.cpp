// Instances over frames on the virtual output: starting, playing, ending, fading stops, release, freed
// handles, unknown paths, parameters, pause, snapshots lowering music, the live count.
#include "platform/soundkit/EventInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/soundkit/EventNotFoundError.h"
#include "platform/soundkit/RuntimeManager.h"
#include "tests/platform/soundkit/SoundkitKit.h"

namespace soundkit {
namespace {

using Rows = std::vector<std::string>;

// Pins down how an event instance behaves by stepping a test world in frames of 0.1 s and reading
// back its state name and the peak level of the last mixed frame. The usual path is create, start,
// run frames, stop, release, with the handle answering InvalidHandle once its slot has been freed.
// Starting shows up as Playing after a frame has run, while an immediate stop changes the state at
// once. Peaks are rounded to thousandths by the kit, which is why exact comparisons such as 0.5 or
// 0.8 work. Live counts are checked at the end of several tests to catch slots that were never
// given back.
class EventInstanceTest : public testkit::SoundkitTest {
protected:
    /// Runs `count` frames of 0.1 s, noting the instance's state after each.
    Rows States(const EventInstance& instance, int count) {
        Rows rows;
        for (int i = 0; i < count; ++i) {
            world().RunFrame(0.1);
            rows.push_back(State(instance));
        }
        return rows;
    }
};

TEST_F(EventInstanceTest, AOneShotStartsPlaysAndEndsWithItsSound) {
    EventInstance hit = RuntimeManager::CreateInstance("sfx/hit");
    EXPECT_TRUE(hit.isValid());
    EXPECT_EQ(State(hit), "Stopped");
    EXPECT_EQ(hit.start(), Result::Ok);
    // start() alone does not make the instance play: it waits in Starting until the next frame
    // picks it up.
    EXPECT_EQ(State(hit), "Starting");
    world().RunFrame(0.1);
    EXPECT_EQ(State(hit), "Playing");
    EXPECT_EQ(Peak(), 0.5);
    // The sound is over by the second frame of its life. The instance was never released, so it
    // rests in Stopped and keeps its slot.
    EXPECT_EQ(States(hit, 2), (Rows{"Stopped", "Stopped"}));
    EXPECT_EQ(Peak(), 0.0);
    EXPECT_EQ(hit.start(), Result::Ok);  // a stopped instance starts over
    EXPECT_EQ(States(hit, 1), (Rows{"Playing"}));
}

TEST_F(EventInstanceTest, AFadingStopPassesThroughStoppingForTheFadeOutAndAnImmediateOneDoesNot) {
    EventInstance engineLoop = Started("sfx/engine");
    // Six frames are three times as long as the one-shot needed to end, so Playing throughout
    // shows that this event loops.
    EXPECT_EQ(States(engineLoop, 6), (Rows(6, "Playing")));
    EXPECT_EQ(engineLoop.stop(StopMode::AllowFadeOut), Result::Ok);
    EXPECT_EQ(State(engineLoop), "Stopping");
    std::vector<double> peaks;
    Rows rows;
    for (int i = 0; i < 4; ++i) {
        world().RunFrame(0.1);
        rows.push_back(State(engineLoop));
        peaks.push_back(Peak());
    }
    // The fade takes two frames in Stopping and has ended by the third. Its length belongs to the
    // event, not to the stop call.
    EXPECT_EQ(rows, (Rows{"Stopping", "Stopping", "Stopped", "Stopped"}));
    EXPECT_GT(peaks[0], peaks[1]);
    // Two thirds of the full 0.5 is about 0.333. The extra 0.001 leaves room for the rounding in
    // Peak().
    EXPECT_LE(peaks[1], 0.5 * 2.0 / 3.0 + 0.001);
    EXPECT_EQ(peaks[3], 0.0);

    EventInstance silent = Started("sfx/silent");
    world().RunFrame(0.1);
    silent.stop(StopMode::AllowFadeOut);
    // This event's fade is shorter than the engine loop's: one frame in Stopping, then Stopped.
    // The state has to advance even with no audible level to follow.
    EXPECT_EQ(States(silent, 2), (Rows{"Stopping", "Stopped"}));

    EventInstance again = Started("sfx/engine");
    world().RunFrame(0.1);
    again.stop(StopMode::Immediate);
    // Read before any frame runs, so an immediate stop must change the state inside the call
    // itself.
    EXPECT_EQ(State(again), "Stopped");
    world().RunFrame(0.1);
    EXPECT_EQ(Peak(), 0.0);
}

TEST_F(EventInstanceTest, AReleasedInstancePlaysOnThenFreesItselfAndItsHandleAnswersInvalidHandle) {
    EventInstance loop = Started("sfx/engine");
    EventInstance oneShot = Started("sfx/hit");
    EventInstance unstarted = RuntimeManager::CreateInstance("sfx/hit");
    EXPECT_EQ(RuntimeManager::get_liveInstanceCount(), 3);
    // All three are released before a frame has run, so the two started ones are still Starting.
    // Release must not cut them off, and the one that never started has nothing to wait for.
    loop.release();
    oneShot.release();
    unstarted.release();
    EXPECT_EQ(States(loop, 3), (Rows{"Playing", "Playing", "Playing"}));
    EXPECT_FALSE(oneShot.isValid());
    EXPECT_FALSE(unstarted.isValid());
    // After three frames the one-shot has ended and freed itself, and the unstarted instance is
    // gone too. The loop still holds its slot because nothing has stopped it.
    EXPECT_EQ(RuntimeManager::get_liveInstanceCount(), 1);

    loop.stop(StopMode::AllowFadeOut);
    // The third frame gives InvalidHandle where an unreleased instance would give Stopped: a
    // released instance is freed in the same frame in which its fade ends.
    EXPECT_EQ(States(loop, 3), (Rows{"Stopping", "Stopping", "InvalidHandle"}));
    EXPECT_EQ(RuntimeManager::get_liveInstanceCount(), 0);
    float volume = -1.0f;
    EXPECT_EQ(loop.setVolume(0.5f), Result::InvalidHandle);
    EXPECT_EQ(loop.getVolume(volume), Result::InvalidHandle);
    // A failed getter leaves the output argument alone, so the -1 set beforehand survives.
    EXPECT_EQ(volume, -1.0f);
    EXPECT_EQ(loop.start(), Result::InvalidHandle);
    EXPECT_EQ(loop.stop(StopMode::Immediate), Result::InvalidHandle);
    EXPECT_EQ(loop.release(), Result::InvalidHandle);

    // The freed slot serves a new instance; the old handle stays dead.
    const EventInstance fresh = RuntimeManager::CreateInstance("sfx/engine");
    // All three slots are free by now. The loop was the first created and the last freed, and the
    // new instance must land in its slot. Equal indices with a dead old handle show that validity
    // rests on more than the index.
    EXPECT_EQ(fresh.get_index(), loop.get_index());
    EXPECT_FALSE(loop.isValid());
    EXPECT_EQ(State(EventInstance()), "InvalidHandle");
}

TEST_F(EventInstanceTest, AnUnknownPathRaisesNamingIt) {
    try {
        RuntimeManager::CreateInstance("sfx/missing");
        // FAIL() returns from the test, so reaching it reports the missing exception and skips the
        // checks below.
        FAIL() << "no error";
    } catch (const EventNotFoundError& error) {
        EXPECT_EQ(error.get_path(), "sfx/missing");
        EXPECT_NE(std::string(error.what()).find("'sfx/missing'"), std::string::npos);
    }
    EXPECT_THROW(RuntimeManager::GetEventDescription("music/lvl"), EventNotFoundError);
    // A failed creation must not leave a slot occupied.
    EXPECT_EQ(RuntimeManager::get_liveInstanceCount(), 0);
}

TEST_F(EventInstanceTest, ParametersClampToTheirRangeAndUndeclaredOnesChangeNothing) {
    EventInstance music = RuntimeManager::CreateInstance("music/level");
    float value = -1.0f;
    EXPECT_EQ(music.getParameterValue("Intensity", value), Result::Ok);
    // The declared default is readable before the instance has been started.
    EXPECT_EQ(value, 10.0f);
    struct Case {
        const char* name;
        float set;
        Result result;
        float after;
    };
    // The rows run in order on one instance, so each expected value builds on the row before. The
    // 500 clamps to 100 and the -3 to 0; NaN and the undeclared name are then refused, which
    // leaves that 0 in place.
    const Case cases[] = {
        {"Intensity", 50.0f, Result::Ok, 50.0f},          {"Intensity", 500.0f, Result::Ok, 100.0f},
        {"Intensity", -3.0f, Result::Ok, 0.0f},           {"Intensity", NAN, Result::InvalidParameter, 0.0f},
        {"Danger", 5.0f, Result::InvalidParameter, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(music.setParameterValue(c.name, c.set), c.result);
        // Reads Intensity whatever name the row set, which is how the Danger row shows that a
        // refused call did not touch another parameter.
        EXPECT_EQ(music.getParameterValue("Intensity", value), Result::Ok);
        EXPECT_EQ(value, c.after);
    }
    EXPECT_EQ(music.getParameterValue("Danger", value), Result::InvalidParameter);
    // An infinite volume is refused outright, unlike an out-of-range parameter, which is clamped.
    EXPECT_EQ(music.setVolume(INFINITY), Result::InvalidParameter);
}

TEST_F(EventInstanceTest, APausedInstanceKeepsPlayingStateAndFallsSilent) {
    EventInstance music = Started("music/level");
    world().RunFrame(0.1);
    EXPECT_EQ(Peak(), 0.8);
    music.setPaused(true);
    bool paused = false;
    EXPECT_EQ(music.getPaused(paused), Result::Ok);
    EXPECT_TRUE(paused);
    EXPECT_EQ(States(music, 2), (Rows{"Playing", "Playing"}));
    EXPECT_EQ(Peak(), 0.0);
    // Resuming and halving the volume both take effect in the next frame: 0.8 times 0.5 gives 0.4.
    music.setPaused(false);
    music.setVolume(0.5f);
    world().RunFrame(0.1);
    EXPECT_EQ(Peak(), 0.4);
}

TEST_F(EventInstanceTest, APlayingSnapshotLowersMusicOnlyAndRestoresItOverItsFade) {
    EventInstance music = Started("music/level");
    EventInstance effect = Started("sfx/engine");
    // Muting the effect leaves the music as the sole contributor, so the peak measures the music's
    // level directly.
    effect.setVolume(0.0f);
    world().RunFrame(0.1);
    EXPECT_EQ(Peak(), 0.8);
    EventInstance pause = Started("snap/pause");
    world().RunFrame(0.1);
    // The snapshot reaches full strength within one frame and cuts the music to a quarter, from
    // 0.8 to 0.2.
    EXPECT_EQ(Peak(), 0.2);
    // Swaps which of the two is audible while the snapshot stays active, so the peak now measures
    // the effect. Lines further down swap them back before the fade is measured.
    music.setVolume(0.0f);
    effect.setVolume(1.0f);
    world().RunFrame(0.1);
    EXPECT_EQ(Peak(), 0.5);  // effects keep their level
    effect.setVolume(0.0f);
    music.setVolume(1.0f);

    pause.stop(StopMode::AllowFadeOut);
    std::vector<double> peaks;
    Rows rows;
    for (int i = 0; i < 6; ++i) {
        world().RunFrame(0.1);
        rows.push_back(State(pause));
        peaks.push_back(Peak());
    }
    // The snapshot's own fade spends three frames in Stopping.
    EXPECT_EQ(rows, (Rows{"Stopping", "Stopping", "Stopping", "Stopped", "Stopped", "Stopped"}));
    for (size_t i = 1; i < peaks.size(); ++i) {
        EXPECT_GE(peaks[i], peaks[i - 1]);
    }
    // The first frame may still sit at 0.2, but by the second the music must have begun to rise.
    // The loop above allows level stretches and forbids dips.
    EXPECT_GT(peaks[1], 0.2);
    EXPECT_EQ(peaks.back(), 0.8);

    // The snapshot has already stopped by itself; stopping it again is harmless here. The frame
    // after the releases is what frees the slots.
    for (EventInstance* instance : {&music, &effect, &pause}) {
        instance->stop(StopMode::Immediate);
        instance->release();
    }
    world().RunFrame(0.1);
    EXPECT_EQ(RuntimeManager::get_liveInstanceCount(), 0);
}

TEST_F(EventInstanceTest, DescriptionsAnswerTheBanksFlags) {
    struct Case {
        const char* path;
        bool oneShot;
        bool is3D;
        bool snapshot;
    };
    const Case cases[] = {{"music/level", false, false, false},
                          {"sfx/hit", true, true, false},
                          {"snap/pause", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const EventInstance instance = RuntimeManager::CreateInstance(c.path);
        EventDescription description;
        ASSERT_EQ(instance.getDescription(description), Result::Ok);
        // Each output starts as the opposite of the expected answer, so a getter that returns Ok
        // without writing its result fails the comparison.
        bool oneShot = !c.oneShot;
        bool is3D = !c.is3D;
        bool snapshot = !c.snapshot;
        std::string path;
        EXPECT_EQ(description.isOneshot(oneShot), Result::Ok);
        EXPECT_EQ(description.is3D(is3D), Result::Ok);
        EXPECT_EQ(description.isSnapshot(snapshot), Result::Ok);
        EXPECT_EQ(description.getPath(path), Result::Ok);
        EXPECT_EQ((std::vector<bool>{oneShot, is3D, snapshot}),
                  (std::vector<bool>{c.oneShot, c.is3D, c.snapshot}));
        EXPECT_EQ(path, c.path);
    }
    bool flag = false;
    EXPECT_EQ(EventDescription().isOneshot(flag), Result::InvalidHandle);
    ParameterDefinition parameter;
    EXPECT_EQ(RuntimeManager::GetEventDescription("music/level").getParameter("Intensity", parameter),
              Result::Ok);
    // The same upper bound that the clamping test meets when it sets 500.
    EXPECT_EQ(parameter.max, 100.0f);
    EXPECT_EQ(RuntimeManager::GetEventDescription("music/level").getParameter("Danger", parameter),
              Result::InvalidParameter);
}

TEST_F(EventInstanceTest, AThreeDimensionalPlaceIsStoredAsGiven) {
    EventInstance hit = RuntimeManager::CreateInstance("sfx/hit");
    Attributes3D place;
    place.position = engine::Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(hit.set3DAttributes(place), Result::Ok);
    Attributes3D read;
    EXPECT_EQ(hit.get3DAttributes(read), Result::Ok);
    EXPECT_EQ(read.position, place.position);
    // The up vector was never set here, so this checks the default of Attributes3D as it comes
    // back from the instance.
    EXPECT_EQ(read.up, engine::Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(EventInstanceTest, TheNullBackEndRecordsTheMiddlewareCalls) {
    engine::AudioSystem::UseNullOutput();
    EventInstance hit = RuntimeManager::CreateInstance("sfx/hit");
    hit.setVolume(0.5f);
    // The event declares no such parameter. The refused call is absent from the recorded list
    // below, so the log holds accepted calls.
    hit.setParameterValue("Nope", 1.0f);
    hit.start();
    hit.release();
    // Instances must still end and free themselves when no sound is produced, so the released
    // one-shot is gone after 0.3 s.
    world().RunFrames(3, 0.1);
    EXPECT_FALSE(hit.isValid());
    EXPECT_EQ(engine::AudioSystem::TakeCalls(),
              (Rows{"RuntimeManager.CreateInstance 'sfx/hit'", "EventInstance.setVolume 'sfx/hit' 0.5",
                    "EventInstance.start 'sfx/hit'", "EventInstance.release 'sfx/hit'"}));
}

}  // namespace
}  // namespace soundkit
