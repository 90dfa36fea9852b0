// The headless test world and its fixture.
#include "tests/support/TestWorld.h"

#include <utility>

#include "engine/base/StaticsRegistry.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"
#include "engine/runtime/Time.h"

namespace testkit {

TestWorld::TestWorld() : player_(std::make_unique<engine::Player>()) {}

TestWorld::~TestWorld() = default;

bool TestWorld::RunFrame(double dt, std::optional<int32_t> ticks) {
    engine::FrameInput input;
    input.realDelta = dt;
    input.fixedSteps = ticks.has_value() ? ticks : ticksPerFrame_;
    return player_->RunFrame(input);
}

int32_t TestWorld::RunFrames(int32_t count, double dt, std::optional<int32_t> ticksPerFrame) {
    int32_t run = 0;
    while (run < count && !player_->get_hasQuit()) {
        ++run;
        RunFrame(dt, ticksPerFrame);
    }
    return run;
}

ObjectTree TestWorld::LoadScene(std::string name, std::string_view spec,
                                const std::function<void(const ObjectTree&)>& populate) {
    const engine::Scene scene = engine::SceneList::Create(std::move(name));
    engine::SceneList::set_activeScene(scene);
    ObjectTree tree;
    {
        engine::ActivationSuspension building;
        tree = BuildTree(spec);
        if (populate) {
            populate(tree);
        }
    }
    engine::Lifecycle::RunActivationBatch(tree.get_roots());
    engine::Time::MarkLevelLoaded();
    return tree;
}

void WorldTest::SetUp() {
    engine::StaticsRegistry::ResetAll();
    ObjectWorldTest::SetUp();
    world_ = std::make_unique<TestWorld>();
}

void WorldTest::TearDown() {
    world_.reset();
    ObjectWorldTest::TearDown();
}

void WorldTest::RestartWorld() {
    WorldTest::TearDown();
    WorldTest::SetUp();
}

}  // namespace testkit
