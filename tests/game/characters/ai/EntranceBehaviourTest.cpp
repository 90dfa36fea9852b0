// The entrances: the hidden start's facing, glide and release, the script's steps, the hidden variant's
// visibility, and the default entrance a spawner sets and switches to.
#include "game/characters/ai/EntranceBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "game/characters/GroundShadow.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/HiddenEntranceBehaviour.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;

// Definitions hold the behaviour type as a plain integer, hence the casts from the enum.
constexpr int32_t kEntrance = static_cast<int32_t>(BehaviourType::Entrance);
constexpr int32_t kHiddenEntrance = static_cast<int32_t>(BehaviourType::HiddenEntrance);

// BuildEntrance sets up a single entrance, and the tests start it by hand, tick the world and
// compare the unit with three snapshots: Held, Released and Visible. Half a second of script time
// is 25 ticks, which is how the tick counts below follow from the scripts.
class EntranceBehaviourTest : public UnitTest {
protected:
    /// Grunt (its animator overriding the "Alert" clip, one second) has one entrance of `type` on the entry
    /// named `BehaviourController::DefaultBehaviourName` with `script`; with `hidden` it starts hidden from
    /// "Point" at (5, 2) turned by `yaw` degrees about y, gliding 0.5 s.
    void BuildEntrance(const std::string& script, bool hidden, int32_t type = kEntrance, float yaw = 0.0f) {
        // Without walking speed, a change of position comes from the entrance's glide.
        gruntParts.character.moveSpeed = 0.0f;
        gruntParts.alertSeconds = 1.0f;  // the one clip of its own: "Alert"
        Build(
            [&](const testkit::ObjectTree& t) {
                t["Point"]->get_transform()->set_position({5.0f, 2.0f, 0.0f});
                t["Point"]->get_transform()->set_rotation(engine::Quaternion::Euler({0.0f, yaw, 0.0f}));
                EntranceSettings entry;
                // Assigns just the base part of the entry; the entrance's own fields keep their
                // defaults until the lines below set them.
                static_cast<BehaviourSettings&>(entry) =
                    Settings(BehaviourController::DefaultBehaviourName, 1.5f);
                entry.hiddenStart = hidden;
                entry.startPoint = t["Point"]->get_transform();
                entry.moveSeconds = 0.5f;
                entry.script = script;
                const Ref<BehaviourController> controller = t["Grunt"]->GetComponent<BehaviourController>();
                controller->entranceSettings.push_back(entry);
                // The name links the definition to the entry above, and it is also the one
                // SwitchToDefaultBehaviour and SetDefaultScript are tested with.
                controller->definitions = {{type, BehaviourController::DefaultBehaviourName}};
            },
            "", "Point");
        self = scene.tree["Grunt"]->GetComponent<Character>();
        grunt->target = scene.tree["Hero"];
    }
    bool Playing(const char* state) const {
        return self->animator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    EntranceBehaviour& Entrance() { return dynamic_cast<EntranceBehaviour&>(*grunt->behaviours[0]); }
    /// Whether the character, its collisions and its free movement are back (none of them held).
    bool Released() const {
        // Held is not simply the opposite: with the three flags mixed, both Released and Held are
        // false, so a partial release fails either check.
        return self->collisionsEnabled && !self->motionActive &&
               self->GetComponent<GroundShadow>()->get_enabled();
    }
    bool Held() const {
        return !self->collisionsEnabled && self->motionActive &&
               !self->GetComponent<GroundShadow>()->get_enabled();
    }
    /// Whether the body is drawn and the unit can be hit.
    bool Visible() const {
        const Ref<engine::GameObject> unit = scene.tree["Grunt"];
        // The ground shadow counts here as well as in Held, so a held unit is never Visible even
        // when its body is drawn.
        return self->bodyObject->GetComponent<engine::Renderer>()->get_enabled() &&
               unit->GetComponent<Vitals>()->get_enabled() &&
               unit->GetComponent<engine::Collider2D>()->get_enabled() &&
               self->GetComponent<GroundShadow>()->get_enabled();
    }

    Ref<Character> self;
};

TEST_F(EntranceBehaviourTest, AHiddenStartFacesTheStartPointsWayAndGlidesThere) {
    struct Case {
        float yaw;
        bool facingLeft;
    };
    // The yaws 0 and 45 face right, 180 and 270 face left. The ten-second script keeps the
    // entrance running during the checks.
    for (const Case& c : {Case{0.0f, false}, Case{45.0f, false}, Case{180.0f, true}, Case{270.0f, true}}) {
        SCOPED_TRACE(c.yaw);
        RestartWorld();
        Prepare();
        BuildEntrance("10", true, kEntrance, c.yaw);
        self->ApplyFacing(c.facingLeft);  // the other way first
        Entrance().Start();
        EXPECT_EQ(self->get_FacingLeft(), c.facingLeft);
        EXPECT_TRUE(Held());
        EXPECT_TRUE(Entrance().hiddenActive);
    }
    // Runs on with the unit of the last case. Thirty ticks are 0.6 s, a little more than the 0.5 s
    // glide.
    Tick(30);
    const engine::Vector3 at = scene.tree["Grunt"]->get_transform()->get_position();
    EXPECT_NEAR(at.x, 5.0f, 0.01f);
    EXPECT_NEAR(at.y, 2.0f, 0.01f);
}

TEST_F(EntranceBehaviourTest, TheShowWordReleasesAHiddenStartAfterTheWaitBeforeIt) {
    // The wait of 0.2 s is ten ticks: still held after nine, released on the tenth. The trailing
    // 10 keeps the script going, so the release must come from Show and not from the end of the
    // script.
    BuildEntrance("0.2,Show,10", true);
    Entrance().Start();
    Tick(9);
    EXPECT_TRUE(Held());
    Tick();
    EXPECT_TRUE(Released());
    EXPECT_FALSE(Entrance().hiddenActive);
    EXPECT_FALSE(Entrance().IsFinished());
}

TEST_F(EntranceBehaviourTest, TheShowWordWithoutAHiddenStartDoesNothing) {
    BuildEntrance("Show", false);
    // Collisions and motion are put in the held state by hand, so a Show that released the unit
    // anyway would change the flags checked below.
    self->SetCollisionsEnabled(false);
    self->GlideTo(false, 1.0f, 0.0f, 0.0f, 1.0f);
    Entrance().Start();
    EXPECT_TRUE(Entrance().IsFinished());
    EXPECT_FALSE(self->collisionsEnabled);
    EXPECT_TRUE(self->motionActive);
}

TEST_F(EntranceBehaviourTest, AnAnimationStepPlaysOnlyAnOverriddenClipAndIsWaitedOut) {
    // Alert lasts one second, about 50 ticks: after 41 ticks in all the script is still waiting,
    // after 61 it has ended.
    BuildEntrance("Spin,Alert", false);
    Entrance().Start();
    Tick();
    EXPECT_TRUE(Playing("Alert")) << "Spin has no clip of its own: skipped";
    Tick(40);
    EXPECT_FALSE(Entrance().IsFinished());
    Tick(20);
    EXPECT_TRUE(Entrance().IsFinished());
}

TEST_F(EntranceBehaviourTest, TheHiddenVariantStaysInvisibleUntilItsFirstAnimationStep) {
    // The hidden start is off here, so the invisibility comes from the behaviour type alone. The
    // 0.1 s wait takes the five ticks before Alert is asked for.
    BuildEntrance("Spin,0.1,Alert,10", false, kHiddenEntrance);
    Entrance().Start();
    EXPECT_FALSE(Visible());
    Tick(5);
    EXPECT_FALSE(Visible()) << "the move is asked for, its step has not begun";
    Tick();
    EXPECT_TRUE(Visible());
}

TEST_F(EntranceBehaviourTest, AHiddenScriptWithoutTheShowWordIsReleasedWhenItStops) {
    for (const int32_t type : {kEntrance, kHiddenEntrance}) {
        SCOPED_TRACE(type);
        RestartWorld();
        Prepare();
        BuildEntrance("0.1", true, type);
        Entrance().Start();
        Tick(6);
        ASSERT_TRUE(Entrance().IsFinished());
        // Reaching the end of the script releases nothing; the unit stays held until Stop, which
        // gives back collisions, movement and visibility for both types.
        EXPECT_TRUE(Held());
        Entrance().Stop();
        EXPECT_TRUE(Released());
        EXPECT_TRUE(Visible());
    }
}

TEST_F(EntranceBehaviourTest, AnAnimationStepAfterTheShowWordDoesNotLeaveTheUnitGliding) {
    BuildEntrance("0.1,Show,Alert", true);
    Entrance().Start();
    Tick(5);
    EXPECT_TRUE(Released());
    Tick(2);
    EXPECT_TRUE(self->motionActive) << "the step glides to the start point again";
    // Enough ticks for the one-second Alert to be waited out.
    Tick(60);
    ASSERT_TRUE(Entrance().IsFinished());
    // Show has already released the unit once, so Stop must still clear the motion that the later
    // step turned on again.
    Entrance().Stop();
    EXPECT_TRUE(Released());
}

TEST_F(EntranceBehaviourTest, AHurtStopsTheEntranceUnlessTheUnitIsDead) {
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead);
        RestartWorld();
        Prepare();
        BuildEntrance("10", true);
        Entrance().Start();
        // Set before OnHurt, so that the hurt already finds the unit dead; in that case the
        // entrance keeps running and the unit stays held.
        scene.tree["Grunt"]->GetComponent<Vitals>()->Dead = dead;
        grunt->OnHurt();
        EXPECT_EQ(Entrance().IsFinished(), !dead);
        EXPECT_EQ(Released(), !dead);
    }
}

TEST_F(EntranceBehaviourTest, ASpawnersDefaultScriptRunsOnceUntilTheControllerIsReset) {
    BuildEntrance("10", false);
    // Replaces the entry's "10" for this run. The old script would only wait, so seeing Alert play
    // proves the new one is in use.
    grunt->SetDefaultScript("Alert");
    grunt->SwitchToDefaultBehaviour();
    ASSERT_EQ(grunt->currentIndex, 0);
    Tick();
    EXPECT_TRUE(Playing("Alert"));
    // Started through the controller, unlike the tests above, so the controller also stops the
    // entrance when it ends and the index falls back to -1.
    Tick(60);
    EXPECT_EQ(grunt->currentIndex, -1) << "finished and stopped";
    EXPECT_FALSE(Entrance().CanStart()) << "once";

    // The reset brings back the entry's own script and lifts the block on a second run.
    grunt->ResetState();
    EXPECT_EQ(Entrance().settings->script, "10");
    EXPECT_TRUE(Entrance().CanStart());
}

}  // namespace
}  // namespace game
