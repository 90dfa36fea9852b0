// The headless test world: a player driven frame by frame with a test-chosen frame time and tick count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/ScriptedClock.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/runtime/Player.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ObjectBuilders.h"
#include "tests/support/WorldState.h"

namespace testkit {

/// A player with the modules and frame phases the game executable has (`game::RegisterModuleTypes`,
/// `game::InstallModulePhases`), headless with the virtual audio output
/// (`engine::AudioSystem::get_virtualOutput()`) and scripted input (engine input and the input kit), on a
/// scripted clock, with the log captured. One at a time.
class TestWorld {
public:
    /// Resets every registered static (objects, scenes, settings, time, audio ...), clears the call
    /// journal, then installs the virtual audio output, the scripted clock, the log capture, the modules'
    /// types and a new player with their phases.
    TestWorld();
    /// Destroys the player (remaining coroutine frames go), ends the log capture (unclaimed Error,
    /// Assert and Exception entries fail the test), drops every object and puts the system clock back.
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    engine::Player& get_player() { return *player_; }
    /// Advanced by each frame's delta before the frame runs.
    engine::ScriptedClock& get_clock() { return clock_; }
    /// The input the frames take: add events per frame (frame 1 is the first frame run).
    engine::ScriptedInputSource& get_input() { return *input_; }
    /// Claim expected entries with `Expect`.
    engine::test::LogCapture& get_log() { return *log_; }
    /// The entries logged since the last call, as "<Type>: <condition>", claiming every entry so far.
    std::vector<std::string> TakeLog();

    /// Runs one frame of `dt` real seconds with `ticks` fixed steps (unset: the ticks-per-frame setting,
    /// else as many as the accumulated time gives). False once the player has quit.
    bool RunFrame(double dt, std::optional<int32_t> ticks = std::nullopt);
    /// Runs `count` frames the same way, stopping early after a quit; returns the frames run.
    int32_t RunFrames(int32_t count, double dt, std::optional<int32_t> ticksPerFrame = std::nullopt);
    /// Fixed steps forced on every frame that does not say otherwise (unset: from the accumulator).
    void set_ticksPerFrame(std::optional<int32_t> value) { ticksPerFrame_ = value; }

    /// The state after one frame: its number (1 for the first frame run), the state text and its hash.
    struct FrameState {
        int64_t frame = 0;
        uint64_t hash = 0;
        std::string text;
    };
    /// When on, each frame run appends its state (`WorldState::BuildText` with the contributors) to
    /// `get_frameStates()`: two runs of the same inputs must give the same list.
    void set_recordStates(bool value) { recordStates_ = value; }
    const std::vector<FrameState>& get_frameStates() const noexcept { return frameStates_; }
    /// Adds `name`'s lines to every recorded state text (game parts: the random generator's counters ...).
    void AddStateContributor(std::string name, std::function<std::string()> lines);

    /// Builds a scene as a loader does: a new scene, made active; the objects of `layout` (`BuildTree`
    /// syntax) made while nothing goes live; `populate` adds their components; then one activation batch
    /// over the roots, and `timeSinceLevelLoad` restarts.
    ObjectTree LoadScene(std::string name, std::string_view layout,
                         const std::function<void(const ObjectTree&)>& populate = {});

private:
    engine::ScriptedClock clock_;
    std::unique_ptr<engine::Clock::ScopedSource> clockSource_;
    std::unique_ptr<engine::test::LogCapture> log_;
    std::unique_ptr<engine::Player> player_;
    std::shared_ptr<engine::ScriptedInputSource> input_;
    std::optional<int32_t> ticksPerFrame_;
    size_t logTaken_ = 0;
    bool recordStates_ = false;
    int64_t framesRun_ = 0;
    std::vector<FrameState> frameStates_;
    std::vector<WorldState::Contributor> contributors_;
};

/// A `TestWorld` per test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { world_ = std::make_unique<TestWorld>(); }
    void TearDown() override { world_.reset(); }
    TestWorld& world() { return *world_; }
    std::vector<std::string> TakeLog() { return world_->TakeLog(); }
    /// Starts over as a new test would, for tables of cases that each need a fresh world.
    void RestartWorld() {
        world_.reset();
        world_ = std::make_unique<TestWorld>();
    }

private:
    std::unique_ptr<TestWorld> world_;
};

/// A journal behaviour that also records the frame and application callbacks (`Start`, `FixedUpdate`,
/// `Update`, `LateUpdate`, `OnApplicationQuit`, `OnApplicationFocus(b)`, `OnApplicationPause(b)`).
class FrameJournalBehaviour : public JournalBehaviour {
    ENGINE_TYPE(FrameJournalBehaviour, JournalBehaviour, "Test.FrameJournalBehaviour")

public:
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationFocus(bool hasFocus) override {
        Note(hasFocus ? "OnApplicationFocus(True)" : "OnApplicationFocus(False)");
    }
    void OnApplicationPause(bool paused) override {
        Note(paused ? "OnApplicationPause(True)" : "OnApplicationPause(False)");
    }
};

}  // namespace testkit
