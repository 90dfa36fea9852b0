// GeometryMath: float vector, plane, line and rotation helpers, and poses of scene objects.
#pragma once

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"

namespace game {

/// Presentation geometry in the engine's float types, apart from the fixed-point simulation; main
/// thread only. Lines are a point and a direction, planes a normal and a point on them, rectangles a
/// corner A, the opposite corner C and the corners B and D next to A. Output arguments start as the zero
/// vector and stay so when an operation returns false. Nothing raises on degenerate input: booleans
/// answer false, other results are what the arithmetic gives (NaN included).
class GeometryMath : public engine::MonoBehaviour {
    ENGINE_TYPE(GeometryMath, engine::MonoBehaviour, "Game.GeometryMath")

public:
    /// Makes the two hidden scratch objects `MoveWithParent` poses (hide flags 61, kept across scene
    /// loads, the child under the parent). Call it once before `MoveWithParent`.
    static void CreateScratchObjects();

    /// v with its length grown by d (the zero vector for a near-zero v).
    static engine::Vector3 LengthenBy(const engine::Vector3& v, float d);
    /// v's direction with length d (zero for a near-zero v).
    static engine::Vector3 WithLength(const engine::Vector3& v, float d);
    /// inverse(r) x q: q relative to r.
    static engine::Quaternion RelativeRotation(const engine::Quaternion& q, const engine::Quaternion& r);
    /// The rotated z, y and x axes.
    static engine::Vector3 ForwardOf(const engine::Quaternion& q);
    static engine::Vector3 UpOf(const engine::Quaternion& q);
    static engine::Vector3 RightOf(const engine::Quaternion& q);
    /// The look rotation along column 2 with column 1 as up.
    static engine::Quaternion RotationOfMatrix(const engine::Matrix4x4& m);
    /// The translation column.
    static engine::Vector3 PositionOfMatrix(const engine::Matrix4x4& m);
    /// dot(cross(n, a), b): which side of a, seen along n, b lies on.
    static float SignedDot(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& n);
    /// The unsigned angle in degrees, negative when other turns clockwise from ref about n.
    static float SignedAngle(const engine::Vector3& ref, const engine::Vector3& other,
                             const engine::Vector3& n);
    /// Radians between the unit vector v and the plane of unit normal n (NaN when dot(v, n) is outside
    /// [-1, 1]).
    static float AngleToPlane(const engine::Vector3& v, const engine::Vector3& n);
    /// Radians between two unit vectors, the dot product clamped to [-1, 1].
    static float AngleBetween(const engine::Vector3& a, const engine::Vector3& b);

