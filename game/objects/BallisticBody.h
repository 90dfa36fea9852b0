// BallisticBody: the fixed-point body of thrown and falling level objects; here, facing and placement.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/FixInt3.h"

namespace game {

class BallisticBody : public engine::MonoBehaviour {
    ENGINE_TYPE(BallisticBody, engine::MonoBehaviour, "Objects.BallisticBody")

public:
    bool FacingLeft = false;
    FixInt3 PreviousPosition;
    FixInt3 Position;

    static void Reflect(engine::Reflector<BallisticBody>& v);

    bool get_FacingLeft() const noexcept { return FacingLeft; }
    /// Places the body: the transform at `p`, both fixed-point positions at `p` in thousandths.
    void SetPosition(const engine::Vector3& p);
};

}  // namespace game
