// IdleBehaviour: the fallback behaviour that is always available: stand still and rebuild the guard.
#pragma once

#include "game/characters/ai/BehaviourBase.h"

namespace game {

/// Uses no settings entry; it ends only when another behaviour replaces it.
class IdleBehaviour : public BehaviourBase {
public:
    IdleBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);

    bool CanStart() override;
    /// Stops walking, then lets the guard regenerate (a unit without `Vitals` below it raises).
    void Start() override;
    bool IsFinished() override;
};

}  // namespace game
