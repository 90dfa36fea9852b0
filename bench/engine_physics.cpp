// Physics queries: rays among many colliders, growth with the world's size, heap use of the buffered
// queries, and the cost of taking a collider out of the queries.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "bench/support/Figure.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "tests/support/PlainScan.h"

namespace {

using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

// Colliders per square unit: a 5-unit ray through the level meets about ten of them.
constexpr double kDensity = 1.2;
// The figure names spell this length out as "5 units", so they have to change with it.
constexpr float kRayLength = 5.0f;
// BM_Raycast takes its index modulo `range(1)`, not modulo the list's size, so its second argument
// must not exceed this count.
constexpr size_t kQueryCount = 1024;
// Queries per batch of the allocation counts (the counts are the same in every batch).
constexpr int64_t kCountedQueries = 64;

// `direction` has unit length, so `origin + direction * kRayLength` is the point where the ray
// ends.
struct Query {
    Vector2 origin;
    Vector2 direction;
};

/// `count` colliders (boxes, some circles and edges, turned and scaled) spread at `kDensity` over a
/// square under one root, with rays of `kRayLength` through it.
class Level {
public:
    // Every random value comes from one generator, so a count and seed give the same level on each
    // run of a build. Adding or moving a draw shifts all the draws after it and changes the rest
    // of the level and its rays.
    Level(int32_t count, uint32_t seed) {
        root_ = engine::GameObject::Create("Level" + std::to_string(count));
        // The side follows from area = count / density, which keeps the crowding equal at every
        // size: 100 colliders give a side of about 9.1 units, 10,000 about 91.3.
        side_ = static_cast<float>(std::sqrt(static_cast<double>(count) / kDensity));
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int32_t i = 0; i < count; ++i) {
            Ref<engine::GameObject> object = engine::GameObject::Create("Collider");
            object->get_transform()->SetParent(root_->get_transform(), false);
            object->get_transform()->set_localPosition(
                Vector3(unit(random) * side_, unit(random) * side_, 0.0f));
            object->get_transform()->set_localRotation(
                engine::Quaternion::Euler(0.0f, 0.0f, unit(random) * 360.0f));
            // One draw picks the shape: below 0.8 a box, from there to 0.95 a circle, the rest an
            // edge. That is about 80, 15 and 5 percent; a draw of 0.85, for example, makes a
            // circle.
            const float kind = unit(random);
            if (kind < 0.8f) {
                auto box = object->AddComponent<engine::BoxCollider2D>();
                box->set_size(Vector2(0.5f + unit(random) * 1.5f, 0.5f + unit(random) * 1.5f));
                colliders_.push_back(box);
            } else if (kind < 0.95f) {
                auto circle = object->AddComponent<engine::CircleCollider2D>();
                circle->set_radius(0.25f + unit(random) * 0.75f);
                colliders_.push_back(circle);
            } else {
                auto edge = object->AddComponent<engine::EdgeCollider2D>();
                // A shallow roof, two units wide and 0.3 high, so an edge collider has two
                // segments to test.
                edge->set_points({Vector2(-1.0f, 0.0f), Vector2(0.0f, 0.3f), Vector2(1.0f, 0.0f)});
                colliders_.push_back(edge);
            }
        }
        // Rays start inside the square but may leave it, by up to `kRayLength`. In a small level
        // this happens to a larger share of them, because more of its area lies near the border.
        for (size_t i = 0; i < kQueryCount; ++i) {
            // The factor is a full turn in radians, so rays point in all directions alike.
            const float angle = unit(random) * 6.2831853f;
            queries_.push_back({Vector2(unit(random) * side_, unit(random) * side_),
                                Vector2(std::cos(angle), std::sin(angle))});
        }
    }

    // All colliders hang under the root, so this one call switches the whole level. It leaves the
    // colliders' own enabled flags alone.
    void SetActive(bool value) { root_->SetActive(value); }
    const std::vector<Query>& get_queries() const { return queries_; }
    const std::vector<Ref<engine::Collider2D>>& get_colliders() const { return colliders_; }
    // Each call builds a new scan over the collider list, so callers make one up front and keep it
    // out of the timed part.
    testkit::PlainScan Scan() const { return testkit::PlainScan(colliders_); }

private:
    Ref<engine::GameObject> root_;
    float side_ = 0.0f;
    std::vector<Ref<engine::Collider2D>> colliders_;
    std::vector<Query> queries_;
};

/// The bench's world with levels that take turns being the one the queries see.
struct Levels {
    // Declared first so that it is destroyed last, after the levels whose objects live in it.
    benchkit::BenchWorld world;
    // Held by pointer so a `Level` keeps its address when the vector grows; the candidates keep
    // references to levels added earlier.
    std::vector<std::unique_ptr<Level>> levels;

    // The new level is not switched off here, so after two calls both are active until `Show`
    // picks one.
    Level& Add(int32_t count, uint32_t seed) {
        levels.push_back(std::make_unique<Level>(count, seed));
        return *levels.back();
    }
    /// Only `level` stays active.
    void Show(const Level& level) {
        // The others go off in a first pass, before the chosen level comes on. All levels start at
        // the same corner and overlap, so a single pass could have two of them live at once.
        for (const auto& each : levels) {
            if (each.get() != &level) {
                each->SetActive(false);
            }
        }
        for (const auto& each : levels) {
            if (each.get() == &level) {
                each->SetActive(true);
            }
        }
    }
};

