// The frame loop: empty updates against the bare virtual call, the representative character tick at
// several sizes, destroying routine-running objects and many delayed calls due in one frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "bench/support/Figure.h"
#include "bench/support/WalkController.h"
#include "engine/animation/AnimationPhase.h"
#include "engine/animation/Animator.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Time.h"

namespace bench {

using engine::Ref;
using engine::Vector2;
using engine::Vector3;

/// Overrides `Update` with nothing.
class EmptyUpdate final : public engine::MonoBehaviour {
    ENGINE_TYPE(EmptyUpdate, engine::MonoBehaviour, "Bench.EmptyUpdate")

public:
    void Update() override {}
};

constexpr int32_t kGroundLayer = 8;
constexpr int32_t kBodyLayer = 9;
constexpr int32_t kHitLayer = 10;
// Only bit 8 is set, so the walkers' probes look for platforms and pass over the characters' own
// bodies and hitboxes on layers 9 and 10.
constexpr int32_t kGroundMask = 1 << kGroundLayer;

/// Walks along the platforms: a ground probe and a wall probe per tick, then a step.
class Walker final : public engine::MonoBehaviour {
    ENGINE_TYPE(Walker, engine::MonoBehaviour, "Bench.Walker")

public:
    float speed = 3.0f;
    float direction = 1.0f;
    // The walking range. `Crowd` sets only `maxX`; `minX` stays at 0, the centre of the first
    // platform.
    float minX = 0.0f;
    float maxX = 0.0f;

    // The ground probe comes first because the wall probe starts from the height it corrects. The
    // position is written back once, at the end, so a tick moves the transform a single time.
    void FixedUpdate() override {
        engine::Transform* transform = get_transform().Get();
        Vector3 position = transform->get_position();
        // Both probes share this buffer. The ground hit is read before the second probe overwrites
        // it.
        std::array<engine::RaycastHit2D, 2> hits;
        if (engine::Physics2D::RaycastNonAlloc(Vector2(position.x, position.y), Vector2(0.0f, -1.0f), hits,
                                               1.5f, kGroundMask) > 0) {
            // Half the body's height above the ground. With `Crowd`'s platforms the top is at 0.5,
            // so the character stands at 1.0. Over a gap there is no hit and the height stays as
            // it was.
            position.y = hits[0].get_point().y + 0.5f;
        }
        const bool wall =
            engine::Physics2D::RaycastNonAlloc(Vector2(position.x, position.y), Vector2(direction, 0.0f),
                                               hits, 1.0f, kGroundMask) > 0;
        // The limit is tested only on the side the walker is heading for. One that turns at 490.02
        // steps back to 489.96, and even if it were still beyond `maxX` it would not turn round
        // again.
        if (wall || (direction > 0.0f ? position.x > maxX : position.x < minX)) {
            direction = -direction;
        }
        // At speed 3 and a delta of 0.02 s the step is 0.06 units.
        position.x += direction * speed * engine::Time::get_deltaTime();
        transform->set_position(position);
    }
};

/// Drives the animator's parameter from the walk; the clip's step event lands here.
class Pacer final : public engine::MonoBehaviour {
    ENGINE_TYPE(Pacer, engine::MonoBehaviour, "Bench.Pacer")

public:
    // The step event finds the method by this name, so the string must stay equal to the one the
    // clip uses.
    static void Reflect(engine::Reflector<Pacer>& v) { v.method("Step", &Pacer::Step); }

    int32_t steps = 0;
    int32_t frames = 0;

    void Update() override {
        ++frames;
        // Looked up on every frame, as part of the load being measured. Without an animator the
        // result is empty and only the frame count moves on.
        if (Ref<engine::Animator> animator = GetComponent<engine::Animator>()) {
            // `frames` is raised first, so the flag is true for frames 1 to 149, false for 150 to
            // 199 and true again from 200. The character runs for 150 of every 200 frames, which
            // keeps the animator changing state.
            animator->SetBool("running", frames % 200 < 150);
        }
    }
    void Step() { ++steps; }
};

/// Keeps a running tally late in the frame.
class Tally final : public engine::MonoBehaviour {
    ENGINE_TYPE(Tally, engine::MonoBehaviour, "Bench.Tally")

public:
    int64_t total = 0;

