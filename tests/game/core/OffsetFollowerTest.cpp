// The offset follower's placement in its target's space, and the text setter of a spawned object.
#include "game/core/OffsetFollower.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Transform.h"
#include "engine/ui/Text.h"
#include "game/core/UiTextSetter.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Checks where an OffsetFollower ends up as its target is scaled, turned and moved, and that
// UiTextSetter writes to the Text on its own object. The scene callback wires the follower to its
// target before the first frame runs. The frames run with zero ticks, so the placement has to come
// from the frame update alone.
class OffsetFollowerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        tree = world().LoadScene("follow", "Target Follower Label Bare", [](const testkit::ObjectTree& t) {
            t.Add<OffsetFollower>("Follower")->target = t["Target"]->get_transform();
            t.Add<engine::Text>("Label");
            t.Add<UiTextSetter>("Label");
            // Bare gets the setter without a Text, which is the failing case of the last test.
            t.Add<UiTextSetter>("Bare");
        });
        follower = tree["Follower"]->GetComponent<OffsetFollower>();
    }

    // Compares component by component to absorb float rounding from the rotations; angles a full
    // turn apart would not match.
    static void ExpectNear(const Vector3& actual, const Vector3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }

    testkit::ObjectTree tree;
    engine::Ref<OffsetFollower> follower;
};

TEST_F(OffsetFollowerTest, TheOffsetIsScaledRotatedAndMovedByTheTarget) {
    const engine::Ref<engine::Transform> target = tree["Target"]->get_transform();
    follower->offset = {1.0f, 0.0f, 0.0f};
    target->set_localScale({2.0f, 2.0f, 2.0f});
    world().RunFrame(0.02, 0);
    ExpectNear(tree["Follower"]->get_transform()->get_position(), {2.0f, 0.0f, 0.0f});

    const Quaternion own = Quaternion::Euler(0.0f, 0.0f, 30.0f);
    tree["Follower"]->get_transform()->set_rotation(own);
    target->set_position({5.0f, 1.0f, 0.0f});
    // The offset (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees to (0, 2, 0), then moved
    // by (5, 1, 0) to (5, 3, 0).
    target->set_rotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
    world().RunFrame(0.02, 0);
    ExpectNear(tree["Follower"]->get_transform()->get_position(), {5.0f, 3.0f, 0.0f});
    ExpectNear(tree["Follower"]->get_transform()->get_rotation().get_eulerAngles(), own.get_eulerAngles());

    // Until this is set, the follower keeps its own 30 degrees while its position follows the
    // target's rotation.
    follower->copyRotation = true;
    world().RunFrame(0.02, 0);
    ExpectNear(tree["Follower"]->get_transform()->get_rotation().get_eulerAngles(), {0.0f, 0.0f, 90.0f});
}

TEST_F(OffsetFollowerTest, WithoutATargetEveryFrameFails) {
    follower->target = nullptr;
    world().RunFrame(0.02, 0);
    world().RunFrame(0.02, 0);
    int32_t failures = 0;
    // The error ends up in the log instead of leaving RunFrame, and the follower is updated again
    // on the next frame, so two frames give two lines.
    for (const std::string& line : TakeLog()) {
        failures += line.find("NullReferenceError") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(failures, 2);
}

TEST_F(OffsetFollowerTest, TheTextSetterWritesItsObjectsText) {
    tree["Label"]->GetComponent<UiTextSetter>()->SetText("Ann");
    EXPECT_EQ(tree["Label"]->GetComponent<engine::Text>()->get_text(), "Ann");
    EXPECT_THROW(tree["Bare"]->GetComponent<UiTextSetter>()->SetText("Ann"), engine::NullReferenceError);
}

}  // namespace
}  // namespace game
