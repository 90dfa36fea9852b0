// The meter's decay step, level rule and score hold.
#include "game/objects/ThresholdCounter.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "game/core/SceneInstance.h"
#include "game/core/TickScheduler.h"

namespace game {

// Keeps a meter that decays within its level, and a score hold counted in ticks. DecayStep lowers
// the value, stops it at the level's floor, lets UpdateLevel raise the level and then advances the
// hold. OnPlayerDamaged cuts the value, may drop the level and starts the hold. Awake has to run
// first, because it derives holdTicks from the scheduler.
engine::Ref<ThresholdCounter> ThresholdCounter::Instance;

void ThresholdCounter::Reflect(engine::Reflector<ThresholdCounter>& v) {
    v.field("holdSeconds", &ThresholdCounter::holdSeconds)
        .field("thresholds", &ThresholdCounter::thresholds)
        .field("decayRates", &ThresholdCounter::decayRates)
        .field("damageLoss", &ThresholdCounter::damageLoss);
    v.runtimeField("meterValue", &ThresholdCounter::meterValue)
        .runtimeField("meterLevel", &ThresholdCounter::meterLevel)
        .runtimeField("hitScore", &ThresholdCounter::hitScore)
        .runtimeField("holdTicks", &ThresholdCounter::holdTicks)
        .runtimeField("holdCounter", &ThresholdCounter::holdCounter);
}

void ThresholdCounter::Awake() {
    PublishInstance(Instance, this, "game.ThresholdCounter");
    holdTicks = TickScheduler::Instance->SecondsToTicks(holdSeconds);
    // A counter equal to holdTicks means no hold is running, which is the state StartHold needs to
    // begin one.
    holdCounter = holdTicks;
}

void ThresholdCounter::DecayStep(float seconds) {
    const auto level = static_cast<size_t>(meterLevel);
    engine::CheckIndex(meterLevel, static_cast<long long>(decayRates.size()));
    meterValue -= decayRates[level] * seconds;
    float floor = 0.0f;
    if (meterLevel > 0) {
        engine::CheckIndex(meterLevel - 1, static_cast<long long>(thresholds.size()));
        floor = thresholds[level - 1];
    }
    // With thresholds {10, 20}, level 1 and a value of 10.2, a loss of 0.5 gives 9.7, which is
    // raised to 10. UpdateLevel would place 10 in level 0, but without allowDrop the level stays
    // 1.
    meterValue = std::max(floor, meterValue);
    UpdateLevel(false, false);
    if (holdCounter < holdTicks) {
        ++holdCounter;
        if (holdCounter >= holdTicks) {
            ResetScore();
        }
    }
}

void ThresholdCounter::UpdateLevel(bool notify, bool allowDrop) {
    (void)notify;
    engine::CheckIndex(0, static_cast<long long>(thresholds.size()));
    // A value above the last threshold matches nothing in the loop and keeps this top level.
    auto level = static_cast<int32_t>(thresholds.size()) - 1;
    for (size_t i = 0; i < thresholds.size(); ++i) {
        if (meterValue <= thresholds[i]) {
            level = static_cast<int32_t>(i);
            break;
        }
    }
    if (level > meterLevel || (level < meterLevel && allowDrop)) {
        meterLevel = level;
    }
}

void ThresholdCounter::OnPlayerDamaged() {
    // With damageLoss at 0.8, a value of 50 becomes 10.
    meterValue = std::max(0.0f, meterValue - meterValue * damageLoss);
    UpdateLevel(true, true);
    StartHold();
}

void ThresholdCounter::ResetScore() {
    hitScore = 0;
}

}  // namespace game
