// LocalizedAnimatorSwitch: gives animators the controller of the interface language.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/object/MonoBehaviour.h"

namespace game {

/// One animator and the controller it plays in a language.
struct AnimatorAssignment {
    engine::Ref<engine::Animator> Target;
    engine::Ref<engine::RuntimeAnimatorController> Controller;

    static void Reflect(engine::Reflector<AnimatorAssignment>& v) {
        v.field("Target", &AnimatorAssignment::Target).field("Controller", &AnimatorAssignment::Controller);
    }
};

/// The assignments of one language (a `GameLanguage` value).
struct LanguageVariant {
    int32_t Language = 0;
    std::vector<AnimatorAssignment> Assignments;

    static void Reflect(engine::Reflector<LanguageVariant>& v) {
        v.field("Language", &LanguageVariant::Language).field("Assignments", &LanguageVariant::Assignments);
    }
};

/// Applied when the component starts and on every language change. Main thread only.
class LocalizedAnimatorSwitch : public engine::MonoBehaviour {
    ENGINE_TYPE(LocalizedAnimatorSwitch, engine::MonoBehaviour, "Characters.LocalizedAnimatorSwitch")

public:
    std::vector<LanguageVariant> Variants;

    static void Reflect(engine::Reflector<LocalizedAnimatorSwitch>& v);

    void Start() override { Apply(); }
    /// Nothing without a `Localization`; else every variant of the current language, in order, gives
    /// each of its targets its controller.
    void Apply();
};

}  // namespace game
