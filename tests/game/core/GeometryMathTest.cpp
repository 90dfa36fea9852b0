// The geometry helpers on known configurations: planes, lines, segments, rectangles, angles, and the
// poses of scene objects and the scratch pair.
#include "game/core/GeometryMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Exception.h"
#include "engine/input/InputEvent.h"
#include "engine/object/ProjectSettings.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/system/Screen.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The tolerance is absolute and applies to each component separately, which leaves room for
// rounding in the rotation and normalising steps.
void ExpectNear(const Vector3& got, const Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(GeometryMathTest, PlanesMeetInALineUnlessParallel) {
    // Both outputs start at 9 so that the zeros checked below can only come from the failed call
    // clearing them.
    Vector3 point(9, 9, 9);
    Vector3 direction(9, 9, 9);
    EXPECT_FALSE(GeometryMath::IntersectPlanes(point, direction, Vector3(0, 0, 1), Vector3(0, 0, 0),
                                               Vector3(0, 0, 1), Vector3(0, 0, 4)));
    EXPECT_TRUE(point.Equals(Vector3::zero));
    EXPECT_TRUE(direction.Equals(Vector3::zero));

    // These are the planes z = 2 and x = 3. The cross product n1 x n2 is (0,1,0), so swapping the
    // two planes would turn the expected direction round.
    const Vector3 n1(0, 0, 1), p1(0, 0, 2), n2(1, 0, 0), p2(3, 0, 0);
    ASSERT_TRUE(GeometryMath::IntersectPlanes(point, direction, n1, p1, n2, p2));
    // Any point with x = 3 and z = 2 is a correct answer, so the test checks the distance to both
    // planes and not one fixed position.
    EXPECT_FLOAT_EQ(GeometryMath::PlaneDistance(n1, p1, point), 0.0f);
    EXPECT_FLOAT_EQ(GeometryMath::PlaneDistance(n2, p2, point), 0.0f);
    ExpectNear(direction, Vector3(0, 1, 0), "direction");

    // Planes 0.005 rad apart are below the 0.006 threshold.
    EXPECT_FALSE(GeometryMath::IntersectPlanes(point, direction, Vector3(0, 0, 1), Vector3::zero,
                                               Vector3(0.005f, 0, 1).get_normalized(), Vector3::zero));
}

TEST(GeometryMathTest, LinesAndPlanes) {
    Vector3 point;
    // Lines crossing at s = 2 of the first direction vector, and lines 0.00002 out of one plane.
    EXPECT_FALSE(GeometryMath::IntersectLines(point, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, -1, 0),
                                              Vector3(0, 1, 0)));
    EXPECT_TRUE(point.Equals(Vector3::zero));
    // Seen from above, these lines cross at s = 0.5, within the first vector. Only the small z
    // offset can make the call fail.
    EXPECT_FALSE(GeometryMath::IntersectLines(point, Vector3(0, 0, 0), Vector3(1, 0, 0),
                                              Vector3(0.5f, -1, 0.00002f), Vector3(0, 1, 0)));
    EXPECT_FALSE(GeometryMath::IntersectLines(point, Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                                              Vector3(1, 0, 0)));  // parallel
    // Here the crossing (1,0,0) lies at s = 0.25 of the vector (4,0,0) and is accepted, while s =
    // 2 was refused above. The length of the first direction therefore matters and must not be
    // normalised away.
    ASSERT_TRUE(GeometryMath::IntersectLines(point, Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, -1, 0),
                                             Vector3(0, 1, 0)));
    ExpectNear(point, Vector3(1, 0, 0), "crossing");

    Vector3 c1, c2;
    // The first line is the x axis and the second runs along y at x = 2, z = 3, so the shortest
    // link is 3 long. Unlike IntersectLines, this helper treats the first line as endless: x = 2
    // is past the end of its unit vector.
    ASSERT_TRUE(GeometryMath::ClosestPointsOfLines(c1, c2, Vector3(0, 0, 0), Vector3(1, 0, 0),
                                                   Vector3(2, 5, 3), Vector3(0, 1, 0)));
    ExpectNear(c1, Vector3(2, 0, 0), "closest on line 1");
    ExpectNear(c2, Vector3(2, 0, 3), "closest on line 2");
    // The directions are parallel but differ in length, so the parallel check cannot rest on the
    // vectors being equal.
    EXPECT_FALSE(GeometryMath::ClosestPointsOfLines(c1, c2, Vector3::zero, Vector3(1, 0, 0), Vector3(0, 1, 0),
                                                    Vector3(2, 0, 0)));
    // c1 held (2,0,0) from the call before, so the zero shows that a failure clears it.
    EXPECT_TRUE(c1.Equals(Vector3::zero));

    // A direction that is not of unit length still lands on the plane.
    ASSERT_TRUE(GeometryMath::IntersectLineAndPlane(point, Vector3(1, 2, 0), Vector3(0, 0, 4),
                                                    Vector3(0, 0, 1), Vector3(0, 0, 6)));
    // The start is 6 below the plane and the direction is 4 long, so the point is reached at 1.5
    // times the vector. Treating the direction as a unit vector would overshoot.
    ExpectNear(point, Vector3(1, 2, 6), "line meets plane");
    // The direction lies within the plane's orientation, so the line never reaches z = 6. The call
    // fails and resets the point left from the previous one.
    EXPECT_FALSE(GeometryMath::IntersectLineAndPlane(point, Vector3(1, 2, 0), Vector3(1, 0, 0),
                                                     Vector3(0, 0, 1), Vector3(0, 0, 6)));
    EXPECT_TRUE(point.Equals(Vector3::zero));

    ExpectNear(GeometryMath::ProjectOntoPlane(Vector3(0, 0, 1), Vector3(0, 0, 2), Vector3(3, 4, -5)),
               Vector3(3, 4, 2), "onto plane");
    // The distance is signed: z = -5 is 7 below the plane z = 2, against the normal, hence -7. The
    // projection above moves the point by the same 7 along the normal.
    EXPECT_FLOAT_EQ(GeometryMath::PlaneDistance(Vector3(0, 0, 1), Vector3(0, 0, 2), Vector3(3, 4, -5)),
                    -7.0f);
    // Only the part along the normal is removed: (3,4,5) - 4 * (0,1,0) = (3,0,5). A vector has no
    // position, so no plane point is passed.
    ExpectNear(GeometryMath::VectorOntoPlane(Vector3(0, 1, 0), Vector3(3, 4, 5)), Vector3(3, 0, 5), "vector");

    Vector3 normal, centroid;
    GeometryMath::PlaneThroughPoints(normal, centroid, Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(0, 3, 0));
    // The edges from the first point are (3,0,0) and (0,3,0), and their cross product (0,0,9)
    // normalises to (0,0,1). Listing the points in the other direction would flip the normal.
    ExpectNear(normal, Vector3(0, 0, 1), "normal");
    ExpectNear(centroid, Vector3(1, 1, 0), "centroid");
}

