// The geometry helpers and the scratch pair that poses a child rigidly with its parent.
#include "game/core/GeometryMath.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/object/Object.h"
#include "engine/render/Camera.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Answers plane, line, segment, rectangle and rotation questions on float vectors, and turns or
// places scene objects from pairs of directions. Small helpers feed larger ones:
// SegmentTouchesRectangle joins PointInRectangle and SegmentsCross, which in turn rests on
// ClosestPointsOfLines and SegmentSide. The state kept between calls is this pair of transforms:
// CreateScratchObjects fills and parents it, and MoveWithParent then poses it, so creation must
// come first. Functions that clear their output references do so before reading the inputs, so an
// output must not be the same variable as an input.
struct ScratchPair {
    engine::Ref<engine::Transform> child;
    engine::Ref<engine::Transform> parent;
};

// Built on first use, with the registration run once beside it. The registered action empties the
// pair in place, so references to it stay valid, but CreateScratchObjects has to run again before
// MoveWithParent.
ScratchPair& Scratch() {
    static ScratchPair pair;
    static const bool registered = [] {
        engine::StaticsRegistry::Register("game.GeometryMath.scratch", [] { pair = ScratchPair{}; });
        return true;
    }();
    (void)registered;
    return pair;
}

Vector3 Xyz(const engine::Vector4& v) {
    return {v.x, v.y, v.z};
}

engine::Ref<engine::Transform> MakeScratchObject(const char* name) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
    object->set_hideFlags(engine::HideFlags::HideAndDontSave);
    engine::Object::DontDestroyOnLoad(object);
    return object->get_transform();
}

}  // namespace

void GeometryMath::CreateScratchObjects() {
    ScratchPair& scratch = Scratch();
    scratch.child = MakeScratchObject("GeometryMath scratch child");
    scratch.parent = MakeScratchObject("GeometryMath scratch parent");
    scratch.child->SetParent(scratch.parent);
}

Vector3 GeometryMath::LengthenBy(const Vector3& v, float d) {
    // A d below minus the length flips the vector: length 3 with d = -5 gives length 2 the
    // opposite way.
    const float length = v.get_magnitude() + d;
    return Vector3::Scale(v.get_normalized(), Vector3(length, length, length));
}

Vector3 GeometryMath::WithLength(const Vector3& v, float d) {
    return v.get_normalized() * d;
}

Quaternion GeometryMath::RelativeRotation(const Quaternion& q, const Quaternion& r) {
    return Quaternion::Inverse(r) * q;
}

Vector3 GeometryMath::ForwardOf(const Quaternion& q) {
    return q * Vector3::forward;
}

Vector3 GeometryMath::UpOf(const Quaternion& q) {
    return q * Vector3::up;
}

Vector3 GeometryMath::RightOf(const Quaternion& q) {
    return q * Vector3::right;
}

Quaternion GeometryMath::RotationOfMatrix(const engine::Matrix4x4& m) {
    return Quaternion::LookRotation(Xyz(m.GetColumn(2)), Xyz(m.GetColumn(1)));
}

Vector3 GeometryMath::PositionOfMatrix(const engine::Matrix4x4& m) {
    return Xyz(m.GetColumn(3));
}

float GeometryMath::SignedDot(const Vector3& a, const Vector3& b, const Vector3& n) {
    return Vector3::Dot(Vector3::Cross(n, a), b);
}

float GeometryMath::SignedAngle(const Vector3& ref, const Vector3& other, const Vector3& n) {
    const float angle = Vector3::Angle(ref, other);
    // Angle carries no sign, so the side comes from the triple product: with ref forward and n up,
    // right gives +90 and left -90.
    return Vector3::Dot(Vector3::Cross(n, ref), other) < 0.0f ? -angle : angle;
}

float GeometryMath::AngleToPlane(const Vector3& v, const Vector3& n) {
    return 1.5707964f - engine::Mathf::Acos(Vector3::Dot(v, n));
}

