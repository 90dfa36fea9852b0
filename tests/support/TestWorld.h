// The headless test world: a player driven frame by frame with a test-chosen frame time and tick count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/Player.h"
#include "tests/support/ObjectBuilders.h"

namespace testkit {

/// A player with nothing but the frame loop (no window, input, audio or rendering). Make it on clean
/// statics (`WorldTest` does), before any script behaviour goes live.
class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    engine::Player& get_player() { return *player_; }

    /// Runs one frame of `dt` real seconds with `ticks` fixed steps (unset: the ticks-per-frame setting,
    /// else as many as the accumulated time gives). False once the player has quit.
    bool RunFrame(double dt, std::optional<int32_t> ticks = std::nullopt);
    /// Runs `count` frames the same way, stopping early after a quit; returns the frames run.
    int32_t RunFrames(int32_t count, double dt, std::optional<int32_t> ticksPerFrame = std::nullopt);
    /// Fixed steps forced on every frame that does not say otherwise (unset: from the accumulator).
    void set_ticksPerFrame(std::optional<int32_t> value) { ticksPerFrame_ = value; }

    /// Builds a scene as a loader does: a new scene, made active; the objects of `spec` (`BuildTree`
    /// syntax) made while nothing goes live; `populate` adds their components; then one activation batch
    /// over the roots, and `timeSinceLevelLoad` restarts.
    ObjectTree LoadScene(std::string name, std::string_view spec,
                         const std::function<void(const ObjectTree&)>& populate = {});

private:
    std::unique_ptr<engine::Player> player_;
    std::optional<int32_t> ticksPerFrame_;
};

/// A fresh process state (statics reset, clean object world, engine lines captured) and a `TestWorld`
/// per test; lines not taken with `TakeLog` fail the test.
class WorldTest : public ObjectWorldTest {
protected:
    void SetUp() override;
    void TearDown() override;
    TestWorld& world() { return *world_; }
    /// Starts over as a new test would (for tables of cases that each need a fresh world); fails the test
    /// on lines not taken so far.
    void RestartWorld();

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