    /// The line where two planes meet; false (the point zero, the direction still set) when they are
    /// nearly parallel.
    static bool IntersectPlanes(engine::Vector3& linePoint, engine::Vector3& lineDirection,
                                const engine::Vector3& n1, const engine::Vector3& p1,
                                const engine::Vector3& n2, const engine::Vector3& p2);
    /// Where the line (q, v) meets the plane (n, p); false when it runs parallel to it.
    static bool IntersectLineAndPlane(engine::Vector3& point, const engine::Vector3& q,
                                      const engine::Vector3& v, const engine::Vector3& n,
                                      const engine::Vector3& p);
    /// Where two coplanar lines cross within the first direction vector (q1 + v1 x s, 0 <= s <= 1).
    static bool IntersectLines(engine::Vector3& point, const engine::Vector3& q1, const engine::Vector3& v1,
                               const engine::Vector3& q2, const engine::Vector3& v2);
    /// The closest points of two lines; false for parallel ones.
    static bool ClosestPointsOfLines(engine::Vector3& point1, engine::Vector3& point2,
                                     const engine::Vector3& q1, const engine::Vector3& v1,
                                     const engine::Vector3& q2, const engine::Vector3& v2);
    /// The unit normal of the triangle A, B, C and its centroid (where two medians meet).
    static void PlaneThroughPoints(engine::Vector3& normal, engine::Vector3& point, const engine::Vector3& a,
                                   const engine::Vector3& b, const engine::Vector3& c);
    /// p projected onto the line (q, v), v of unit length.
    static engine::Vector3 ProjectOntoLine(const engine::Vector3& q, const engine::Vector3& v,
                                           const engine::Vector3& p);
    /// The point of the segment nearest to p.
    static engine::Vector3 ProjectOntoSegment(const engine::Vector3& e1, const engine::Vector3& e2,
                                              const engine::Vector3& p);
    /// 0 when p lies along the segment's span, 1 at or before e1, 2 beyond e2.
    static int SegmentSide(const engine::Vector3& e1, const engine::Vector3& e2, const engine::Vector3& p);
    /// Signed distance of p from the plane (n, q).
    static float PlaneDistance(const engine::Vector3& n, const engine::Vector3& q, const engine::Vector3& p);
    /// p projected onto the plane (n, q).
    static engine::Vector3 ProjectOntoPlane(const engine::Vector3& n, const engine::Vector3& q,
                                            const engine::Vector3& p);
    /// v without its part along the unit normal n.
    static engine::Vector3 VectorOntoPlane(const engine::Vector3& n, const engine::Vector3& v);
    /// Whether p lies in the rectangle (corner a, opposite corner c, neighbours b and d of a), border
    /// included.
    static bool PointInRectangle(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& c,
                                 const engine::Vector3& b, const engine::Vector3& d);
    /// Whether the closest points of the two segments' lines lie on both segments (their distance is
    /// not tested).
    static bool SegmentsCross(const engine::Vector3& a1, const engine::Vector3& a2, const engine::Vector3& b1,
                              const engine::Vector3& b2);
    /// Whether the segment has an end inside the rectangle a, b, c, d (corners in order) or crosses a side.
    static bool SegmentTouchesRectangle(const engine::Vector3& e1, const engine::Vector3& e2,
                                        const engine::Vector3& a, const engine::Vector3& b,
                                        const engine::Vector3& c, const engine::Vector3& d);

    /// Turns g so that its own frame (cf, cu) lines up with the target frame (f, u). A missing or dead
    /// object raises `NullReferenceError` (as do the other object operations).
    static void AlignFrames(engine::Ref<engine::GameObject> g, const engine::Vector3& f,
                            const engine::Vector3& u, const engine::Vector3& cf, const engine::Vector3& cu);
    /// `AlignFrames`, then moves g so that its local point lp lands on tp.
    static void AlignToPoint(engine::Ref<engine::GameObject> g, const engine::Vector3& f,
                             const engine::Vector3& u, const engine::Vector3& tp, const engine::Vector3& cf,
                             const engine::Vector3& cu, const engine::Vector3& lp);
    /// Places g at p looking along f with up u.
    static void PlaceAndAim(engine::Ref<engine::GameObject> g, const engine::Vector3& p,
                            const engine::Vector3& f, const engine::Vector3& u);
    /// The pose a child had to take to follow its parent rigidly from the start pose to the present one.
    /// Raises `NullReferenceError` before `CreateScratchObjects`.
    static void MoveWithParent(engine::Quaternion& rotation, engine::Vector3& position,
                               const engine::Quaternion& parentRotationNow,
                               const engine::Vector3& parentPositionNow,
                               const engine::Quaternion& parentRotationStart,
                               const engine::Vector3& parentPositionStart,
                               const engine::Quaternion& childRotationStart,
                               const engine::Vector3& childPositionStart);

    /// Pixels from the pointer to the main camera's screen image of the segment e1-e2 (world points).
    /// Without a main camera raises `NullReferenceError` (as does the next one).
    static float PointerDistanceToSegment(const engine::Vector3& e1, const engine::Vector3& e2);
    /// Pixels from the pointer to the screen image of the world point c, minus the radius r.
    static float PointerDistanceToCircle(const engine::Vector3& c, float r);
};

}  // namespace game
