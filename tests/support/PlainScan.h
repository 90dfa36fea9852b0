// PlainScan: the 2D queries as a filtered scan of every collider, each outline built from its transform
// at the call: the reference the physics module's queries must match exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/math/DetMath.h"
#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/Shape2D.h"

namespace testkit {

/// Scans the colliders it was given (dead ones skipped, any order given) in creation order. Slow on purpose:
/// nothing is cached, so it sees exactly what the objects hold at the call.
class PlainScan {
public:
    using Candidates = std::vector<std::pair<engine::Collider2D*, engine::Shape2D>>;

    // The handles are kept as given and never pruned. Filter tests each one again on every query,
    // so a scan stays usable while colliders are switched off, moved or destroyed, but it doesn't
    // see colliders created after it was made. Duplicates aren't removed either: a collider listed
    // twice gives two hits in a cast.
    explicit PlainScan(std::vector<engine::Ref<engine::Collider2D>> colliders)
        : colliders_(std::move(colliders)) {}

    /// Every collider on the objects of the loaded scenes and the scene kept across loads.
    static PlainScan OfScenes() {
        std::vector<engine::Scene> scenes = engine::SceneList::get_loadedScenes();
        scenes.push_back(engine::SceneList::get_dontDestroyOnLoadScene());
        std::vector<engine::Ref<engine::Collider2D>> found;
        for (const engine::Scene& scene : scenes) {
            for (const engine::Ref<engine::GameObject>& root : scene.GetRootGameObjects()) {
                // Passing true also collects colliders on inactive objects. Filter drops those
                // that aren't live at query time, so one activated after this call can still be
                // found.
                for (auto& collider : root->GetComponentsInChildren<engine::Collider2D>(true)) {
                    found.push_back(std::move(collider));
                }
            }
        }
        return PlainScan(std::move(found));
    }

    std::vector<engine::RaycastHit2D> RaycastAll(const engine::Vector2& origin,
                                                 const engine::Vector2& direction,
                                                 float distance = engine::Mathf::Infinity,
                                                 int32_t layerMask = -1,
                                                 float minDepth = engine::Mathf::NegativeInfinity,
                                                 float maxDepth = engine::Mathf::Infinity) const {
        // A NaN or infinite origin or direction gives no hits. The distance is not tested here,
        // because infinity is its default and RayProbe turns NaN into 0.
        if (!IsFinite(origin) || !IsFinite(direction)) {
            return {};
        }
        return CastAll(RayProbe(origin, direction, distance), Filter(layerMask, minDepth, maxDepth));
    }

    std::vector<engine::RaycastHit2D> LinecastAll(const engine::Vector2& start, const engine::Vector2& end,
                                                  int32_t layerMask = -1,
                                                  float minDepth = engine::Mathf::NegativeInfinity,
                                                  float maxDepth = engine::Mathf::Infinity) const {
        if (!IsFinite(start) || !IsFinite(end)) {
            return {};
        }
        return CastAll(LineProbe(start, end), Filter(layerMask, minDepth, maxDepth));
    }

    engine::Ref<engine::Collider2D> OverlapPoint(const engine::Vector2& point, int32_t layerMask = -1,
                                                 float minDepth = engine::Mathf::NegativeInfinity,
                                                 float maxDepth = engine::Mathf::Infinity) const {
        const engine::Point2D at{point.x, point.y};
        // Filter returns candidates in ascending instance ID, so of several colliders containing
        // the point the lowest ID is returned, not the nearest or the topmost in depth.
        for (const auto& [collider, shape] : Filter(layerMask, minDepth, maxDepth)) {
            if (shape.Contains(at)) {
                return engine::Ref<engine::Collider2D>(collider);
            }
        }
        return {};
    }

