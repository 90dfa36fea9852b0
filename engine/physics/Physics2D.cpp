// Physics2D: the filtered scan of live colliders, casts sorted nearest first, overlaps and the matrix.
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/math/DetMath.h"
#include "engine/object/GameObject.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"

namespace engine {
namespace {

using CandidateList = std::vector<std::pair<Collider2D*, Shape2D>>;

bool IsFinite(const Vector2& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector2 ToFloat(Point2D p) noexcept {
    return Vector2(static_cast<float>(p.x), static_cast<float>(p.y));
}

/// A ray or segment in double: `origin + step * t` for t in [0, tMax]; a zero step is a point test.
struct Probe {
    Vector2 origin;
    Point2D step;
    double tMax = 0.0;
    /// World units per unit of t.
    double distancePerT = 1.0;
    /// Fraction per unit of t.
    double fractionPerT = 0.0;
    /// Reported for a start inside: minus the unit direction, zero for a point test.
    Vector2 startNormal;
};

Probe RayProbe(const Vector2& origin, const Vector2& direction, float distance) {
    Probe probe;
    probe.origin = origin;
    const double dx = direction.x;
    const double dy = direction.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0) {
        probe.step = Point2D{dx / length, dy / length};
        probe.tMax = distance > 0.0f ? static_cast<double>(distance) : 0.0;
        probe.fractionPerT = std::isfinite(probe.tMax) && probe.tMax > 0.0 ? 1.0 / probe.tMax : 0.0;
        probe.startNormal = ToFloat(Point2D{-probe.step.x, -probe.step.y});
    }
    return probe;
}

Probe LineProbe(const Vector2& start, const Vector2& end) {
    Probe probe;
    probe.origin = start;
    const Point2D step{static_cast<double>(end.x) - start.x, static_cast<double>(end.y) - start.y};
    const double length = std::sqrt(step.x * step.x + step.y * step.y);
    if (length > 0.0) {
        probe.step = step;
        probe.tMax = 1.0;
        probe.distancePerT = length;
        probe.fractionPerT = 1.0;
        probe.startNormal = ToFloat(Point2D{-step.x / length, -step.y / length});
    }
    return probe;
}

/// Every hit of `probe`, nearest first, equal distances in creation order (the candidates' order).
std::vector<RaycastHit2D> CastAll(const Probe& probe, const CandidateList& candidates) {
    const bool startInColliders = ProjectSettings::get_queriesStartInColliders();
    const Point2D origin{probe.origin.x, probe.origin.y};
    const bool pointTest = probe.step.x == 0.0 && probe.step.y == 0.0;
    std::vector<RaycastHit2D> hits;
    for (const auto& [collider, shape] : candidates) {
        std::optional<ShapeCastHit> found;
        if (pointTest) {
            if (shape.Contains(origin)) {
                found = ShapeCastHit{0.0, origin, Point2D{}, true};
            }
        } else {
            found = shape.Cast(origin, probe.step, probe.tMax);
        }
        if (!found) {
            continue;
        }
        if (found->startedInside) {
            if (startInColliders) {
                hits.emplace_back(probe.origin, probe.startNormal, 0.0f, 0.0f, Ref<Collider2D>(collider));
            }
            continue;
        }
        hits.emplace_back(ToFloat(found->point), ToFloat(found->normal),
                          static_cast<float>(found->t * probe.distancePerT),
                          static_cast<float>(found->t * probe.fractionPerT), Ref<Collider2D>(collider));
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.get_distance() < b.get_distance();
    });
    return hits;
}

int32_t CopyNearest(const std::vector<RaycastHit2D>& hits, std::span<RaycastHit2D> results) {
    const size_t count = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), count, results.begin());
    return static_cast<int32_t>(count);
}

RaycastHit2D Nearest(const std::vector<RaycastHit2D>& hits) {
    return hits.empty() ? RaycastHit2D() : hits.front();
}

Ref<Collider2D> FirstOverlapping(const Shape2D& area, const CandidateList& candidates) {
    for (const auto& [collider, shape] : candidates) {
        if (area.Overlaps(shape)) {
            return Ref<Collider2D>(collider);
        }
    }
    return Ref<Collider2D>();
}

}  // namespace

bool Physics2D::get_queriesHitTriggers() noexcept {
    return ProjectSettings::get_queriesHitTriggers();
}

void Physics2D::set_queriesHitTriggers(bool value) noexcept {
    ProjectSettings::set_queriesHitTriggers(value);
}

