// The animator: one update of a small controller against writing its two curves by hand.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/support/BenchWorld.h"
#include "bench/support/Figure.h"
#include "bench/support/WalkController.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/math/AnimationCurve.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"

namespace bench {

/// Receives the clip's event.
class Stepper final : public engine::MonoBehaviour {
    ENGINE_TYPE(Stepper, engine::MonoBehaviour, "Bench.Stepper")

public:
    // Exposes the handler under the name "Step", so it can be called through reflection. Nothing
    // here calls it directly.
    static void Reflect(engine::Reflector<Stepper>& v) { v.method("Step", &Stepper::Step); }

    int64_t steps = 0;
    void Step() { ++steps; }
};

}  // namespace bench

namespace {

using benchkit::Candidate;
using benchkit::FigureSides;
using benchkit::Goal;
using engine::Ref;

// Time per update, so one second of curve takes about 50 updates.
constexpr float kStep = 0.02f;

// Rises from 0 to `height` at half a second and returns to 0 at one second. Equal ends let the
// curve repeat without a jump.
engine::AnimationCurve Bob(float height) {
    engine::AnimationCurve curve;
    curve.AddKey(engine::Keyframe(0.0f, 0.0f));
    curve.AddKey(engine::Keyframe(0.5f, height));
    curve.AddKey(engine::Keyframe(1.0f, 0.0f));
    return curve;
}

// The scene both candidates work on. `world` is declared first, so it is constructed before the
// references and destroyed after them.
struct Rig {
    benchkit::BenchWorld world;
    Ref<engine::Animator> animator;
    Ref<engine::Transform> body;

    Rig() {
        // Done before the animator component is created below.
        engine::RegisterAnimationTypes();
        const Ref<engine::GameObject> object = engine::GameObject::Create("Hero");
        const Ref<engine::GameObject> child = engine::GameObject::Create("Body");
        child->get_transform()->SetParent(object->get_transform(), false);
        body = child->get_transform();
        // Placed on the same object as the animator, whose clip sends the event.
        object->AddComponent<bench::Stepper>();
        animator = object->AddComponent<engine::Animator>();
        animator->set_runtimeAnimatorController(benchkit::WalkController());
        // A zero-length update, so the first update with the new controller happens during setup
        // and not in the measured loop.
        animator->Update(0.0f);
    }
};

void RegisterFigures() {
    benchkit::Figure::Register("animator update, 2 states, 2 curves, 1 event (vs writing the curves)",
                               Goal::MeasuredAtMost(0.5e-6), [] {
                                   // Both lambdas share this rig, which keeps the objects alive
                                   // for as long as either candidate exists.
                                   auto rig = std::make_shared<Rig>();
                                   Candidate update;
                                   update.run = [rig](int64_t reps) {
                                       // Resolved once per run, so the loop measures the update
                                       // and not the reference lookup.
                                       engine::Animator* animator = rig->animator.Get();
                                       for (int64_t i = 0; i < reps; ++i) {
                                           animator->Update(kStep);
                                       }
                                   };
                                   auto bob = std::make_shared<engine::AnimationCurve>(Bob(0.05f));
                                   // Goes from 1.0 to 1.1 over one second, so 0.5 gives 1.05.
                                   auto stretch = std::make_shared<engine::AnimationCurve>(
                                       engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.1f));
                                   // Held through a pointer because a lambda's by-value captures
                                   // are const here. The time also carries over from one call of
                                   // `run` to the next.
                                   auto time = std::make_shared<float>(0.0f);
                                   Candidate floor;
                                   floor.run = [rig, bob, stretch, time](int64_t reps) {
                                       engine::Transform* body = rig->body.Get();
                                       for (int64_t i = 0; i < reps; ++i) {
                                           *time += kStep;
                                           // Subtracting a whole second keeps the remainder, so
                                           // 1.01 becomes about 0.01. One subtraction is enough
                                           // because a step is far shorter than a second.
                                           if (*time >= 1.0f) {
                                               *time -= 1.0f;
                                           }
                                           // Reads the whole vector, changes only y and writes it
                                           // back, so x and z are kept. The scale below is handled
                                           // the same way.
                                           engine::Vector3 position = body->get_localPosition();
                                           position.y = bob->Evaluate(*time);
                                           body->set_localPosition(position);
                                           engine::Vector3 scale = body->get_localScale();
                                           scale.y = stretch->Evaluate(*time);
                                           body->set_localScale(scale);
                                       }
                                   };
                                   // The animator comes first, as the side being judged, and the
                                   // handwritten curves second, as its comparison.
                                   return FigureSides{update, floor};
                               });
}

// Registers the figure before `main` runs. The attribute silences the warning for a constant that
// is never read.
[[maybe_unused]] const bool registered = (RegisterFigures(), true);

}  // namespace