TEST(GeometryMathTest, SegmentsAndRectangles) {
    const Vector3 e1(0, 0, 0), e2(2, 0, 0);
    // A side of 0 means between the ends, 1 means on the first end's side and 2 means past the
    // second end.
    struct Side {
        Vector3 p;
        int side;
    };
    // The two ends are treated differently: a point exactly on e1 counts as 1, but one exactly on
    // e2 still counts as 0. Height above the line plays no part, as (1,0.5,0) gives 0.
    const Side sides[] = {
        {e1, 1}, {e2, 0}, {Vector3(2.001f, 0, 0), 2}, {Vector3(1, 0.5f, 0), 0}, {Vector3(-1, 0, 0), 1}};
    for (const Side& s : sides) {
        EXPECT_EQ(GeometryMath::SegmentSide(e1, e2, s.p), s.side) << s.p.x << "," << s.p.y;
    }
    // A point that projects outside the segment is moved to the nearer end: x = 1.5 stays, x = -4
    // becomes e1 and x = 7 becomes e2.
    ExpectNear(GeometryMath::ProjectOntoSegment(e1, e2, Vector3(1.5f, 3, 0)), Vector3(1.5f, 0, 0), "inside");
    ExpectNear(GeometryMath::ProjectOntoSegment(e1, e2, Vector3(-4, 3, 0)), e1, "before");
    ExpectNear(GeometryMath::ProjectOntoSegment(e1, e2, Vector3(7, 3, 0)), e2, "beyond");

    // Rectangle A(0,0) B(4,0) C(4,2) D(0,2).
    const Vector3 a(0, 0, 0), b(4, 0, 0), c(4, 2, 0), d(0, 2, 0);
    struct Inside {
        Vector3 p;
        bool inside;
    };
    // Points on an edge or a corner count as inside. The three outside points miss by only 0.01,
    // each past a different edge.
    const Inside points[] = {{Vector3(2, 1, 0), true},      {Vector3(4, 1, 0), true},
                             {Vector3(2, 2, 0), true},      {Vector3(0, 0, 0), true},
                             {Vector3(4.01f, 1, 0), false}, {Vector3(2, 2.01f, 0), false},
                             {Vector3(-0.01f, 1, 0), false}};
    for (const Inside& i : points) {
        // The corners go in as opposite pairs, a with c and then b with d. SegmentTouchesRectangle
        // below takes them in order round the outline, so the two argument lists must not be
        // swapped.
        EXPECT_EQ(GeometryMath::PointInRectangle(i.p, a, c, b, d), i.inside) << i.p.x << "," << i.p.y;
    }

    EXPECT_TRUE(GeometryMath::SegmentsCross(Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0),
                                            Vector3(1, 0, 0)));
    EXPECT_FALSE(GeometryMath::SegmentsCross(Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(1, 0, 0),
                                             Vector3(3, 0, 0)));  // the lines cross outside the second
    EXPECT_FALSE(GeometryMath::SegmentsCross(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                                             Vector3(1, 1, 0)));  // parallel

    // One end at (1,1) is inside, which is enough for a touch although the other end is far away.
    EXPECT_TRUE(GeometryMath::SegmentTouchesRectangle(Vector3(1, 1, 0), Vector3(9, 9, 0), a, b, c, d));
    // Both ends are outside and the segment passes through x = 0 and x = 4, so testing the end
    // points alone would miss it.
    EXPECT_TRUE(GeometryMath::SegmentTouchesRectangle(Vector3(-1, 1, 0), Vector3(5, 1, 0), a, b, c, d));
    EXPECT_FALSE(GeometryMath::SegmentTouchesRectangle(Vector3(-1, 3, 0), Vector3(5, 3, 0), a, b, c, d));
}

