// Rect layout: anchors, pivot and offsets to rectangles and world corners, setters keeping each other
// consistent, parents resizing and re-parenting, canvas scaling and screen points against rectangles.
#include <gtest/gtest.h>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiFixture.h"

namespace uitest {
namespace {

// Builds small trees of rectangles whose numbers can be worked out by hand, then compares the
// engine's local rectangles, world corners and hit tests with them. Parent() supplies a root with
// edges at x -100 and 100 and y -50 and 50, so expected places are those edges plus or minus an
// offset. Tests with a canvas call ForceUpdateCanvases before they read its size or hang children
// on it. World corners come as lower left, upper left, upper right, lower right, so indices 0 and
// 2 are enough to fix a rectangle that is not rotated.
class Layout : public UiTest {
protected:
    // A 200 x 100 root rectangle centred on the world origin.
    Ref<RectTransform> Parent() {
        return MakeRect("Parent", Ref<engine::Transform>(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                        Vector2(0.5f, 0.5f), Vector2::zero, Vector2(200.0f, 100.0f));
    }
};

// Anchors are fractions of the parent, the size is added to the span between them, and the
// position runs from the anchor point to the pivot. get_rect is measured from the pivot, so its
// corner is minus the pivot times the full size, whatever the position; the world corners bring
// the position in.
TEST_F(Layout, AnchorsPivotAndOffsetsGiveTheRectangleAndWorldCorners) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect rect;
        Vector2 worldMin, worldMax;
    };
    // In "stretched with margins" the anchors span 200 x 100, the size (-10, -20) leaves 190 x 80,
    // and the central pivot puts the corner at (-95, -40). In "top right" the pivot lands at (100,
    // 50) + (-2, -3) = (98, 47), and the 10 x 10 rectangle extends left and down from there to
    // (88, 37).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {20, 10},
         {-10, -5, 20, 10},
         {-10, -5},
         {10, 5}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}, {0, 0, 30, 40}, {-90, -30}, {-60, 10}},
        {"top right", {1, 1}, {1, 1}, {1, 1}, {-2, -3}, {10, 10}, {-10, -10, 10, 10}, {88, 37}, {98, 47}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-10, -20},
         {-95, -40, 190, 80},
         {-95, -40},
         {95, 40}},
        {"stretched across, pivot low",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0},
         {0, 5},
         {0, 30},
         {-100, 0, 200, 30},
         {-100, 5},
         {100, 35}},
    };
    const Ref<RectTransform> parent = Parent();
    // The rectangles stay under the parent in table order, and the check after the loop picks one
    // of them by its index.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<RectTransform> rect =
            MakeRect(c.name, parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.size);
        const Rect r = rect->get_rect();
        EXPECT_TRUE(Near(Vector2(r.x, r.y), Vector2(c.rect.x, c.rect.y)));
        EXPECT_TRUE(Near(Vector2(r.width, r.height), Vector2(c.rect.width, c.rect.height)));
        const std::array<Vector3, 4> corners = rect->GetWorldCorners();
        EXPECT_TRUE(Near(corners[0], Vector3(c.worldMin.x, c.worldMin.y, 0.0f)));
        EXPECT_TRUE(Near(corners[1], Vector3(c.worldMin.x, c.worldMax.y, 0.0f)));
        EXPECT_TRUE(Near(corners[2], Vector3(c.worldMax.x, c.worldMax.y, 0.0f)));
        EXPECT_TRUE(Near(corners[3], Vector3(c.worldMax.x, c.worldMin.y, 0.0f)));
    }
    // A scaled and moved parent carries its children's corners along.
    parent->set_localScale(Vector3(2.0f, 2.0f, 1.0f));
    parent->set_position(Vector3(5.0f, 0.0f, 3.0f));
    // Child 1 is the "bottom left" row, so a row inserted before it would change the expected
    // figures. Its corner (-90, -30) doubled and moved by (5, 0, 3) is (-175, -60, 3), and (-60,
    // 10) becomes (-115, 20, 3).
    const std::array<Vector3, 4> corners = parent->GetChild(1).As<RectTransform>()->GetWorldCorners();
    EXPECT_TRUE(Near(corners[0], Vector3(5.0f - 180.0f, -60.0f, 3.0f)));
    EXPECT_TRUE(Near(corners[2], Vector3(5.0f - 120.0f, 20.0f, 3.0f)));
}

