// SwappingVitals: vitals whose boost switches the animated character to its alternative controller.
#pragma once

#include "game/characters/Vitals.h"

namespace game {

/// The `AnimatedCharacter` is the one on the object of the vitals' `Animator` (required while boosting).
class SwappingVitals : public Vitals {
    ENGINE_TYPE(SwappingVitals, Vitals, "Characters.SwappingVitals")

public:
    static void Reflect(engine::Reflector<SwappingVitals>&) {}

    /// The alternative controller first, then the boost; nothing while a boost runs.
    void StartBoost() override;
    /// The boost ends, then the default controller comes back.
    void EndBoost() override;
};

}  // namespace game
