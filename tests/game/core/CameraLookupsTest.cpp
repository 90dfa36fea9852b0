// What simulated objects ask of the camera: the camera governing them, the view rectangle at a depth
// (stored, computed, narrowed by the rig), the spawned object nearest the rig's focus, renderer bounds;
// and the rig's view arithmetic.
#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "engine/object/ProjectSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/system/Screen.h"
#include "game/core/CommonUtils.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewCamera.h"
#include "game/levels/StageController.h"
#include "game/objects/CameraController.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Checks camera lookups and view arithmetic on one small world: a perspective camera under a rig,
// a plain orthographic camera, a stage, a preview with its own camera, and three tagged spawn
// objects. SetUp builds that world afresh for each test, so a test may move the rig, untag the
// camera or deactivate objects without disturbing the others. The expected numbers follow from the
// 16:9 drawing area and from a camera 10 units in front of the plane z = 0. The lookups go through
// ObjectUtil, SpawnRegistry and CommonUtils, while the arithmetic is asked of the rig directly.
class CameraLookupsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // 64 by 36 is 16:9, and the view widths expected below depend on this ratio.
        engine::Screen::SetDrawingArea(64, 36, false);
        scene = testkit::LoadCoreScene(
            world(), "Rig(Main) Flat Stage Preview(PreviewCamera(Inside)) A B C", "",
            [](const testkit::ObjectTree& t) {
                t.Add<CameraController>("Rig");
                t.Add<engine::Camera>("Main");
                t["Main"]->set_tag(engine::ProjectSettings::kMainCameraTag);
                // With the rig at the origin this puts the plane z = 0 at distance 10, which is
                // the 10 in the half width 10 tan(22.5) x 16/9.
                t["Main"]->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, -10.0f));
                t.Add<engine::Camera>("Flat")->set_orthographic(true);
                t.Add<StageController>("Stage");
                t.Add<LevelPreviewCamera>("Preview");
                t.Add<engine::Camera>("PreviewCamera");
                for (const char* name : {"A", "B", "C"}) {
                    // A and B share a spawn name so that they compete in the nearest search; C
                    // carries a different one, so a search for "grunt" has to pass it over even
                    // when it is closer.
                    t.Add<SpawnTag>(name)->spawnName = name[0] == 'C' ? "other" : "grunt";
                }
            });
        rig = scene.tree["Rig"]->GetComponent<CameraController>();
        main = scene.tree["Main"]->GetComponent<engine::Camera>();
        flat = scene.tree["Flat"]->GetComponent<engine::Camera>();
        flat->set_orthographicSize(1.8f);
        flat->get_transform()->set_position(Vector3(1.0f, 2.0f, -10.0f));
    }

    testkit::CoreScene scene;
    Ref<CameraController> rig;
    Ref<engine::Camera> main;
    Ref<engine::Camera> flat;
};

TEST_F(CameraLookupsTest, ObjectsOutsidePreviewsGetTheMainCamera) {
    EXPECT_EQ(ObjectUtil::GetCameraFor(scene.tree["A"]), main);
    // Inside hangs below the preview's camera, so it gets that camera although Main still carries
    // the main camera tag.
    EXPECT_EQ(ObjectUtil::GetCameraFor(scene.tree["Inside"]),
              scene.tree["PreviewCamera"]->GetComponent<engine::Camera>());
    EXPECT_EQ(rig->childCamera, main);
    // Main stays active and remains the rig's child here; losing the tag is enough to leave A
    // without a camera, so the rig's camera is no fallback.
    main->get_gameObject()->set_tag(engine::ProjectSettings::kUntaggedTag);
    EXPECT_FALSE(ObjectUtil::GetCameraFor(scene.tree["A"]));
}