    engine::Ref<engine::Collider2D> OverlapBox(const engine::Vector2& point, const engine::Vector2& size,
                                               float angle, int32_t layerMask = -1,
                                               float minDepth = engine::Mathf::NegativeInfinity,
                                               float maxDepth = engine::Mathf::Infinity) const {
        // The angle is in degrees and turns the box counter-clockwise about its centre. For size
        // (4, 2) and angle 90, the corner at (-2, -1) from the centre moves to (1, -2).
        const double cosine = engine::detmath::CosDeg(angle);
        const double sine = engine::detmath::SinDeg(angle);
        const double halfX = static_cast<double>(size.x) * 0.5;
        const double halfY = static_cast<double>(size.y) * 0.5;
        // The signs walk round the box from corner to neighbouring corner. Swapping two rows would
        // make the outline cross itself, which is no convex polygon.
        const double signs[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
        engine::Point2D corners[4];
        for (int i = 0; i < 4; ++i) {
            const double x = signs[i][0] * halfX;
            const double y = signs[i][1] * halfY;
            corners[i] =
                engine::Point2D{point.x + (cosine * x - sine * y), point.y + (sine * x + cosine * y)};
        }
        return FirstOverlapping(engine::Shape2D::ConvexPolygon(corners),
                                Filter(layerMask, minDepth, maxDepth));
    }

    engine::Ref<engine::Collider2D> OverlapCircle(const engine::Vector2& point, float radius,
                                                  int32_t layerMask = -1,
                                                  float minDepth = engine::Mathf::NegativeInfinity,
                                                  float maxDepth = engine::Mathf::Infinity) const {
        return FirstOverlapping(engine::Shape2D::Circle(engine::Point2D{point.x, point.y}, radius),
                                Filter(layerMask, minDepth, maxDepth));
    }

private:
    // A cast as origin + t * step for t from 0 to tMax, with factors that turn t into the reported
    // distance and fraction. RayProbe uses a unit step, so t is a distance. LineProbe uses the
    // whole segment as the step, so t is a fraction. This lets CastAll treat both alike.
    struct Probe {
        engine::Vector2 origin;
        engine::Point2D step;
        double tMax = 0.0;
        double distancePerT = 1.0;
        double fractionPerT = 0.0;
        engine::Vector2 startNormal;
    };

    static bool IsFinite(const engine::Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
    static engine::Vector2 ToFloat(engine::Point2D p) {
        return engine::Vector2(static_cast<float>(p.x), static_cast<float>(p.y));
    }

    static Probe RayProbe(const engine::Vector2& origin, const engine::Vector2& direction, float distance) {
        Probe probe;
        probe.origin = origin;
        const double dx = direction.x;
        const double dy = direction.y;
        // The squares are taken in double, where no finite float overflows and no non-zero float
        // vanishes, so the length is 0 only for a zero direction. Then step keeps its default, and
        // CastAll treats a zero step as a point test.
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0) {
            probe.step = engine::Point2D{dx / length, dy / length};
            // Zero, negative and NaN distances all fail the comparison and become 0. The step is
            // still set, so such a ray goes through Shape2D::Cast and not through the point test.
            probe.tMax = distance > 0.0f ? static_cast<double>(distance) : 0.0;
            // A ray of distance 10 gets 0.1 per t, so a hit at t = 2.5 has fraction 0.25. An
            // infinite or zero distance has no meaningful fraction, and its hits report 0.
            probe.fractionPerT = std::isfinite(probe.tMax) && probe.tMax > 0.0 ? 1.0 / probe.tMax : 0.0;
            probe.startNormal = ToFloat(engine::Point2D{-probe.step.x, -probe.step.y});
        }
        return probe;
    }

    static Probe LineProbe(const engine::Vector2& start, const engine::Vector2& end) {
        Probe probe;
        probe.origin = start;
        // Widening before the subtraction keeps the difference from being rounded to float:
        // 16777216 - 0.5 stays 16777215.5 here.
        const engine::Point2D step{static_cast<double>(end.x) - start.x,
                                   static_cast<double>(end.y) - start.y};
        const double length = std::sqrt(step.x * step.x + step.y * step.y);
        if (length > 0.0) {
            probe.step = step;
            // From (1, 1) to (4, 5) the step is (3, 4) and the length 5. A hit at t = 0.4 then has
            // distance 2 and fraction 0.4, and the start normal is (-0.6, -0.8).
            probe.tMax = 1.0;
            probe.distancePerT = length;
            probe.fractionPerT = 1.0;
            probe.startNormal = ToFloat(engine::Point2D{-step.x / length, -step.y / length});
        }
        return probe;
    }

    Candidates Filter(int32_t layerMask, float minDepth, float maxDepth) const {
        Candidates candidates;
        // Read on each query, so a test may change the setting between two calls on the same scan.
        const bool hitTriggers = engine::ProjectSettings::get_queriesHitTriggers();
        // As unsigned, the default -1 has all 32 bits set and lets every layer from 0 to 31
        // through. A mask of 5 admits only layers 0 and 2.
        const auto mask = static_cast<uint32_t>(layerMask);
        for (const engine::Ref<engine::Collider2D>& handle : colliders_) {
            engine::Collider2D* collider = handle.Get();
            // This check must stay ahead of the ones below, which use the collider's object and
            // transform.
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
            const float depth = collider->get_transform()->get_localToWorldMatrix().m23;
            // Both bounds are inclusive. The test is negated as a whole so that a NaN depth is
            // rejected; written as "depth < minDepth or depth > maxDepth" it would let NaN
            // through.
            if (!(depth >= minDepth && depth <= maxDepth)) {
                continue;
            }
            candidates.emplace_back(collider, collider->GetWorldShape());
        }
        // Sorting makes results independent of the order the colliders were given in. The overlap
        // queries take their first match from this order, and CastAll uses it to settle ties.
        std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.first->GetInstanceID() < b.first->GetInstanceID();
        });
        return candidates;
    }