    // The cast drops the fraction: an x of 12.7 adds 12.
    void LateUpdate() override { total += static_cast<int64_t>(get_transform()->get_localPosition().x); }
};

/// Waits a long time, so its owner is destroyed while it runs.
class Sleeper final : public engine::MonoBehaviour {
    ENGINE_TYPE(Sleeper, engine::MonoBehaviour, "Bench.Sleeper")

public:
    // The loop has no exit, so the routine ends only with its owner. One wait of 1000 s is 50,000
    // frames of `kTick`, far more than the destroy benchmarks let it live.
    engine::Routine Sleep() {
        while (true) {
            co_yield engine::WaitForSeconds(1000.0f);
        }
    }
};

/// The target of delayed calls.
class Target final : public engine::MonoBehaviour {
    ENGINE_TYPE(Target, engine::MonoBehaviour, "Bench.Target")

public:
    // `DueCalls` passes this name to `Invoke`, so the two strings must agree.
    static void Reflect(engine::Reflector<Target>& v) { v.method("Tick", &Target::Tick); }

    int64_t ticks = 0;
    void Tick() { ++ticks; }
};

}  // namespace bench

namespace {

using bench::EmptyUpdate;
using benchkit::BenchWorld;
using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;

constexpr double kTick = 0.02;

/// `count` objects with an empty `Update` each, under one root.
std::vector<Ref<EmptyUpdate>> MakeEmptyUpdates(int32_t count) {
    const Ref<engine::GameObject> root = engine::GameObject::Create("Updates");
    std::vector<Ref<EmptyUpdate>> behaviours;
    for (int32_t i = 0; i < count; ++i) {
        const Ref<engine::GameObject> object = engine::GameObject::Create("Update");
        object->get_transform()->SetParent(root->get_transform(), false);
        behaviours.push_back(object->AddComponent<EmptyUpdate>());
    }
    return behaviours;
}

/// `count` characters walking over 50 platforms, under one root: each with an animator, three
/// behaviours and two colliders, probing the ground twice per tick.
class Crowd {
public:
    Crowd(int32_t count, const Ref<engine::AnimatorController>& controller, uint32_t seed) : count_(count) {
        root_ = engine::GameObject::Create("Crowd" + std::to_string(count));
        constexpr float kSpacing = 10.0f;
        constexpr int32_t kPlatforms = 50;
        // The number of platforms is fixed, so crowds differ only in their characters.
        for (int32_t i = 0; i < kPlatforms; ++i) {
            const Ref<engine::GameObject> platform = engine::GameObject::Create("Platform");
            platform->set_layer(bench::kGroundLayer);
            platform->get_transform()->SetParent(root_->get_transform(), false);
            platform->get_transform()->set_localPosition(
                Vector3(static_cast<float>(i) * kSpacing, 0.0f, 0.0f));
            // Each platform is one unit narrower than the spacing: the first spans -4.5 to 4.5 and
            // the second starts at 5.5. Walkers therefore cross a gap of one unit where the ground
            // probe can miss.
            platform->AddComponent<engine::BoxCollider2D>()->set_size(Vector2(kSpacing - 1.0f, 1.0f));
        }
        std::mt19937 random(seed);
        // From the centre of the first platform to that of the last, 0 to 490, the same range the
        // walkers turn at.
        std::uniform_real_distribution<float> along(0.0f, kSpacing * (kPlatforms - 1));
        for (int32_t i = 0; i < count; ++i) {
            const Ref<engine::GameObject> character = engine::GameObject::Create("Character");
            character->set_layer(bench::kBodyLayer);
            character->get_transform()->SetParent(root_->get_transform(), false);
            // Height 1.0 is where the walker's ground probe puts it, so nobody drops or jumps on
            // the first tick.
            character->get_transform()->set_localPosition(Vector3(along(random), 1.0f, 0.0f));
            // The hitbox sits on a child object, so each step of the character also moves a second
            // collider through the hierarchy.
            const Ref<engine::GameObject> body = engine::GameObject::Create("Body");
            body->set_layer(bench::kHitLayer);
            body->get_transform()->SetParent(character->get_transform(), false);
            character->AddComponent<engine::BoxCollider2D>()->set_size(Vector2(0.8f, 1.0f));
            const auto hitbox = body->AddComponent<engine::CircleCollider2D>();
            hitbox->set_radius(0.4f);
            hitbox->set_isTrigger(true);
            const auto walker = character->AddComponent<bench::Walker>();
            walker->maxX = kSpacing * (kPlatforms - 1);
            // Even characters start to the right and odd ones to the left, so they keep passing
            // each other.
            walker->direction = i % 2 == 0 ? 1.0f : -1.0f;
            character->AddComponent<bench::Pacer>();
            character->AddComponent<bench::Tally>();
            character->AddComponent<engine::Animator>()->set_runtimeAnimatorController(controller);
        }
    }