TEST(GeometryMathTest, AnglesAndLengths) {
    const Vector3 unit = Vector3(1.7f, 1, 0.3f).get_normalized();
    // This guards the test itself: if the product did not exceed 1, the next check would no longer
    // exercise the rounding case.
    EXPECT_GT(Vector3::Dot(unit, unit), 1.0f);  // rounding pushes it past 1
    // The arc cosine of a value above 1 is NaN, so an exact 0 requires the product to be limited
    // to 1 first.
    EXPECT_EQ(GeometryMath::AngleBetween(unit, unit), 0.0f);
    // AngleBetween answers in radians, while SignedAngle below answers in degrees.
    EXPECT_NEAR(GeometryMath::AngleBetween(Vector3(1, 0, 0), Vector3(0, 1, 0)), 1.5707964f, 1e-6f);

    const Vector3 up(0, 0, 1);
    EXPECT_EQ(GeometryMath::SignedAngle(Vector3(1, 0, 0), Vector3(1, 0, 0), up), 0.0f);
    // The sign follows the given normal: (1,0,0) x (0,1,0) is (0,0,1), the same way as up, so the
    // angle is positive. Turning towards (0,-1,0) reverses it.
    EXPECT_NEAR(GeometryMath::SignedAngle(Vector3(1, 0, 0), Vector3(0, 1, 0), up), 90.0f, 1e-4f);
    EXPECT_NEAR(GeometryMath::SignedAngle(Vector3(1, 0, 0), Vector3(0, -1, 0), up), -90.0f, 1e-4f);
    // The perpendicular up x (1,0,0) is (0,1,0), and its product with (0,3,0) is 3. Lengths are
    // kept, so this is not a plain sine.
    EXPECT_FLOAT_EQ(GeometryMath::SignedDot(Vector3(1, 0, 0), Vector3(0, 3, 0), up), 3.0f);

    EXPECT_NEAR(GeometryMath::AngleToPlane(Vector3(0, 0, 1), up), 1.5707964f, 1e-6f);
    EXPECT_NEAR(GeometryMath::AngleToPlane(Vector3(1, 0, 0), up), 0.0f, 1e-6f);
    // The vector must have unit length. Here the product with the normal is 2, outside the range
    // of the inverse functions, and unlike AngleBetween this helper lets the NaN through.
    EXPECT_TRUE(std::isnan(GeometryMath::AngleToPlane(Vector3(0, 0, 2), up)));

    // The length 5 grows by 5 to 10, which doubles the vector. WithLength takes the final length
    // 10 directly and so reaches the same result.
    ExpectNear(GeometryMath::LengthenBy(Vector3(3, 0, 4), 5), Vector3(6, 0, 8), "lengthened");
    ExpectNear(GeometryMath::WithLength(Vector3(3, 0, 4), 10), Vector3(6, 0, 8), "with length");
    // A vector this short has no usable direction, so the result is zero and not a vector of
    // length 5 along z.
    EXPECT_TRUE(GeometryMath::LengthenBy(Vector3(0, 0, 0.000001f), 5).Equals(Vector3::zero));

    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    // A turn of 90 degrees about y carries z onto x and x onto -z, and leaves y alone, which gives
    // the three axes expected here.
    ExpectNear(GeometryMath::ForwardOf(turn), Vector3(1, 0, 0), "forward");
    ExpectNear(GeometryMath::RightOf(turn), Vector3(0, 0, -1), "right");
    ExpectNear(GeometryMath::UpOf(turn), Vector3(0, 1, 0), "up");
    // Two quarter turns measured against one leave one quarter turn.
    EXPECT_TRUE(GeometryMath::RelativeRotation(turn * turn, turn) == turn);

    // The scale of 2 is there to show that it does not leak into the rotation read back from the
    // matrix.
    const engine::Matrix4x4 pose = engine::Matrix4x4::TRS(Vector3(1, 2, 3), turn, Vector3(2, 2, 2));
    EXPECT_TRUE(GeometryMath::RotationOfMatrix(pose) == turn);
    ExpectNear(GeometryMath::PositionOfMatrix(pose), Vector3(1, 2, 3), "matrix position");
}

