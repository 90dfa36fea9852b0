// Instantiate: copies of a small prefab into an empty scene and into one with many roots.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "bench/support/Figure.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

namespace bench {

/// A few serialized fields, one of them a reference into the prefab.
class Spawnable final : public engine::MonoBehaviour {
    ENGINE_TYPE(Spawnable, engine::MonoBehaviour, "Bench.Spawnable")

public:
    // Registers the fields by name, which makes the health, the label and the muzzle reference
    // known to the engine's reflection.
    static void Reflect(engine::Reflector<Spawnable>& v) {
        v.field("health", &Spawnable::health)
            .field("label", &Spawnable::label)
            .field("muzzle", &Spawnable::muzzle);
    }

    int32_t health = 100;
    std::string label = "grunt";
    engine::Ref<engine::Transform> muzzle;
};

}  // namespace bench

namespace {

using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;
using engine::Ref;

constexpr int32_t kCopies = 100;

struct Stage {
    // Declared first, so it is destroyed after the references and scenes below.
    benchkit::BenchWorld world;
    Ref<engine::GameObject> prefab;
    engine::Scene empty;
    engine::Scene crowded;
    std::vector<Ref<engine::GameObject>> copies;

    explicit Stage(int32_t roots) {
        // The prefab lives in a scene of its own, so it is not among the roots of either measured
        // scene.
        const engine::Scene assets = engine::SceneList::CreateDormant("Prefabs");
        prefab = engine::GameObject::Create("Enemy", assets);
        const Ref<engine::GameObject> muzzle = engine::GameObject::Create("Muzzle", assets);
        muzzle->get_transform()->SetParent(prefab->get_transform(), false);
        // Points at the prefab's own child, so each copy has an inner reference to deal with as
        // well as plain values.
        prefab->AddComponent<bench::Spawnable>()->muzzle = muzzle->get_transform();
        empty = engine::SceneList::Create("Empty");
        crowded = engine::SceneList::Create("Crowded");
        // These objects get no parent, so each is a root of the crowded scene; the empty one
        // receives none.
        for (int32_t i = 0; i < roots; ++i) {
            engine::GameObject::Create("Root", crowded);
        }
    }
};

Candidate Instantiates(const std::shared_ptr<Stage>& stage, bool crowded) {
    Candidate candidate;
    // `Instantiate` is given no scene, so the active scene set here is the only difference between
    // the two sides.
    candidate.prepare = [stage, crowded] {
        engine::SceneList::set_activeScene(crowded ? stage->crowded : stage->empty);
    };
    candidate.run = [stage](int64_t) {
        for (int32_t i = 0; i < kCopies; ++i) {
            stage->copies.push_back(engine::Object::Instantiate(stage->prefab));
        }
    };
    // Undoes the batch outside `run`. The list is cleared before the destroyed objects are freed,
    // so it no longer holds references to them by then.
    candidate.finish = [stage] {
        for (const Ref<engine::GameObject>& copy : stage->copies) {
            engine::Object::DestroyImmediate(copy);
        }
        stage->copies.clear();
        engine::Lifecycle::FreeDestroyedObjects();
    };
    candidate.items = kCopies;
    // Each batch starts from the scene as it was, so the empty scene stays (nearly) empty.
    candidate.singleShot = true;
    return candidate;
}

void RegisterFigures() {
    benchkit::Figure::Register("Instantiate per object, scene of 10,000 roots vs 0", Goal::RatioAtMost(1.3),
                               [] {
                                   // One stage serves both sides, so the 10,000 roots exist during
                                   // either measurement and only the scene that receives the
                                   // copies changes.
                                   auto stage = std::make_shared<Stage>(10000);
                                   return FigureSides{Instantiates(stage, true), Instantiates(stage, false)};
                               });
}

[[maybe_unused]] const bool registered = (RegisterFigures(), true);

}  // namespace