float GeometryMath::AngleBetween(const Vector3& a, const Vector3& b) {
    // Rounding can push the dot product of two equal unit vectors just past 1, where Acos would
    // give NaN.
    return engine::Mathf::Acos(engine::Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f));
}

bool GeometryMath::IntersectPlanes(Vector3& linePoint, Vector3& lineDirection, const Vector3& n1,
                                   const Vector3& p1, const Vector3& n2, const Vector3& p2) {
    linePoint = Vector3::zero;
    lineDirection = Vector3::Cross(n1, n2);
    // u lies in the second plane at right angles to the common line, so a walk from p2 along u
    // stays in that plane until it meets the first.
    const Vector3 u = Vector3::Cross(n2, lineDirection);
    const float den = Vector3::Dot(n1, u);
    // den equals the squared length of n1 x n2. For unit normals that is the squared sine of their
    // angle, so 0.006 rejects planes within about 4.4 degrees of parallel.
    if (engine::Mathf::Abs(den) > 0.006f) {
        linePoint = p2 + u * (Vector3::Dot(n1, p1 - p2) / den);
        return true;
    }
    return false;
}

bool GeometryMath::IntersectLineAndPlane(Vector3& point, const Vector3& q, const Vector3& v, const Vector3& n,
                                         const Vector3& p) {
    point = Vector3::zero;
    const float num = Vector3::Dot(p - q, n);
    const float den = Vector3::Dot(v, n);
    if (den == 0.0f) {
        return false;
    }
    // num / den is the parameter along v itself, so v is not normalised here (that would miss the plane
    // for any direction that is not of unit length).
    point = q + v * (num / den);
    return true;
}

bool GeometryMath::IntersectLines(Vector3& point, const Vector3& q1, const Vector3& v1, const Vector3& q2,
                                  const Vector3& v2) {
    point = Vector3::zero;
    const Vector3 w = q2 - q1;
    const Vector3 c12 = Vector3::Cross(v1, v2);
    const Vector3 c32 = Vector3::Cross(w, v2);
    const float planar = Vector3::Dot(w, c12);
    if (!(planar > -0.00001f && planar < 0.00001f)) {
        return false;
    }
    // Parallel lines give 0 / 0, a NaN that fails both tests below.
    const float s = Vector3::Dot(c32, c12) / c12.get_sqrMagnitude();
    // Only the first line is bounded; the hit may lie anywhere along the second. With q1 = (0, 0,
    // 0), v1 = (2, 0, 0), q2 = (1, -1, 0) and v2 = (0, 1, 0), s is 2 / 4 = 0.5 and the point (1,
    // 0, 0).
    if (s >= 0.0f && s <= 1.0f) {
        point = q1 + v1 * s;
        return true;
    }
    return false;
}

bool GeometryMath::ClosestPointsOfLines(Vector3& point1, Vector3& point2, const Vector3& q1,
                                        const Vector3& v1, const Vector3& q2, const Vector3& v2) {
    point1 = Vector3::zero;
    point2 = Vector3::zero;
    const float a = Vector3::Dot(v1, v1);
    const float b = Vector3::Dot(v1, v2);
    const float e = Vector3::Dot(v2, v2);
    const float d = a * e - b * b;
    if (d == 0.0f) {
        return false;
    }
    const Vector3 r = q1 - q2;
    const float c = Vector3::Dot(v1, r);
    const float f = Vector3::Dot(v2, r);
    // These parameters make the joining vector perpendicular to both directions, which need not be
    // of unit length. For the x axis from the origin and a line along y through (3, 0, 5), s = 3
    // and t = 0, giving (3, 0, 0) and (3, 0, 5).
    const float s = (b * f - c * e) / d;
    const float t = (a * f - c * b) / d;
    point1 = q1 + v1 * s;
    point2 = q2 + v2 * t;
    return true;
}