class GeometryMathObjectTest : public testkit::WorldTest {};

TEST_F(GeometryMathObjectTest, ObjectsArePlacedAligned) {
    engine::Ref<engine::GameObject> g = engine::GameObject::Create("g");
    GeometryMath::PlaceAndAim(g, Vector3(1, 2, 3), Vector3(1, 0, 0), Vector3(0, 1, 0));
    ExpectNear(g->get_transform()->get_position(), Vector3(1, 2, 3), "placed");
    ExpectNear(g->get_transform()->get_forward(), Vector3(1, 0, 0), "aimed");

    // The object's own up (0,1,0) goes to the target forward, so its local point (0,1,0) lands on tp.
    GeometryMath::AlignToPoint(g, Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(5, 5, 5), Vector3(0, 1, 0),
                               Vector3(0, 0, -1), Vector3(0, 1, 0));
    ExpectNear(g->get_transform()->TransformDirection(Vector3(0, 1, 0)), Vector3(1, 0, 0), "own up turned");
    // After the turn, the local point lies one unit along world x from the object's origin, so the
    // origin itself has to move to (4,5,5). The rotation must therefore be settled before the
    // shift is computed.
    ExpectNear(g->get_transform()->TransformPoint(Vector3(0, 1, 0)), Vector3(5, 5, 5), "point moved");

    // The handle still exists after this call, but the object behind it counts as destroyed, and
    // using it raises the engine's null error.
    engine::Object::DestroyImmediate(g);
    EXPECT_THROW(GeometryMath::PlaceAndAim(g, Vector3::zero, Vector3(1, 0, 0), Vector3(0, 1, 0)),
                 engine::NullReferenceError);
}

