// The constant-velocity mover's tick.
#include "game/characters/FixedVelocityMover.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "engine/object/Transform.h"
#include "game/core/FixedMath.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"

namespace game {

// Moves an object along a constant velocity by keeping its own fixed-point position and writing
// that to the transform on every tick. Awake makes the key under which OnEnable and OnDisable add
// and remove the tick handler, so it has to run first. Start seeds the position, and Tick only
// adds to it afterwards.
void FixedVelocityMover::Reflect(engine::Reflector<FixedVelocityMover>& v) {
    v.field("velocity", &FixedVelocityMover::velocity);
}

void FixedVelocityMover::Awake() {
    objectKey = ObjectUtil::ObjectKey(this);
}

void FixedVelocityMover::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(objectKey, engine::MakeDelegate(this, &FixedVelocityMover::Tick));
}

void FixedVelocityMover::OnDisable() {
    // Unlike enabling, disabling accepts a missing scheduler, as there is then nothing to
    // unregister from.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(objectKey, engine::MakeDelegate(this, &FixedVelocityMover::Tick));
    }
}

void FixedVelocityMover::Start() {
    position = FixInt3::FromVector3(get_transform()->get_position());
}

void FixedVelocityMover::Tick(float) {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    const engine::Ref<SlowMotionController> slowMotion = ObjectUtil::GetSlowMotionFor(get_gameObject());
    engine::CheckNotNull(slowMotion, "SlowMotionController");
    // A 20 ms tick at factor 0.5 gives a step of 10, and factor 0 holds the object still.
    const int32_t step = engine::MulToIntF(
        static_cast<float>(TickScheduler::Instance->get_TickMilliseconds()), slowMotion->get_CurrentFactor());
    velocityFixed = FixInt2::FromFloats(velocity.x, velocity.y);
    // With a scale of 1000, a fixed velocity of 2000 and a step of 16 add 32. A velocity of 30
    // gives 480 / 1000 = 0, and the lost remainder is not carried over.
    position.x = engine::WrapAdd(position.x,
                                 engine::DivTrunc(engine::WrapMul(velocityFixed.x, step), FixedMath::Scale));
    position.y = engine::WrapAdd(position.y,
                                 engine::DivTrunc(engine::WrapMul(velocityFixed.y, step), FixedMath::Scale));
    get_transform()->set_position(position.ToVector3());
}

}  // namespace game