void GeometryMath::PlaneThroughPoints(Vector3& normal, Vector3& point, const Vector3& a, const Vector3& b,
                                      const Vector3& c) {
    normal = Vector3::Cross(b - a, c - a).get_normalized();
    const Vector3 midAB = a + (b - a) / 2.0f;
    const Vector3 midAC = a + (c - a) / 2.0f;
    Vector3 unused;
    // The medians of (0, 0, 0), (6, 0, 0) and (0, 6, 0) meet at (2, 2, 0). The returned flag is
    // dropped: when the medians come out parallel, point is left zero.
    ClosestPointsOfLines(point, unused, midAB, c - midAB, midAC, b - midAC);
}

Vector3 GeometryMath::ProjectOntoLine(const Vector3& q, const Vector3& v, const Vector3& p) {
    return q + v * Vector3::Dot(p - q, v);
}

Vector3 GeometryMath::ProjectOntoSegment(const Vector3& e1, const Vector3& e2, const Vector3& p) {
    const Vector3 x = ProjectOntoLine(e1, (e2 - e1).get_normalized(), p);
    switch (SegmentSide(e1, e2, x)) {
        case 0:
            return x;
        case 1:
            return e1;
        default:
            return e2;
    }
}

int GeometryMath::SegmentSide(const Vector3& e1, const Vector3& e2, const Vector3& p) {
    const Vector3 s = e2 - e1;
    const Vector3 t = p - e1;
    // The length of t stands in for its distance along s, which holds for p on the line through e1
    // and e2, as both callers here arrange. On a segment from 0 to 10, 4 gives 0, 12 gives 2, and
    // -1 or exactly 0 gives 1.
    if (Vector3::Dot(t, s) > 0.0f) {
        return t.get_magnitude() <= s.get_magnitude() ? 0 : 2;
    }
    return 1;
}

float GeometryMath::PlaneDistance(const Vector3& n, const Vector3& q, const Vector3& p) {
    return Vector3::Dot(n, p - q);
}

Vector3 GeometryMath::ProjectOntoPlane(const Vector3& n, const Vector3& q, const Vector3& p) {
    return p + WithLength(n, -PlaneDistance(n, q, p));
}

Vector3 GeometryMath::VectorOntoPlane(const Vector3& n, const Vector3& v) {
    return v - n * Vector3::Dot(v, n);
}

bool GeometryMath::PointInRectangle(const Vector3& p, const Vector3& a, const Vector3& c, const Vector3& b,
                                    const Vector3& d) {
    const Vector3 diagonal = c - a;
    const Vector3 centre = a + LengthenBy(diagonal, -diagonal.get_magnitude() * 0.5f);
    const Vector3 ab = b - a;
    const Vector3 ad = d - a;
    // The distance to the centre line along AB is measured across it, so it is held against half
    // of AD, and the other way round for alongAD. In a 4 by 2 rectangle with A at the origin, (3,
    // 1.5, 0) gives 0.5 <= 1 and 1 <= 2, so it is inside.
    const Vector3 alongAB = ProjectOntoLine(centre, ab.get_normalized(), p);
    const Vector3 alongAD = ProjectOntoLine(centre, ad.get_normalized(), p);
    return (p - alongAB).get_magnitude() <= ad.get_magnitude() * 0.5f &&
           (p - alongAD).get_magnitude() <= ab.get_magnitude() * 0.5f;
}

bool GeometryMath::SegmentsCross(const Vector3& a1, const Vector3& a2, const Vector3& b1, const Vector3& b2) {
    Vector3 closestA;
    Vector3 closestB;
    if (!ClosestPointsOfLines(closestA, closestB, a1, (a2 - a1).get_normalized(), b1,
                              (b2 - b1).get_normalized())) {
        return false;
    }
    return SegmentSide(a1, a2, closestA) == 0 && SegmentSide(b1, b2, closestB) == 0;
}

bool GeometryMath::SegmentTouchesRectangle(const Vector3& e1, const Vector3& e2, const Vector3& a,
                                           const Vector3& b, const Vector3& c, const Vector3& d) {
    // PointInRectangle takes c before b, unlike this method. The end tests catch a segment wholly
    // inside, which crosses no side. SegmentSide does not count a side's first corner, so the
    // sides go head to tail, making each corner the counted end of one side.
    return PointInRectangle(e1, a, c, b, d) || PointInRectangle(e2, a, c, b, d) ||
           SegmentsCross(e1, e2, a, b) || SegmentsCross(e1, e2, b, c) || SegmentsCross(e1, e2, c, d) ||
           SegmentsCross(e1, e2, d, a);
}