TEST_F(Layout, SettersKeepTheOtherValuesConsistent) {
    const Ref<RectTransform> rect = MakeRect("Child", Parent(), Vector2(0, 0), Vector2(1, 1),
                                             Vector2(0.25f, 0.5f), Vector2(4, 6), Vector2(-20, -10));
    // Moving keeps the size; the offsets move with it.
    const Vector2 offsetMin = rect->get_offsetMin();
    const Vector2 offsetMax = rect->get_offsetMax();
    // The offsets follow from position, size and pivot: the lower one is position - pivot * size,
    // the upper one position + (1 - pivot) * size. They start as (9, 11) and (-11, 1), and this
    // move by (10, -10) shifts both alike.
    rect->set_anchoredPosition(Vector2(14, -4));
    EXPECT_TRUE(Near(rect->get_sizeDelta(), Vector2(-20, -10)));
    EXPECT_TRUE(Near(rect->get_offsetMin(), offsetMin + Vector2(10, -10)));
    EXPECT_TRUE(Near(rect->get_offsetMax(), offsetMax + Vector2(10, -10)));
    // Moving one corner keeps the other where it is.
    const std::array<Vector3, 4> before = rect->GetWorldCorners();
    // Moving the lower corner by (-8, 3) changes the size by (8, -3). The position has to move by
    // the (1 - pivot) share, (-6, 1.5), or the upper right corner would drift.
    rect->set_offsetMin(rect->get_offsetMin() + Vector2(-8, 3));
    std::array<Vector3, 4> after = rect->GetWorldCorners();
    EXPECT_TRUE(Near(after[2], before[2]));
    EXPECT_TRUE(Near(after[0], before[0] + Vector3(-8, 3, 0)));
    // For the upper corner the share is the pivot itself: (2, 2) moves the position by (0.5, 1).
    rect->set_offsetMax(rect->get_offsetMax() + Vector2(2, 2));
    const std::array<Vector3, 4> last = rect->GetWorldCorners();
    EXPECT_TRUE(Near(last[0], after[0]));
    EXPECT_TRUE(Near(last[2], after[2] + Vector3(2, 2, 0)));
    // A new pivot keeps the anchored position: the rectangle moves around it.
    rect->set_pivot(Vector2(0.5f, 0.5f));
    // (14, -4) + (-6, 1.5) + (0.5, 1) gives (8.5, -1.5). The shares use the old pivot of (0.25,
    // 0.5), because both offsets were written before it changed.
    EXPECT_TRUE(
        Near(rect->get_anchoredPosition(), Vector2(14 - 8 * 0.75f + 2 * 0.25f, -4 + 3 * 0.5f + 2 * 0.5f)));
    // The local position written directly becomes the anchored position.
    rect->set_localPosition(Vector3(1.0f, 2.0f, 7.0f));
    // The two positions agree only where their origins do. With full anchors and a central pivot,
    // the anchor point is the parent's centre, which is also where local positions start; with the
    // earlier pivot x of 0.25 it would lie 50 further left.
    EXPECT_TRUE(Near(rect->get_anchoredPosition3D(), Vector3(1.0f, 2.0f, 7.0f)));
}