bool Physics2D::get_queriesStartInColliders() noexcept {
    return ProjectSettings::get_queriesStartInColliders();
}

void Physics2D::set_queriesStartInColliders(bool value) noexcept {
    ProjectSettings::set_queriesStartInColliders(value);
}

CandidateList Physics2D::Candidates(int32_t layerMask, float minDepth, float maxDepth) {
    CandidateList candidates;
    const bool hitTriggers = ProjectSettings::get_queriesHitTriggers();
    const auto mask = static_cast<uint32_t>(layerMask);
    for (const Ref<Collider2D>& handle : Collider2D::LiveColliders()) {
        Collider2D* collider = handle.Get();
        if (collider == nullptr || !collider->get_isLive()) {
            continue;
        }
        if (collider->get_isTrigger() && !hitTriggers) {
            continue;
        }
        const auto layer = static_cast<uint32_t>(collider->get_gameObject()->get_layer());
        if ((mask >> layer & 1u) == 0) {
            continue;
        }
        const Matrix4x4 localToWorld = collider->get_transform()->get_localToWorldMatrix();
        const float depth = localToWorld.m23;
        if (!(depth >= minDepth && depth <= maxDepth)) {
            continue;
        }
        candidates.emplace_back(collider, collider->BuildShape(localToWorld));
    }
    return candidates;
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance,
                                int32_t layerMask, float minDepth, float maxDepth) {
    return Nearest(RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth));
}

int32_t Physics2D::RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                                   std::span<RaycastHit2D> results, float distance, int32_t layerMask,
                                   float minDepth, float maxDepth) {
    return CopyNearest(RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth), results);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance, int32_t layerMask, float minDepth,
                                                float maxDepth) {
    if (!IsFinite(origin) || !IsFinite(direction)) {
        return {};
    }
    return CastAll(RayProbe(origin, direction, distance), Candidates(layerMask, minDepth, maxDepth));
}

RaycastHit2D Physics2D::Linecast(const Vector2& start, const Vector2& end, int32_t layerMask, float minDepth,
                                 float maxDepth) {
    if (!IsFinite(start) || !IsFinite(end)) {
        return RaycastHit2D();
    }
    return Nearest(CastAll(LineProbe(start, end), Candidates(layerMask, minDepth, maxDepth)));
}

int32_t Physics2D::LinecastNonAlloc(const Vector2& start, const Vector2& end, std::span<RaycastHit2D> results,
                                    int32_t layerMask, float minDepth, float maxDepth) {
    if (!IsFinite(start) || !IsFinite(end)) {
        return 0;
    }
    return CopyNearest(CastAll(LineProbe(start, end), Candidates(layerMask, minDepth, maxDepth)), results);
}

Ref<Collider2D> Physics2D::OverlapPoint(const Vector2& point, int32_t layerMask, float minDepth,
                                        float maxDepth) {
    const Point2D at{point.x, point.y};
    for (const auto& [collider, shape] : Candidates(layerMask, minDepth, maxDepth)) {
        if (shape.Contains(at)) {
            return Ref<Collider2D>(collider);
        }
    }
    return Ref<Collider2D>();
}

Ref<Collider2D> Physics2D::OverlapBox(const Vector2& point, const Vector2& size, float angle,
                                      int32_t layerMask, float minDepth, float maxDepth) {
    const double cosine = detmath::CosDeg(angle);
    const double sine = detmath::SinDeg(angle);
    const double halfX = static_cast<double>(size.x) * 0.5;
    const double halfY = static_cast<double>(size.y) * 0.5;
    const double signs[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    Point2D corners[4];
    for (int i = 0; i < 4; ++i) {
        const double x = signs[i][0] * halfX;
        const double y = signs[i][1] * halfY;
        corners[i] = Point2D{point.x + (cosine * x - sine * y), point.y + (sine * x + cosine * y)};
    }
    return FirstOverlapping(Shape2D::ConvexPolygon(corners), Candidates(layerMask, minDepth, maxDepth));
}

Ref<Collider2D> Physics2D::OverlapCircle(const Vector2& point, float radius, int32_t layerMask,
                                         float minDepth, float maxDepth) {
    return FirstOverlapping(Shape2D::Circle(Point2D{point.x, point.y}, radius),
                            Candidates(layerMask, minDepth, maxDepth));
}

bool Physics2D::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    return ProjectSettings::GetIgnoreLayerCollision(layer1, layer2);
}

void Physics2D::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    ProjectSettings::IgnoreLayerCollision(layer1, layer2, ignore);
}

}  // namespace engine