TEST_F(GeometryMathObjectTest, ScratchPairFollowsTheParentAndOutlivesSceneUnloads) {
    Quaternion rotation;
    Vector3 position;
    // This has to come before CreateScratchObjects, because it checks that the helper refuses to
    // work without the pair.
    EXPECT_THROW(GeometryMath::MoveWithParent(rotation, position, Quaternion::identity, Vector3::zero,
                                              Quaternion::identity, Vector3::zero, Quaternion::identity,
                                              Vector3::zero),
                 engine::NullReferenceError);

    // The pair is created while this scene is loaded, so it would go down with the scene if it
    // were not kept separately.
    world().LoadScene("level", "");
    GeometryMath::CreateScratchObjects();
    engine::SceneManager::UnloadSceneAsync("level");
    // Unloading is asynchronous, so frames have to run before the scratch pair is used again.
    world().RunFrames(2, 0.02);

    // The parent moves from the origin to (0,0,5) and turns 90 degrees about y; the child started at
    // (1,0,0), so it swings round to (0,0,4).
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    GeometryMath::MoveWithParent(rotation, position, turn, Vector3(0, 0, 5), Quaternion::identity,
                                 Vector3::zero, Quaternion::identity, Vector3(1, 0, 0));
    // The offset (1,0,0) turns to (0,0,-1), and adding the new parent position (0,0,5) gives
    // (0,0,4).
    ExpectNear(position, Vector3(0, 0, 4), "child position");
    EXPECT_TRUE(rotation == turn);

    // Counting the roots keeps the checks in the loop from passing on an empty scene, and also
    // shows that only the parent is a root.
    int hidden = 0;
    const engine::Scene kept = engine::SceneList::get_dontDestroyOnLoadScene();
    for (const engine::Ref<engine::GameObject>& root : kept.GetRootGameObjects()) {
        EXPECT_EQ(root->get_hideFlags(), engine::HideFlags::HideAndDontSave);
        ASSERT_EQ(root->get_transform()->get_childCount(), 1);
        EXPECT_EQ(root->get_transform()->GetChild(0)->get_gameObject()->get_hideFlags(),
                  engine::HideFlags::HideAndDontSave);
        ++hidden;
    }
    EXPECT_EQ(hidden, 1);
}

TEST_F(GeometryMathObjectTest, PointerDistancesAreMeasuredOnTheMainCamerasScreen) {
    EXPECT_THROW(GeometryMath::PointerDistanceToCircle(Vector3::zero, 1), engine::NullReferenceError);

    // 64 x 36 pixels, 10 pixels per unit, the world origin at pixel (32, 18); the pointer at (32, 28).
    engine::Screen::SetDrawingArea(64, 36, false);
    engine::Ref<engine::GameObject> eye = engine::GameObject::Create("Camera");
    // The helpers look for the main camera, and this tag is what makes the new one count as that.
    eye->set_tag(engine::ProjectSettings::kMainCameraTag);
    eye->get_transform()->set_position(Vector3(0, 0, -10));
    engine::Ref<engine::Camera> camera = eye->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    // The orthographic size is half the visible height, so 3.6 units fill 36 pixels, which gives
    // the 10 pixels per unit.
    camera->set_orthographicSize(1.8f);
    world().get_input().AddNext(engine::InputEvent::MouseMove(engine::Vector2(32, 28)));
    // The queued mouse move is only taken up by a frame, so the pointer is not at (32, 28) until
    // this has run.
    world().RunFrame(0.02);

    // The segment spans pixels 22 to 42 at height 18, and the pointer is straight above it by 10.
    EXPECT_NEAR(GeometryMath::PointerDistanceToSegment(Vector3(-1, 0, 0), Vector3(1, 0, 0)), 10.0f, 1e-3f);
    // The nearest point is now the end at pixel (42, 18). The offset is 10 both ways, and the root
    // of 200 is 14.142136.
    EXPECT_NEAR(GeometryMath::PointerDistanceToSegment(Vector3(1, 0, 0), Vector3(2, 0, 0)), 14.142136f,
                1e-3f);
    EXPECT_NEAR(GeometryMath::PointerDistanceToSegment(Vector3(-2, 1, 0), Vector3(-1, 1, 0)), 10.0f, 1e-3f);
    // The centre still projects to (32, 18), since depth has no effect in an orthographic view.
    // The radius is in pixels, so 10 - 4 leaves 6.
    EXPECT_NEAR(GeometryMath::PointerDistanceToCircle(Vector3(0, 0, 3), 4), 6.0f, 1e-3f);
}

}  // namespace
}  // namespace game