TEST_F(CameraLookupsTest, ViewBoundsComeFromTheStageTheCameraOrTheRig) {
    Vector3 bottomLeft;
    Vector3 topRight;
    // A plain orthographic camera: size 1.8, aspect 16:9.
    ObjectUtil::GetViewBounds(flat, bottomLeft, topRight, 0.0f);
    EXPECT_NEAR(bottomLeft.x, -2.2f, 1e-4f);
    EXPECT_NEAR(bottomLeft.y, 0.2f, 1e-4f);
    EXPECT_NEAR(topRight.x, 4.2f, 1e-4f);
    EXPECT_NEAR(topRight.y, 3.8f, 1e-4f);
    EXPECT_NEAR(topRight.z, 0.0f, 1e-4f);
    // Screen point (0, 0) is the bottom left corner. The last argument is a distance from the
    // camera, so 10 from z = -10 lands on the depth 0 that GetViewBounds was asked for.
    EXPECT_TRUE(ObjectUtil::ScreenToWorld(flat, 0.0f, 0.0f, 10.0f).Equals(bottomLeft));

    // Under the rig the x range is the rig's at its current position: 10 tan(22.5) x 16/9 either side.
    rig->get_transform()->set_position(Vector3(5.0f, 0.0f, 0.0f));
    // The two axes come from different angles: the x range uses the rig's 45 degrees, the y range
    // the camera's own 60, whose half gives tan(30) = 0.57735. Taking both from one source would
    // break one of the checks below.
    ObjectUtil::GetViewBounds(main, bottomLeft, topRight, 0.0f);
    EXPECT_NEAR(bottomLeft.x, 5.0f - 7.3637977f, 1e-4f);
    EXPECT_NEAR(topRight.x, 5.0f + 7.3637977f, 1e-4f);
    EXPECT_NEAR(topRight.y, 10.0f * 0.57735027f, 1e-4f);  // y from the camera's own 60 degrees

    // A stage that keeps its rectangle.
    const Ref<StageController> stage = scene.tree["Stage"]->GetComponent<StageController>();
    // The flag and rectangle take effect through the level manager's current stage. The stored
    // corners come back whole, so z is -3 and 6 although depth 0 was asked for, and the rig's
    // position no longer matters.
    stage->useStoredViewBounds = true;
    stage->boundsMin = Vector3(-1.0f, -2.0f, -3.0f);
    stage->boundsMax = Vector3(4.0f, 5.0f, 6.0f);
    scene.levels->currentStage = stage;
    ObjectUtil::GetViewBounds(main, bottomLeft, topRight, 0.0f);
    EXPECT_TRUE(bottomLeft.Equals(stage->boundsMin));
    EXPECT_TRUE(topRight.Equals(stage->boundsMax));
}

TEST_F(CameraLookupsTest, TheRigsViewArithmetic) {
    // 45 degrees vertical on a 16:9 screen.
    EXPECT_NEAR(rig->GetHorizontalFov(45.0f), 72.734f, 1e-3f);
    EXPECT_FLOAT_EQ(rig->aspect, 64.0f / 36.0f);
    struct Case {
        std::vector<float> xs;
        float expected;
    };
    // The focus is the midpoint between the outermost targets, not their mean: 30, 0 and 12 give
    // (0 + 30) / 2 = 15, where the mean would be 14. The unsorted third case also shows that list
    // order has no influence.
    for (const Case& c :
         {Case{{10.0f}, 10.0f}, Case{{0.0f, 30.0f}, 15.0f}, Case{{30.0f, 0.0f, 12.0f}, 15.0f}}) {
        rig->targets.clear();
        std::vector<Ref<GameObject>> made;
        for (const float x : c.xs) {
            made.push_back(GameObject::Create("Target"));
            made.back()->get_transform()->set_position(Vector3(x, 1.0f, 0.0f));
            rig->targets.push_back(made.back()->get_transform());
        }
        EXPECT_NEAR(rig->ComputeGroupFocus().x, c.expected, 1e-4f);
    }
    float left = 0.0f;
    float right = 0.0f;
    // No limits have been set on the rig yet, so each side comes back as the kNoLimit sentinel
    // rather than as a view edge.
    rig->GetVisibleRangeX(left, right, true, false, 0.0f);
    EXPECT_EQ(left, -CameraController::kNoLimit);
    EXPECT_EQ(right, CameraController::kNoLimit);
    // The limits bound where the rig may stand, and the visible range reaches half a view width
    // further on each side: 0 - 7.3638 and 100 + 7.3638.
    rig->minX = 0.0f;
    rig->maxX = 100.0f;
    rig->GetVisibleRangeX(left, right, true, true, 0.0f);  // the limits win
    EXPECT_NEAR(left, -7.3637977f, 1e-4f);
    EXPECT_NEAR(right, 107.3637977f, 1e-3f);
    // Turned by 15 degrees the two halves differ.
    rig->get_transform()->set_rotation(engine::Quaternion::Euler(0.0f, -15.0f, 0.0f));
    rig->GetViewHalfWidths(left, right, 0.0f);
    EXPECT_GT(left, right);
}

