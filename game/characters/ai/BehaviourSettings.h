// BehaviourSettings: a named, inspector-edited tuning record of a unit behaviour, with its range and
// chance tests.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vector2.h"
#include "engine/object/Reflector.h"
#include "game/characters/ai/BehaviourCondition.h"
#include "game/core/FixInt2.h"

namespace game {

/// The base whose only member is the name every lookup by name reads.
struct ConstructOnlyBase {
    std::string name;
};

/// Ranges are (min, max) distances to the target in world units, both ends inclusive; `chance` is the
/// probability (0 to 1) that a test whose ranges passed succeeds. The fixed-point fields are derived by
/// `Init`. Each test draws at most one number from the seeded generator, and only once both ranges
/// passed, so the order of tests fixes the order of draws.
struct BehaviourSettings : ConstructOnlyBase {
    static constexpr const char* kRecordName = "BehaviourSettings";

    engine::Vector2 rangeX;
    engine::Vector2 rangeY;
    float chance = 0.0f;
    /// An extra start condition; the behaviour types that use one say so.
    engine::Ref<BehaviourCondition> condition;
    FixInt2 rangeXFixed;
    FixInt2 rangeYFixed;
    int32_t chanceFixed = 0;

    static void Reflect(engine::Reflector<BehaviourSettings>& v) { ReflectFields(v); }
    /// The edited fields, for the records that extend this one.
    template <typename R>
    static void ReflectFields(engine::Reflector<R>& v) {
        v.field("name", &ConstructOnlyBase::name)
            .field("rangeX", &BehaviourSettings::rangeX)
            .field("rangeY", &BehaviourSettings::rangeY)
            .field("chance", &BehaviourSettings::chance)
            .field("condition", &BehaviourSettings::condition);
    }

    /// The ranges in thousandths, the chance in thousandths truncated toward zero.
    void Init();
    /// Distances in world units (transform positions): a distance outside its range, or NaN, gives false
    /// without a draw; otherwise a two-decimal draw in [0, 1] below `chance`.
    bool TestFloat(float dx, float dy) const;
    /// Distances in thousandths (simulated positions): outside a range gives false without a draw;
    /// otherwise a draw in 0..999 below `chanceFixed`.
    bool TestFixed(int32_t dx, int32_t dy) const;
};

}  // namespace game
