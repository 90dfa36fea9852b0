// The headless test world.
#include "tests/support/TestWorld.h"

#include <utility>

#include "app/EngineModules.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/LogType.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/input/Input.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"
#include "engine/runtime/Time.h"
#include "platform/inputkit/InputManager.h"

namespace testkit {

TestWorld::TestWorld() {
    // The reset must come first, or it would undo the installations that follow.
    engine::StaticsRegistry::ResetAll();
    CallJournal::Clear();
    engine::AudioSystem::UseVirtualOutput();
    clockSource_ = std::make_unique<engine::Clock::ScopedSource>(clock_);
    log_ = std::make_unique<engine::test::LogCapture>();
    game::RegisterModuleTypes();
    player_ = std::make_unique<engine::Player>();
    game::InstallModulePhases(*player_);
    input_ = std::make_shared<engine::ScriptedInputSource>();
    engine::Input::set_source(input_);
}

TestWorld::~TestWorld() {
    // The player goes first, while the input, log capture and scripted clock it ran with are still
    // in place. The journal is cleared only after Lifecycle::Reset, so callbacks noted while
    // objects are dropped don't reach the next test.
    player_.reset();
    engine::Input::Reset();
    inputkit::InputManager::Reset();
    log_.reset();
    engine::Lifecycle::Reset();
    CallJournal::Clear();
    clockSource_.reset();
}

std::vector<std::string> TestWorld::TakeLog() {
    const std::vector<engine::LogEntry> entries = log_->get_Entries();
    for (engine::LogType type : {engine::LogType::Error, engine::LogType::Assert, engine::LogType::Warning,
                                 engine::LogType::Log, engine::LogType::Exception}) {
        log_->Expect(type, "");
    }
    std::vector<std::string> lines;
    // logTaken_ is the index of the first entry not yet returned. With 5 entries and logTaken_ at
    // 3, entries 3 and 4 are returned and it moves to 5.
    for (size_t i = logTaken_; i < entries.size(); ++i) {
        lines.push_back(engine::EnumName(entries[i].type) + ": " + entries[i].condition);
    }
    logTaken_ = entries.size();
    return lines;
}

bool TestWorld::RunFrame(double dt, std::optional<int32_t> ticks) {
    clock_.Advance(engine::Time::SecondsToMicros(dt));
    engine::FrameInput input;
    input.realDelta = dt;
    // An explicit 0 counts as set and forces a frame without fixed steps; only an unset value
    // falls back to ticksPerFrame_.
    input.fixedSteps = ticks.has_value() ? ticks : ticksPerFrame_;
    const bool running = player_->RunFrame(input);
    ++framesRun_;
    // The state is recorded after the frame has run, also for the frame that returns false.
    if (recordStates_) {
        const std::string text = WorldState::BuildText(contributors_);
        frameStates_.push_back(FrameState{framesRun_, WorldState::Hash(text), text});
    }
    return running;
}

void TestWorld::AddStateContributor(std::string name, std::function<std::string()> lines) {
    contributors_.emplace_back(std::move(name), std::move(lines));
}

int32_t TestWorld::RunFrames(int32_t count, double dt, std::optional<int32_t> ticksPerFrame) {
    int32_t run = 0;
    // The quit is checked before each frame, so the frame that quits is still counted: a quit
    // during frame 3 of 10 returns 3.
    while (run < count && !player_->get_hasQuit()) {
        ++run;
        RunFrame(dt, ticksPerFrame);
    }
    return run;
}

ObjectTree TestWorld::LoadScene(std::string name, std::string_view layout,
                                const std::function<void(const ObjectTree&)>& populate) {
    const engine::Scene scene = engine::SceneList::Create(std::move(name));
    engine::SceneList::set_activeScene(scene);
    ObjectTree tree;
    {
        // The inner scope ends the suspension before the activation batch runs, so components
        // added by populate are in place before anything goes live.
        engine::ActivationSuspension building;
        tree = BuildTree(layout);
        if (populate) {
            populate(tree);
        }
    }
    engine::Lifecycle::RunActivationBatch(tree.get_roots());
    // Marked after the batch, so callbacks run by it come before the restart of the level time.
    engine::Time::MarkLevelLoaded();
    return tree;
}

}  // namespace testkit