// Both sides of a figure add their results here, so the engine and the plain scan each have to
// deliver an answer that is used.
int64_t sink = 0;

/// Rays through the level, each batch going on where the last stopped (small batches still cover every
/// ray), by the engine or by the plain scan.
Candidate Rays(const std::shared_ptr<Levels>& levels, Level& level, bool engineSide) {
    // The position sits behind a shared pointer, so it carries on from batch to batch and stays
    // common to copies of the candidate.
    auto next = std::make_shared<size_t>(0);
    // Built here, once, so that making the scan is not part of a timed batch.
    auto scan = std::make_shared<testkit::PlainScan>(level.Scan());
    Candidate candidate;
    // This closure owns `levels`, and with it the world and the level. `run` holds only a
    // reference to the level and relies on `prepare` staying alive beside it in the candidate.
    candidate.prepare = [levels, &level] { levels->Show(level); };
    candidate.run = [&level, next, scan, engineSide](int64_t reps) {
        std::array<engine::RaycastHit2D, 16> hits;
        const std::vector<Query>& queries = level.get_queries();
        for (int64_t i = 0; i < reps; ++i) {
            // The index wraps at the end of the list: with 1024 rays, a batch of 100 that begins
            // at 1000 uses 1000 to 1023 and then 0 to 75.
            const Query& query = queries[(*next)++ % queries.size()];
            sink += engineSide
                        ? engine::Physics2D::RaycastNonAlloc(query.origin, query.direction, hits, kRayLength)
                        : static_cast<int64_t>(
                              scan->RaycastAll(query.origin, query.direction, kRayLength).size());
        }
    };
    return candidate;
}

/// Queries of one kind through the engine, or through the plain scan, for counting allocations.
enum class QueryKind { Raycast, Linecast, Overlap };

// Unlike `Rays`, every batch starts again at the first ray and ignores the requested repetitions,
// so each batch makes exactly the same calls and its count can be compared with the last.
Candidate CountedQueries(const std::shared_ptr<Levels>& levels, Level& level, QueryKind kind,
                         bool engineSide) {
    Candidate candidate;
    auto plain = std::make_shared<testkit::PlainScan>(level.Scan());
    // `prepare` and `run` each hold a copy of this closure, so the warm-up makes the very calls
    // that are counted later.
    const auto queries = [&level, kind, engineSide, plain](int64_t count) {
        std::array<engine::RaycastHit2D, 16> hits;
        const testkit::PlainScan& scan = *plain;
        const std::vector<Query>& list = level.get_queries();
        for (int64_t i = 0; i < count; ++i) {
            const Query& query = list[static_cast<size_t>(i) % list.size()];
            // The far end of the same ray, so the linecast covers the segment that the raycast
            // covers.
            const Vector2 end = query.origin + query.direction * kRayLength;
            switch (kind) {
                case QueryKind::Raycast:
                    sink += engineSide
                                ? engine::Physics2D::RaycastNonAlloc(query.origin, query.direction, hits,
                                                                     kRayLength)
                                : static_cast<int64_t>(
                                      scan.RaycastAll(query.origin, query.direction, kRayLength).size());
                    break;
                case QueryKind::Linecast:
                    sink += engineSide ? engine::Physics2D::LinecastNonAlloc(query.origin, end, hits)
                                       : static_cast<int64_t>(scan.LinecastAll(query.origin, end).size());
                    break;
                case QueryKind::Overlap:
                    // One round makes three overlap calls: a point at the ray's start, then a
                    // circle and a turned box at its end. Each adds 1 when it finds something.
                    if (engineSide) {
                        sink += static_cast<bool>(engine::Physics2D::OverlapPoint(query.origin));
                        sink += static_cast<bool>(engine::Physics2D::OverlapCircle(end, 0.5f));
                        sink +=
                            static_cast<bool>(engine::Physics2D::OverlapBox(end, Vector2(1.0f, 0.5f), 30.0f));
                    } else {
                        sink += static_cast<bool>(scan.OverlapPoint(query.origin));
                        sink += static_cast<bool>(scan.OverlapCircle(end, 0.5f));
                        sink += static_cast<bool>(scan.OverlapBox(end, Vector2(1.0f, 0.5f), 30.0f));
                    }
                    break;
            }
        }
    };
    // The first round of queries warms whatever the queries keep between calls.
    candidate.prepare = [levels, &level, queries] {
        levels->Show(level);
        queries(kCountedQueries);
    };
    candidate.run = [queries](int64_t) { queries(kCountedQueries); };
    // The divisor for the per-query figure: 64 calls for raycasts and linecasts, 64 * 3 = 192 for
    // overlaps.
    candidate.items = static_cast<double>(kCountedQueries) * (kind == QueryKind::Overlap ? 3.0 : 1.0);
    return candidate;
}