TEST_F(Layout, ParentResizesMoveAnchoredChildrenAndReparentingKeepsTheChosenPose) {
    const Ref<RectTransform> parent = Parent();
    const Ref<RectTransform> corner = MakeRect("Corner", parent, Vector2(1, 1), Vector2(1, 1), Vector2(1, 1),
                                               Vector2(-5, -5), Vector2(10, 10));
    // The inner rectangle fills a corner whose own size stays 10 x 10, so the check on it shows
    // that a resize also moves grandchildren below an unchanged size.
    const Ref<RectTransform> inner = MakeRect("Inner", corner, Vector2(0, 0), Vector2(1, 1),
                                              Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero);
    // The parent grows around its central pivot, so its upper right corner goes from (100, 50) to
    // (200, 150), and the child stays 5 in from it.
    parent->set_sizeDelta(Vector2(400.0f, 300.0f));
    EXPECT_TRUE(Near(corner->get_anchoredPosition(), Vector2(-5, -5)));
    EXPECT_TRUE(Near(corner->GetWorldCorners()[2], Vector3(195, 145, 0)));
    EXPECT_TRUE(Near(inner->GetWorldCorners()[2], Vector3(195, 145, 0)));

    const Ref<RectTransform> other =
        MakeRect("Other", Ref<engine::Transform>(), Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f),
                 Vector2(0.5f, 0.5f), Vector2(1000, 0), Vector2(50, 50));
    // The anchor point is now the other root's upper right corner, (1025, 25), and the kept (-5,
    // -5) puts the corner at (1020, 20).
    corner->SetParent(other, false);  // the anchored position stays
    EXPECT_TRUE(Near(corner->get_anchoredPosition(), Vector2(-5, -5)));
    EXPECT_TRUE(Near(corner->GetWorldCorners()[2], Vector3(1020, 20, 0)));
    corner->SetParent(parent, true);  // the world pose stays
    EXPECT_TRUE(Near(corner->GetWorldCorners()[2], Vector3(1020, 20, 0)));
    // With the world pose kept, the anchored position is worked out anew from the parent's corner
    // at (200, 150), giving (820, -130).
    EXPECT_TRUE(Near(corner->get_anchoredPosition(), Vector2(1020 - 200, 20 - 150)));
}

// What the UI effect spawner does: an effect laid out in its prefab, spawned without a parent, parented
// under a layer keeping the world pose, then given back its seven values in order.
TEST_F(Layout, CopyingTheSevenRectValuesKeepsTheLayoutAcrossAReparent) {
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    // The drawing area is set before the update so that the canvas, and the layer stretched over
    // it, measure 1280 x 720.
    engine::Screen::SetDrawingArea(1280, 720, false);
    engine::Canvas::ForceUpdateCanvases();
    const Ref<RectTransform> layer = MakeRect("Layer", canvas->get_transform(), Vector2(0, 0), Vector2(1, 1),
                                              Vector2(0.5f, 0.5f), Vector2::zero, Vector2::zero);
    const Ref<RectTransform> effect =
        MakeRect("Effect", Ref<engine::Transform>(), Vector2(1, 1), Vector2(1, 1), Vector2(1, 1),
                 Vector2(-30, -20), Vector2(50, 40));
    effect->set_localScale(Vector3(0.5f, 0.5f, 1.0f));
    // Without a parent there is no rectangle to anchor to, so local and anchored position are both
    // (-30, -20) here. The values are taken before the reparent, which changes what the getters
    // return.
    const Vector3 localPosition = effect->get_localPosition();
    const Vector2 anchoredPosition = effect->get_anchoredPosition();
    const Vector2 sizeDelta = effect->get_sizeDelta();
    const Vector3 localScale = effect->get_localScale();
    const engine::Quaternion localRotation = effect->get_localRotation();
    const Vector2 offsetMax = effect->get_offsetMax();
    const Vector2 offsetMin = effect->get_offsetMin();

    // The effect stays at world (-30, -20), which is now (-1310, -740) from the layer's upper
    // right corner.
    effect->SetParent(layer, true);
    // Both position setters move the same point but count from different origins. Local (-30, -20)
    // is measured from the layer's centre and equals an anchored (-670, -380), so the anchored
    // write has to come after it to win.
    effect->set_localPosition(localPosition);
    effect->set_anchoredPosition(anchoredPosition);
    effect->set_sizeDelta(sizeDelta);
    effect->set_localScale(localScale);
    effect->set_localRotation(localRotation);
    // With the pivot at the upper right, the offsets are (-30, -20) and (-80, -60). Position and
    // size already imply them, so these last two writes leave the layout as it is.
    effect->set_offsetMax(offsetMax);
    effect->set_offsetMin(offsetMin);

    EXPECT_TRUE(Near(effect->get_anchoredPosition(), anchoredPosition));
    EXPECT_TRUE(Near(effect->get_sizeDelta(), sizeDelta));
    EXPECT_TRUE(Near(effect->get_offsetMin(), offsetMin));
    EXPECT_TRUE(Near(effect->get_offsetMax(), offsetMax));
    // Its pivot, the upper right corner, is 30 x 20 in from the screen's upper right corner; the half
    // scale shrinks it towards that corner.
    EXPECT_TRUE(Near(effect->GetWorldCorners()[2], Vector3(1250.0f, 700.0f, 0.0f)));
    // Half of 50 x 40 is 25 x 20, taken from (1250, 700).
    EXPECT_TRUE(Near(effect->GetWorldCorners()[0], Vector3(1225.0f, 680.0f, 0.0f)));
}