TEST_F(CameraLookupsTest, NearestToTheRigsFocusKeepsTheEarlierOnATie) {
    rig->targets = {scene.tree["Rig"]->get_transform()};
    // The tagged objects exist already but are not registered yet, so the search comes back empty
    // instead of failing.
    EXPECT_FALSE(scene.registry->FindNearestToCamera("grunt"));
    for (const auto& [name, group, x] :
         {std::tuple{"A", "zeta", 2.0f}, std::tuple{"B", "alpha", -2.0f}, std::tuple{"C", "alpha", 0.5f}}) {
        const Ref<GameObject> object = scene.tree[name];
        object->get_transform()->set_position(Vector3(x, 0.0f, 0.0f));
        const Ref<SpawnTag> tag = object->GetComponent<SpawnTag>();
        tag->group = group;
    }
    scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
    for (const char* name : {"A", "B", "C"}) {
        scene.tree[name]->get_transform()->SetParent(scene.tree["Stage"]->get_transform());
    }
    // Groups, positions, current stage and parents are set up before this call, and the searches
    // below rely on the registry having taken the objects in.
    scene.registry->RegisterLevelObjects();
    // A and B are 2 from the focus; B's group comes first.
    EXPECT_EQ(scene.registry->FindNearestToCamera("grunt"), scene.tree["B"]);
    // C is nearest overall at 0.5, yet it was not returned for "grunt": the name filters first,
    // then distance decides.
    EXPECT_EQ(scene.registry->FindNearestToCamera("other"), scene.tree["C"]);
    EXPECT_FALSE(scene.registry->FindNearestToCamera("nobody"));
    // An unknown name gives an empty result, but a search with candidates and no active main
    // camera throws, so callers must have a live camera before searching for a registered name.
    main->get_gameObject()->SetActive(false);
    EXPECT_THROW(scene.registry->FindNearestToCamera("grunt"), engine::NullReferenceError);
}

TEST_F(CameraLookupsTest, RendererBoundsEncloseEveryRendererUnderTheObject) {
    // Ten pixels at 10 pixels per unit make a sprite one unit wide, and the centred pivot spreads
    // it 0.5 to either side of its object.
    const Ref<engine::Sprite> sprite =
        engine::Sprite::Create(engine::NewObject<engine::Texture2D>(10, 10), engine::Rect(0, 0, 10, 10),
                               engine::Vector2(0.5f, 0.5f), 10.0f);
    const Ref<GameObject> parent = scene.tree["A"];
    const Ref<GameObject> child = GameObject::Create("Child");
    child->get_transform()->SetParent(parent->get_transform());
    const Ref<GameObject> hidden = GameObject::Create("Hidden");
    hidden->get_transform()->SetParent(parent->get_transform());
    // The parent is placed first, because moving it later would carry the children away from their
    // world positions.
    for (const auto& [object, x] :
         {std::pair{parent, 0.0f}, std::pair{child, 3.0f}, std::pair{hidden, -5.0f}}) {
        object->get_transform()->set_position(Vector3(x, 0.0f, 0.0f));
        object->AddComponent<engine::SpriteRenderer>()->set_sprite(sprite);
    }
    hidden->SetActive(false);
    // The flag says whether inactive objects count. Without them the box runs from 0 - 0.5 to 3 +
    // 0.5; with them Hidden at -5 pulls the minimum to -5.5.
    const engine::Bounds visible = CommonUtils::GetRendererBounds(parent, false);
    EXPECT_FLOAT_EQ(visible.get_min().x, -0.5f);
    EXPECT_FLOAT_EQ(visible.get_max().x, 3.5f);
    EXPECT_FLOAT_EQ(CommonUtils::GetRendererBounds(parent, true).get_min().x, -5.5f);
    // Without renderers the box is empty: the largest float as minimum, its negation as maximum.
    const engine::Bounds none = CommonUtils::GetRendererBounds(scene.tree["B"], true);
    // The minimum lies above the maximum here, so callers must recognise this box before using its
    // size or centre.
    EXPECT_EQ(none.get_min().x, 3.4028235e38f);
    EXPECT_EQ(none.get_max().y, -3.4028235e38f);
}

}  // namespace
}  // namespace game