/// Takes `victims` colliders (spread evenly over the level's creation order) out of the queries.
Candidate Deactivations(const std::shared_ptr<Levels>& levels, Level& level, size_t victims) {
    auto chosen = std::make_shared<std::vector<Ref<engine::Collider2D>>>();
    const auto& all = level.get_colliders();
    for (size_t i = 0; i < victims; ++i) {
        // Multiplying before dividing spreads the picks: 100 victims of 30,000 are colliders 0,
        // 300, 600 up to 29,700. More victims than colliders would pick some of them twice.
        chosen->push_back(all[i * all.size() / victims]);
    }
    Candidate candidate;
    // `Show` toggles only the root, so the colliders that the last run disabled must be enabled
    // again one by one.
    candidate.prepare = [levels, &level, chosen] {
        levels->Show(level);
        for (const auto& collider : *chosen) {
            collider->set_enabled(true);
        }
    };
    candidate.run = [chosen](int64_t) {
        for (const auto& collider : *chosen) {
            collider->set_enabled(false);
        }
    };
    candidate.items = static_cast<double>(victims);
    // A run uses up its own work. Repeated without `prepare`, it would switch off colliders that
    // are already off.
    candidate.singleShot = true;
    return candidate;
}

// Both sides of a figure share one `Levels`, so they run in the same world and `Show` decides
// which level the queries meet.
void RegisterFigures() {
    benchkit::Figure::Register("raycast 5 units among 10,000 colliders (vs the plain scan)",
                               Goal::MeasuredAtMost(2e-6), [] {
                                   auto levels = std::make_shared<Levels>();
                                   Level& level = levels->Add(10000, 1);
                                   return FigureSides{Rays(levels, level, true), Rays(levels, level, false)};
                               });
    benchkit::Figure::Register("raycast 5 units, per ray, 10,000 vs 100 colliders", Goal::RatioAtMost(3.0),
                               [] {
                                   auto levels = std::make_shared<Levels>();
                                   // Density is equal in both levels, so a ray meets a similar
                                   // number of colliders and the ratio shows what the size of the
                                   // world adds.
                                   Level& large = levels->Add(10000, 1);
                                   Level& small = levels->Add(100, 2);
                                   return FigureSides{Rays(levels, large, true), Rays(levels, small, true)};
                               });
    const std::pair<const char*, QueryKind> kinds[] = {
        {"heap allocations per RaycastNonAlloc (vs the plain scan)", QueryKind::Raycast},
        {"heap allocations per LinecastNonAlloc (vs the plain scan)", QueryKind::Linecast},
        {"heap allocations per overlap query (vs the plain scan)", QueryKind::Overlap},
    };
    // The lambda copies `kind` by value, because it may run after this loop has ended.
    for (const auto& [name, kind] : kinds) {
        benchkit::Figure::Register(name, benchkit::Metric::Allocations, Goal::MeasuredAtMost(0.0),
                                   [kind = kind] {
                                       auto levels = std::make_shared<Levels>();
                                       Level& level = levels->Add(1000, 3);
                                       return FigureSides{CountedQueries(levels, level, kind, true),
                                                          CountedQueries(levels, level, kind, false)};
                                   });
    }
    benchkit::Figure::Register(
        "deactivate a collider, per collider, 30,000 vs 100 live", Goal::RatioAtMost(1.5), [] {
            auto levels = std::make_shared<Levels>();
            Level& large = levels->Add(30000, 4);
            Level& small = levels->Add(100, 5);
            return FigureSides{Deactivations(levels, large, 100), Deactivations(levels, small, 100)};
        });
}

// The comma expression registers the figures while static objects are initialised, before `main`;
// the variable exists only to trigger that.
[[maybe_unused]] const bool registered = (RegisterFigures(), true);

/// One timed ray, apart so that a profiler can count the loop's queries alone.
[[gnu::noinline]] int32_t TimedRay(const Query& query, std::span<engine::RaycastHit2D> hits) {
    return engine::Physics2D::RaycastNonAlloc(query.origin, query.direction, hits, kRayLength);
}

/// One 5-unit ray among `range(0)` colliders at the level's density, per ray, cycling through
/// `range(1)` rays (few: the level's memory stays in the near caches).
void BM_Raycast(benchmark::State& state) {
    // Created before the level and therefore destroyed after it.
    benchkit::BenchWorld world;
    Level level(static_cast<int32_t>(state.range(0)), 1);
    std::array<engine::RaycastHit2D, 16> hits;
    // The first query builds every outline; the loop times steady queries only.
    engine::Physics2D::RaycastNonAlloc(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), hits, kRayLength);
    size_t i = 0;
    for (auto _ : state) {
        const Query& query = level.get_queries()[i++ % static_cast<size_t>(state.range(1))];
        benchmark::DoNotOptimize(TimedRay(query, hits));
    }
    state.SetItemsProcessed(state.iterations());
}
// The last two rows differ only in how many rays they cycle through, so the gap between them shows
// the cost of touching more of the level's memory.
BENCHMARK(BM_Raycast)
    ->Args({1, kQueryCount})
    ->Args({100, kQueryCount})
    ->Args({10000, kQueryCount})
    ->Args({10000, 64});

}  // namespace
