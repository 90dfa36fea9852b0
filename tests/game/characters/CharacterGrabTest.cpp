// Being held and let go: the parent, drawing order, gravity and release speed restored, the release
// trigger, and the calls that change nothing.
#include "game/characters/Character.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/object/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameRoot.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

/// The kit's controller with a layer "Grip" that goes from "Held" to "Freed" on the release trigger.
Ref<engine::AnimatorController> GripController() {
    // The kit's controller already carries the layer read as index 0, so the grip layer added
    // below becomes index 1, the one `Freed` reads.
    Ref<engine::AnimatorController> controller = testkit::CharacterController();
    controller->AddParameter(Character::kReleasedTrigger, engine::AnimatorControllerParameterType::Trigger);
    engine::AnimatorControllerLayer grip;
    grip.name = "Grip";
    grip.defaultState = "Held";
    for (const char* name : {"Held", "Freed"}) {
        engine::AnimatorState state;
        state.name = name;
        grip.states.push_back(state);
    }
    engine::AnimatorStateTransition freed;
    freed.destinationState = "Freed";
    // Without this the any-state transition could enter "Freed" again from "Freed" itself.
    freed.canTransitionToSelf = false;
    engine::AnimatorCondition released;
    released.mode = engine::AnimatorConditionMode::If;
    released.parameter = Character::kReleasedTrigger;
    freed.conditions.push_back(released);
    grip.anyStateTransitions.push_back(freed);
    controller->AddLayer(grip);
    return controller;
}

class CharacterGrabTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        scene =
            testkit::LoadCoreScene(world(), "Rig(Camera)", "Home Holder " + testkit::CharacterLayout("Hero"),
                                   [](const testkit::ObjectTree& t) {
                                       testkit::AddCameraRig(t, "Rig", "Camera");
                                       testkit::CharacterParts parts;
                                       parts.controller = GripController();
                                       testkit::AddCharacter(t, "Hero", parts);
                                       t["Hero"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
                                       t["Holder"]->get_transform()->set_position({2.0f, 4.0f, 0.0f});
                                   });
        hero = scene.tree["Hero"]->GetComponent<Character>();
        body = hero->bodyObject->GetComponent<engine::SpriteRenderer>();
        home = scene.tree["Home"]->get_transform();
        holder = scene.tree["Holder"]->get_transform();
        // Gives the hero a known parent before any grab, so a release has somewhere to return to
        // and the tests can tell it from the holder.
        hero->SetParent(home);
        world().RunFrame(0.02, 0);  // starts everything
    }

    // Frame time and tick count grow together at 0.02 s per tick; several ticks run inside one
    // frame.
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    /// As a grab leaves it: under the holder, 0.25 right of it, no gravity, drawn behind.
    void HoldByHand() {
        // Set by hand because no real grab runs here; `Detach` takes the parent to go back to from
        // this field.
        hero->savedParent = home;
        hero->SetParent(holder);
        // Set after the reparenting, since a local position counts from the current parent: holder
        // (2, 4) plus 0.25 puts the hero at (2.25, 4) in the world.
        hero->get_transform()->set_localPosition({0.25f, 0.0f, 0.0f});
        hero->attached = true;
        // Zero gravity and order -10 stand for the held state; a release has to replace them with
        // `baseGravityScale` and `bodyRestSortingOrder`.
        hero->gravityScale = 0.0f;
        body->set_sortingOrder(-10);
    }

    bool Freed() const { return hero->animator->GetCurrentAnimatorStateInfo(1).IsName("Freed"); }

    testkit::CoreScene scene;
    Ref<Character> hero;
    Ref<engine::SpriteRenderer> body;
    Ref<engine::Transform> home, holder;
};

TEST_F(CharacterGrabTest, DetachRestoresTheParentDrawingOrderAndGravityAndSetsTheReleaseSpeed) {
    HoldByHand();
    // A glide still under way when the release comes, so the test also sees that `Detach` ends
    // scripted motion.
    hero->GlideTo(false, 9.0f, 9.0f, 0.0f, 1.0f);
    hero->Detach(3.0f, 5.0f);
    EXPECT_FALSE(hero->attached);
    EXPECT_EQ(hero->get_transform()->get_parent(), home);
    // The saved parent is used up by the release and must not linger for a later one.
    EXPECT_FALSE(hero->savedParent);
    EXPECT_FALSE(hero->motionActive);
    EXPECT_EQ(hero->velocity, FixInt2(0, 5000));  // the release x speed does not move the character
    EXPECT_EQ(hero->gravityScale, hero->baseGravityScale);
    EXPECT_EQ(body->get_sortingOrder(), hero->bodyRestSortingOrder);
    // Going back under "Home" keeps the world position: 2 + 0.25 gives 2250 thousandths and 4
    // gives 4000. No tick has run, so the glide has not moved it either.
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(2250, 4000, 0));
    // The release trigger is only set by `Detach`; the animator needs a tick to act on it and
    // reach "Freed".
    Tick();
    EXPECT_TRUE(Freed());
    // Restored gravity takes 784 thousandths per second off the speed in one tick, from 5000 to
    // 4216.
    EXPECT_EQ(hero->velocity.y, 5000 - 784);  // gravity again
}

TEST_F(CharacterGrabTest, DetachChangesNothingForAFreeOrADeadCharacter) {
    hero->Detach(0.0f, 5.0f);
    // The velocity is cleared by hand, so this half judges only the trigger and the parent.
    hero->velocity = FixInt2::Zero;
    Tick();
    EXPECT_FALSE(Freed());
    EXPECT_EQ(hero->get_transform()->get_parent(), home);

    HoldByHand();
    // The hero is really held here, so being dead is the one thing that can stop the guarded call;
    // the hold and the parent must both survive it.
    hero->dead = true;
    hero->DetachIfAliveAndAttached(0.0f, 5.0f);
    EXPECT_TRUE(hero->attached);
    EXPECT_EQ(hero->get_transform()->get_parent(), holder);
}

TEST_F(CharacterGrabTest, AHolderWhoseFormerParentIsGoneKeepsTheCharacter) {
    HoldByHand();
    // The hero already stands under the holder, so only its saved parent goes. Immediate
    // destruction matters: the parent has to be gone before `Detach` runs.
    engine::Object::DestroyImmediate(scene.tree["Home"]);
    hero->Detach(0.0f, 0.0f);
    EXPECT_FALSE(hero->attached);
    // With no parent to return to, the hero stays under the holder in the hierarchy, yet the hold
    // itself is over and gravity is back.
    EXPECT_EQ(hero->get_transform()->get_parent(), holder);
    EXPECT_EQ(hero->gravityScale, hero->baseGravityScale);
}

}  // namespace
}  // namespace game