void GeometryMath::AlignFrames(engine::Ref<engine::GameObject> g, const Vector3& f, const Vector3& u,
                               const Vector3& cf, const Vector3& cu) {
    // The right factor acts first: it takes cf and cu back to the plain forward and up axes, which
    // the left factor then turns to f and u.
    g->get_transform()->set_rotation(Quaternion::LookRotation(f, u) *
                                     Quaternion::Inverse(Quaternion::LookRotation(cf, cu)));
}

void GeometryMath::AlignToPoint(engine::Ref<engine::GameObject> g, const Vector3& f, const Vector3& u,
                                const Vector3& tp, const Vector3& cf, const Vector3& cu, const Vector3& lp) {
    AlignFrames(g, f, u, cf, cu);
    const engine::Ref<engine::Transform> transform = g->get_transform();
    // Measured after the rotation, because turning g moves lp in the world; the shift then closes
    // the gap that is left.
    const Vector3 w = transform->TransformPoint(lp);
    transform->set_position(transform->get_position() + (tp - w));
}

void GeometryMath::PlaceAndAim(engine::Ref<engine::GameObject> g, const Vector3& p, const Vector3& f,
                               const Vector3& u) {
    const engine::Ref<engine::Transform> transform = g->get_transform();
    transform->set_position(p);
    transform->set_rotation(Quaternion::LookRotation(f, u));
}

void GeometryMath::MoveWithParent(Quaternion& rotation, Vector3& position,
                                  const Quaternion& parentRotationNow, const Vector3& parentPositionNow,
                                  const Quaternion& parentRotationStart, const Vector3& parentPositionStart,
                                  const Quaternion& childRotationStart, const Vector3& childPositionStart) {
    rotation = Quaternion::identity;
    position = Vector3::zero;
    const ScratchPair& scratch = Scratch();
    // The parent must stand at its start pose and unit scale before the child is set, so that the
    // child's world pose is stored relative to that start.
    scratch.parent->set_position(parentPositionStart);
    scratch.parent->set_rotation(parentRotationStart);
    scratch.parent->set_localScale(Vector3::one);
    scratch.child->set_position(childPositionStart);
    scratch.child->set_rotation(childRotationStart);
    scratch.child->set_localScale(Vector3::one);
    // Moving the parent alone now carries the child. A parent going from the origin to (5, 0, 0)
    // with a half turn about y takes a child from (1, 0, 0) to (4, 0, 0).
    scratch.parent->set_position(parentPositionNow);
    scratch.parent->set_rotation(parentRotationNow);
    rotation = scratch.child->get_rotation();
    position = scratch.child->get_position();
}

float GeometryMath::PointerDistanceToSegment(const Vector3& e1, const Vector3& e2) {
    const engine::Ref<engine::Camera> camera = engine::Camera::get_main();
    const Vector3 s1 = camera->WorldToScreenPoint(e1);
    const Vector3 s2 = camera->WorldToScreenPoint(e2);
    const Vector3 pointer = engine::Input::get_mousePosition();
    const Vector3 x = ProjectOntoSegment(s1, s2, pointer);
    return (Vector3(x.x, x.y, 0.0f) - pointer).get_magnitude();
}

float GeometryMath::PointerDistanceToCircle(const Vector3& c, float r) {
    const Vector3 centre = engine::Camera::get_main()->WorldToScreenPoint(c);
    // The screen point's z is its depth, not pixels, so it is left out. r is in pixels, and the
    // result is negative inside the circle: 50 pixels from the centre with r = 60 gives -10.
    return (Vector3(centre.x, centre.y, 0.0f) - engine::Input::get_mousePosition()).get_magnitude() - r;
}

}  // namespace game