TEST_F(Layout, CanvasScalerFitsTheReferenceResolutionToTheScreen) {
    struct Case {
        int32_t width, height;
        float match;
        float factor;
    };
    // Match 0 follows the width, 2436 / 1920 = 1.26875, and match 1 the height, 1125 / 1080 =
    // 1.04167. Halfway is the square root of their product, 1.14961, where a plain average would
    // give 1.15521. At 1280 x 720 both ratios are 2 / 3, so the match makes no difference.
    const Case cases[] = {
        {1280, 720, 0.0f, 2.0f / 3.0f},        {1280, 720, 1.0f, 2.0f / 3.0f},
        {2436, 1125, 0.0f, 2436.0f / 1920.0f}, {2436, 1125, 1.0f, 1125.0f / 1080.0f},
        {2436, 1125, 0.5f, 1.1496134f},
    };
    const Ref<engine::Canvas> canvas = MakeCanvas("Canvas");
    const Ref<engine::CanvasScaler> scaler = canvas->get_gameObject()->AddComponent<engine::CanvasScaler>();
    scaler->set_uiScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " match " +
                     std::to_string(c.match));
        engine::Screen::SetDrawingArea(c.width, c.height, false);
        scaler->set_matchWidthOrHeight(c.match);
        // The update sits between the writes and the reads, so that the factor and rectangle
        // checked below belong to this row.
        engine::Canvas::ForceUpdateCanvases();
        EXPECT_NEAR(canvas->get_scaleFactor(), c.factor, 1e-5f);
        const Rect rect = canvas->get_rectTransform()->get_rect();
        // The rectangle is in canvas units: at match 0 a 2436 x 1125 screen is 1920 wide and about
        // 886.7 high. The tolerance is wider than the factor's because float error grows with the
        // size of the numbers.
        EXPECT_NEAR(rect.width, static_cast<float>(c.width) / c.factor, 1e-2f);
        EXPECT_NEAR(rect.height, static_cast<float>(c.height) / c.factor, 1e-2f);
        // The canvas covers the screen exactly.
        const std::array<Vector3, 4> corners = canvas->get_rectTransform()->GetWorldCorners();
        EXPECT_TRUE(Near(corners[0], Vector3::zero, 1e-2f));
        EXPECT_TRUE(Near(corners[2], Vector3(static_cast<float>(c.width), static_cast<float>(c.height), 0.0f),
                         1e-2f));
    }
}

TEST_F(Layout, ScreenPointsMeetRectanglesOnOverlayAndCameraCanvases) {
    // Overlay: a 20 x 10 rectangle whose lower left corner sits at screen pixel (10, 5).
    const Ref<engine::Canvas> overlay = MakeCanvas("Overlay");
    engine::Canvas::ForceUpdateCanvases();
    const Ref<RectTransform> box = MakeRect("Box", overlay->get_transform(), Vector2(0, 0), Vector2(0, 0),
                                            Vector2(0, 0), Vector2(10, 5), Vector2(20, 10));
    Vector2 local;
    // An overlay canvas is drawn without a camera, hence the null reference. The result counts
    // from the box's pivot, its lower left corner: (15, 7) - (10, 5) = (5, 2).
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        box, Vector2(15, 7), Ref<engine::Camera>(), local));
    EXPECT_TRUE(Near(local, Vector2(5, 2)));

    // Camera mode: an orthographic camera of size 1.8 at z = -10 shows the 64 x 36 screen as 6.4 x 3.6
    // units; the canvas stands 5 units in front of it.
    const Ref<GameObject> eye = GameObject::Create("Eye");
    eye->get_transform()->set_position(Vector3(1.0f, 0.0f, -10.0f));
    const Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(1.8f);
    const Ref<engine::Canvas> onCamera = MakeCanvas("OnCamera", engine::RenderMode::ScreenSpaceCamera);
    onCamera->set_worldCamera(camera);
    onCamera->set_planeDistance(5.0f);
    engine::Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(Near(onCamera->get_rectTransform()->get_position(), Vector3(1.0f, 0.0f, -5.0f)));
    // Children of this canvas are still laid out in pixels, so (32, 18) puts the pivot at the
    // middle of the screen, on the camera's axis.
    const Ref<RectTransform> square = MakeRect("Square", onCamera->get_transform(), Vector2(0, 0),
                                               Vector2(0, 0), Vector2(0, 0), Vector2(32, 18), Vector2(8, 8));
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(square, Vector2(34, 21),
                                                                                 camera, local));
    // The answer is in the square's own units, one for each pixel, although a pixel covers only
    // 0.1 world units here.
    EXPECT_TRUE(Near(local, Vector2(2, 3)));
    Vector3 world;
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(square, Vector2(32, 18),
                                                                                 camera, world));
    // The ray through the middle of the screen keeps the camera's x and y and meets the canvas at
    // z = -10 + 5.
    EXPECT_TRUE(Near(world, Vector3(1.0f, 0.0f, -5.0f)));
    // Seen through a camera turned away, the plane is never met in front of it.
    eye->get_transform()->set_eulerAngles(Vector3(0.0f, 180.0f, 0.0f));
    // No canvas update follows the turn, so the canvas is still behind the camera. An update here
    // would place it in front again, and the point would be found.
    EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(square, Vector2(34, 21),
                                                                                  camera, local));
}