    int32_t get_count() const { return count_; }
    void SetActive(bool value) { root_->SetActive(value); }

private:
    int32_t count_;
    Ref<engine::GameObject> root_;
};

/// The bench's world with crowds that take turns being the active one.
struct Crowds {
    // First member, so it outlives the controller and the crowds at destruction.
    BenchWorld world;
    Ref<engine::AnimatorController> controller;
    // Pointers keep each `Crowd` in place while the vector grows, since `Add` hands out
    // references.
    std::vector<std::unique_ptr<Crowd>> crowds;

    Crowds() {
        engine::AnimationPhase::Install(world.get_player());
        controller = benchkit::WalkController();
    }
    Crowd& Add(int32_t count) {
        // The count doubles as the seed, so the reference crowd of 50 is laid out alike in both
        // figures that use it.
        crowds.push_back(std::make_unique<Crowd>(count, controller, static_cast<uint32_t>(count)));
        // A crowd waits switched off until `Show` picks it; otherwise every crowd added would run
        // in each frame.
        crowds.back()->SetActive(false);
        return *crowds.back();
    }
    void Show(const Crowd& crowd) {
        for (const auto& each : crowds) {
            each->SetActive(each.get() == &crowd);
        }
        // Starts run and the broad phase settles before the timed ticks.
        world.RunFrame(kTick, 1);
    }
};

// `run` does not name a crowd: it ticks whichever one is active. `prepare` must therefore come
// first, or the time of another crowd would be divided by this one's count.
Candidate CrowdTicks(const std::shared_ptr<Crowds>& crowds, Crowd& crowd) {
    Candidate candidate;
    candidate.prepare = [crowds, &crowd] { crowds->Show(crowd); };
    candidate.run = [crowds](int64_t reps) {
        for (int64_t i = 0; i < reps; ++i) {
            crowds->world.RunFrame(kTick, 1);
        }
    };
    candidate.items = crowd.get_count();
    return candidate;
}

/// Destroys `count` objects whose routines are waiting, in one frame.
Candidate Destroys(const std::shared_ptr<BenchWorld>& world, int32_t count) {
    // Filled by `prepare` and used up by `run`, so both closures share one list.
    auto objects = std::make_shared<std::vector<Ref<engine::GameObject>>>();
    Candidate candidate;
    candidate.prepare = [world, objects, count] {
        objects->clear();
        for (int32_t i = 0; i < count; ++i) {
            const Ref<engine::GameObject> object = engine::GameObject::Create("Sleeper");
            const auto sleeper = object->AddComponent<bench::Sleeper>();
            sleeper->StartCoroutine(sleeper->Sleep());
            objects->push_back(object);
        }
        // An untimed frame, so whatever the new objects and routines do in their first frame stays
        // out of the measurement.
        world->RunFrame(kTick, 0);
    };
    candidate.run = [world, objects](int64_t) {
        for (const Ref<engine::GameObject>& object : *objects) {
            engine::Object::Destroy(object);
        }
        // Timed together with the calls, so work that `Destroy` leaves to the frame is counted
        // too.
        world->RunFrame(kTick, 0);
    };
    candidate.items = count;
    candidate.singleShot = true;
    return candidate;
}

/// `count` delayed calls over ten behaviours, all due in the timed frame.
Candidate DueCalls(const std::shared_ptr<BenchWorld>& world,
                   const std::shared_ptr<std::vector<Ref<bench::Target>>>& targets, int32_t count) {
    Candidate candidate;
    candidate.prepare = [world, targets, count] {
        // The frame runs before the calls are queued. After them it would already fire them, as
        // their delay of 0.01 s is shorter than one frame of 0.02 s, and `run` would find nothing
        // due.
        world->RunFrame(kTick, 0);
        // The calls go round the targets in turn: 30,000 over ten behaviours is 3,000 each, 100 is
        // ten each. The list must not be empty, because its size is the divisor.
        for (int32_t i = 0; i < count; ++i) {
            (*targets)[static_cast<size_t>(i) % targets->size()]->Invoke("Tick", 0.01f);
        }
    };
    candidate.run = [world](int64_t) { world->RunFrame(kTick, 0); };
    candidate.items = count;
    candidate.singleShot = true;
    return candidate;
}

void RegisterFigures() {
    benchkit::Figure::Register(
        "frame with 10,000 empty Updates, per behaviour (vs a bare virtual call)",
        Goal::MeasuredAtMost(30e-9), [] {
            auto world = std::make_shared<BenchWorld>();
            auto behaviours = std::make_shared<std::vector<Ref<EmptyUpdate>>>(MakeEmptyUpdates(10000));
            // Takes the behaviours' first frame out of the timed part.
            world->RunFrame(kTick, 0);
            Candidate frame;
            frame.run = [world](int64_t reps) {
                for (int64_t i = 0; i < reps; ++i) {
                    world->RunFrame(kTick, 0);
                }
            };
            frame.items = 10000;
            // Pointers to the base class keep the call virtual. `EmptyUpdate` is final, so through
            // its own type the compiler could call `Update` directly, or drop the empty call.
            auto raw = std::make_shared<std::vector<engine::MonoBehaviour*>>();
            for (const auto& behaviour : *behaviours) {
                raw->push_back(behaviour.Get());
            }
            Candidate floor;
            // `world` is not used in the loop; it is captured so that it lives as long as the raw
            // pointers are followed.
            floor.run = [world, raw](int64_t reps) {
                for (int64_t i = 0; i < reps; ++i) {
                    for (engine::MonoBehaviour* behaviour : *raw) {
                        behaviour->Update();
                    }
                    // Makes the compiler assume memory has changed, so it cannot fold the passes
                    // into one.
                    benchmark::ClobberMemory();
                }
            };
            floor.items = 10000;
            return FigureSides{frame, floor};
        });
    benchkit::Figure::Register("tick per character, 200 characters (vs 50)", Goal::MeasuredAtMost(2e-6), [] {
        auto crowds = std::make_shared<Crowds>();
        Crowd& measured = crowds->Add(200);
        Crowd& reference = crowds->Add(50);
        return FigureSides{CrowdTicks(crowds, measured), CrowdTicks(crowds, reference)};
    });
    benchkit::Figure::Register("tick per character, 400 vs 50 characters", Goal::RatioAtMost(1.3), [] {
        auto crowds = std::make_shared<Crowds>();
        Crowd& measured = crowds->Add(400);
        Crowd& reference = crowds->Add(50);
        return FigureSides{CrowdTicks(crowds, measured), CrowdTicks(crowds, reference)};
    });
    benchkit::Figure::Register("destroy objects running routines, per object, 10,000 vs 100",
                               Goal::RatioAtMost(1.5), [] {
                                   auto world = std::make_shared<BenchWorld>();
                                   // Both sides share a world, but each keeps its own list of
                                   // objects.
                                   return FigureSides{Destroys(world, 10000), Destroys(world, 100)};
                               });
    benchkit::Figure::Register(
        "Invoke calls due in one frame, per call, 30,000 vs 100", Goal::RatioAtMost(1.5), [] {
            auto world = std::make_shared<BenchWorld>();
            auto targets = std::make_shared<std::vector<Ref<bench::Target>>>();
            for (int32_t i = 0; i < 10; ++i) {
                targets->push_back(engine::GameObject::Create("Target")->AddComponent<bench::Target>());
            }
            return FigureSides{DueCalls(world, targets, 30000), DueCalls(world, targets, 100)};
        });
}

[[maybe_unused]] const bool registered = (RegisterFigures(), true);

/// One frame over `range(0)` empty updates, per behaviour.
void BM_EmptyUpdates(benchmark::State& state) {
    BenchWorld world;
    const auto behaviours = MakeEmptyUpdates(static_cast<int32_t>(state.range(0)));
    world.RunFrame(kTick, 0);
    for (auto _ : state) {
        world.RunFrame(kTick, 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmptyUpdates)->Arg(1)->Arg(100)->Arg(10000);

/// One tick of a crowd of `range(0)` characters, per character (for profiles: the timed part is
/// `CrowdTick`).
[[gnu::noinline]] void CrowdTick(BenchWorld& world) {
    world.RunFrame(kTick, 1);
}
void BM_CrowdTick(benchmark::State& state) {
    Crowds crowds;
    Crowd& crowd = crowds.Add(static_cast<int32_t>(state.range(0)));
    // Needed before the loop, because `Add` leaves the crowd switched off.
    crowds.Show(crowd);
    for (auto _ : state) {
        CrowdTick(crowds.world);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CrowdTick)->Arg(200);

/// The destroy figure's timed part at one size, per object (for profiles: the timed part is
/// `DestroyFrame`, the rebuild between frames is not timed).
[[gnu::noinline]] void DestroyFrame(BenchWorld& world, const std::vector<Ref<engine::GameObject>>& objects) {
    for (const Ref<engine::GameObject>& object : objects) {
        engine::Object::Destroy(object);
    }
    world.RunFrame(kTick, 0);
    benchmark::ClobberMemory();
}
void BM_DestroyRoutineObjects(benchmark::State& state) {
    BenchWorld world;
    std::vector<Ref<engine::GameObject>> objects;
    for (auto _ : state) {
        // Building the objects and running their first frame happen with the clock stopped; only
        // `DestroyFrame` is timed.
        state.PauseTiming();
        objects.clear();
        for (int64_t i = 0; i < state.range(0); ++i) {
            const Ref<engine::GameObject> object = engine::GameObject::Create("Sleeper");
            const auto sleeper = object->AddComponent<bench::Sleeper>();
            sleeper->StartCoroutine(sleeper->Sleep());
            objects.push_back(object);
        }
        world.RunFrame(kTick, 0);
        state.ResumeTiming();
        DestroyFrame(world, objects);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The iterations are fixed because the untimed rebuild is repeated for each one, and a count
// chosen from timed work alone could make the run very long. Both sizes destroy 200,000 objects in
// all: 100 * 2000 and 10,000 * 20.
BENCHMARK(BM_DestroyRoutineObjects)->Arg(100)->Iterations(2000);
BENCHMARK(BM_DestroyRoutineObjects)->Arg(10000)->Iterations(20);

}  // namespace
