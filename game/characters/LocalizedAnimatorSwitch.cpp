// The per-language animator controllers.
#include "game/characters/LocalizedAnimatorSwitch.h"

#include "engine/base/Exception.h"
#include "game/ui/Localization.h"

namespace game {

// Swaps animator controllers to match the interface language, both at start and whenever the
// language-changed message reaches the method bound here.
void LocalizedAnimatorSwitch::Reflect(engine::Reflector<LocalizedAnimatorSwitch>& v) {
    v.field("Variants", &LocalizedAnimatorSwitch::Variants)
        .method(Localization::kLanguageChangedMessage, &LocalizedAnimatorSwitch::Apply);
}

void LocalizedAnimatorSwitch::Apply() {
    if (!Localization::Instance) {
        return;
    }
    const int32_t language = Localization::Instance->Language;
    // The walk does not stop at the first match: if two variants of the language name the same
    // target, the later one wins. Without a match, the animators keep their controllers.
    for (const LanguageVariant& variant : Variants) {
        if (variant.Language != language) {
            continue;
        }
        for (const AnimatorAssignment& assignment : variant.Assignments) {
            engine::CheckNotNull(assignment.Target, "AnimatorAssignment.Target");
            assignment.Target->set_runtimeAnimatorController(assignment.Controller);
        }
    }
}

}  // namespace game