TEST_F(Layout, ContainsScreenPointTakesTheLowerEdgesAndLeavesTheUpperOnes) {
    const Ref<engine::Canvas> overlay = MakeCanvas("Overlay");
    engine::Canvas::ForceUpdateCanvases();
    const Ref<RectTransform> box = MakeRect("Box", overlay->get_transform(), Vector2(0, 0), Vector2(0, 0),
                                            Vector2(0, 0), Vector2(10, 5), Vector2(20, 10));
    struct Case {
        Vector2 point;
        bool inside;
    };
    // The box covers x from 10 up to but not including 30, and y from 5 up to but not including
    // 15. Two boxes that share an edge therefore never both claim a point on it.
    const Case cases[] = {
        {{10.0f, 5.0f}, true},   {{29.99f, 14.99f}, true}, {{30.0f, 10.0f}, false},
        {{20.0f, 15.0f}, false}, {{9.99f, 10.0f}, false},  {{20.0f, 4.99f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            engine::RectTransformUtility::RectangleContainsScreenPoint(box, c.point, Ref<engine::Camera>()),
            c.inside)
            << c.point.x << ", " << c.point.y;
    }
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(Layout, ARectTransformTakesThePlainTransformsPlaceInTheTree) {
    const Ref<GameObject> parent = GameObject::Create("Parent");
    const Ref<GameObject> object = GameObject::Create("Object");
    const Ref<GameObject> child = GameObject::Create("Child");
    object->get_transform()->SetParent(parent->get_transform(), false);
    child->get_transform()->SetParent(object->get_transform(), false);
    object->get_transform()->set_localPosition(Vector3(1.0f, 2.0f, 3.0f));
    // Held across the swap: a Ref tests false once its object is destroyed, which shows that the
    // old transform is gone and not merely detached.
    const Ref<engine::Transform> plain = object->get_transform();

    // A graphic needs a RectTransform: adding one replaces the plain transform in place.
    object->AddComponent<engine::Image>();
    const Ref<RectTransform> rect = object->get_transform().As<RectTransform>();
    ASSERT_TRUE(rect);
    EXPECT_FALSE(plain);
    // The new transform must take over the component slot, the link to the parent, the place among
    // the parent's children and the child's link upwards. One that was missed would still lead to
    // the destroyed transform.
    EXPECT_EQ(object->GetComponentAtIndex(0), rect);
    EXPECT_EQ(rect->get_parent(), parent->get_transform());
    EXPECT_EQ(parent->get_transform()->GetChild(0), rect);
    EXPECT_EQ(child->get_transform()->get_parent(), rect);
    // The parent has no rectangle to anchor to, so the old local position carries over unchanged
    // as the anchored one.
    EXPECT_TRUE(Near(rect->get_anchoredPosition3D(), Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_THROW(object->AddComponent<RectTransform>(), engine::ArgumentError);
}

}  // namespace
}  // namespace uitest