    static std::vector<engine::RaycastHit2D> CastAll(const Probe& probe, const Candidates& candidates) {
        const bool startInColliders = engine::ProjectSettings::get_queriesStartInColliders();
        const engine::Point2D origin{probe.origin.x, probe.origin.y};
        // Comparing exactly with zero is enough, since a probe of non-zero length has at least one
        // non-zero step component.
        const bool pointTest = probe.step.x == 0.0 && probe.step.y == 0.0;
        std::vector<engine::RaycastHit2D> hits;
        for (const auto& [collider, shape] : candidates) {
            std::optional<engine::ShapeCastHit> found;
            if (pointTest) {
                if (shape.Contains(origin)) {
                    // Marked as started inside, so a zero-length cast takes the same branch below
                    // as a cast that begins in a shape, and finds nothing when queries may not
                    // start in colliders.
                    found = engine::ShapeCastHit{0.0, origin, engine::Point2D{}, true};
                }
            } else {
                found = shape.Cast(origin, probe.step, probe.tMax);
            }
            if (!found) {
                continue;
            }
            // A cast that begins inside a collider reports its own origin, distance 0 and a normal
            // facing back along the cast. With the setting off the collider is dropped altogether;
            // its far side is not reported instead.
            if (found->startedInside) {
                if (startInColliders) {
                    hits.emplace_back(probe.origin, probe.startNormal, 0.0f, 0.0f,
                                      engine::Ref<engine::Collider2D>(collider));
                }
                continue;
            }
            // The scaling is done in double and narrowed once at the end, so the float results
            // carry a single rounding from it.
            hits.emplace_back(ToFloat(found->point), ToFloat(found->normal),
                              static_cast<float>(found->t * probe.distancePerT),
                              static_cast<float>(found->t * probe.fractionPerT),
                              engine::Ref<engine::Collider2D>(collider));
        }
        // The sort has to be stable: hits arrive in instance ID order, and equal distances must
        // keep it. IDs 10, 11 and 12 at distances 2, 0 and 2 come out as 11, 10, 12. Distances are
        // compared as the floats reported, so hits that differ only beyond float precision count
        // as tied.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const engine::RaycastHit2D& a, const engine::RaycastHit2D& b) {
                             return a.get_distance() < b.get_distance();
                         });
        return hits;
    }

    // Relies on the candidates being sorted by Filter: the lowest instance ID that overlaps wins,
    // however near the others are. An empty handle means no overlap.
    static engine::Ref<engine::Collider2D> FirstOverlapping(const engine::Shape2D& area,
                                                            const Candidates& candidates) {
        for (const auto& [collider, shape] : candidates) {
            if (area.Overlaps(shape)) {
                return engine::Ref<engine::Collider2D>(collider);
            }
        }
        return {};
    }

    std::vector<engine::Ref<engine::Collider2D>> colliders_;
};

}  // namespace testkit
