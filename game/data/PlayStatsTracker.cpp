// The stage statistics: timers on unscaled time, counters and two-level sums in JSON objects.
#include "game/data/PlayStatsTracker.h"

#include "engine/base/NumberText.h"
#include "engine/runtime/Time.h"
#include "game/core/SceneInstance.h"
#include "game/data/JsonText.h"

namespace game {

namespace {

// The text a new sum starts from.
constexpr std::string_view kInitialSum = "0";

}  // namespace

// Keeps stage statistics in memory: timers as start times, counters and sums as text leaves in
// JSON objects. Each update reads a leaf as a number and stores a new leaf with the result. The
// reset methods swap in a new empty object rather than removing entries. Awake creates the three
// objects, so it must run before any counter or sum is used.
engine::Ref<PlayStatsTracker> PlayStatsTracker::Instance;

void PlayStatsTracker::Awake() {
    PublishInstance(Instance, this, "game.PlayStatsTracker");
    timers.clear();
    spareCounters = JsonObject::New();
    counters = JsonObject::New();
    nestedSums = JsonObject::New();
}

void PlayStatsTracker::StartTimer(std::string_view name) {
    // Erased first because emplace leaves an existing entry unchanged, which would keep the old
    // start time.
    timers.erase(std::string(name));
    timers.emplace(std::string(name), engine::Time::get_unscaledTime());
}

float PlayStatsTracker::GetTimerElapsed(std::string_view name) const {
    const auto found = timers.find(name);
    return found == timers.end() ? 0.0f : engine::Time::get_unscaledTime() - found->second;
}

void PlayStatsTracker::IncrementCounter(std::string_view name) {
    // An absent counter reads as 0, so the first call stores "1".
    const int32_t value = counters->Get(name)->get_AsInt();
    counters->Set(name, JsonText::New(engine::NumberText::Format(value + 1)));
}

int32_t PlayStatsTracker::GetCounter(std::string_view name) const {
    const JsonNodePtr value = counters->Get(name);
    // Tests before reading, since get_AsInt on an absent entry would insert a 0 leaf.
    return JsonNode::IsNull(value) ? 0 : value->get_AsInt();
}

void PlayStatsTracker::ResetCounters() {
    counters = JsonObject::New();
}

void PlayStatsTracker::AddNestedValue(std::string_view name, std::string_view second, float amount) {
    JsonNodePtr sums = nestedSums->Get(name);
    if (JsonNode::IsNull(sums)) {
        sums = JsonObject::New();
        // The parent shares this object, so the writes to sums below show up in nestedSums.
        nestedSums->Set(name, sums);
    }
    if (JsonNode::IsNull(sums->Get(second))) {
        sums->Set(second, JsonText::New(std::string(kInitialSum)));
    }
    // The running sum passes through text on every call: a stored 2.5 and an amount of 1 give 3.5,
    // stored again as text.
    const float value = sums->Get(second)->get_AsFloat();
    sums->Set(second, JsonText::FromFloat(value + amount));
}

float PlayStatsTracker::GetNestedSum(std::string_view name) const {
    const JsonNodePtr sums = nestedSums->Get(name);
    float total = 0.0f;
    if (!JsonNode::IsNull(sums)) {
        for (const JsonNodePtr& value : sums->get_Children()) {
            total += value->get_AsFloat();
        }
    }
    return total;
}

float PlayStatsTracker::GetNestedValue(std::string_view name, std::string_view second) const {
    const JsonNodePtr sums = nestedSums->Get(name);
    if (JsonNode::IsNull(sums)) {
        return 0.0f;
    }
    const JsonNodePtr value = sums->Get(second);
    return JsonNode::IsNull(value) ? 0.0f : value->get_AsFloat();
}

void PlayStatsTracker::ResetNestedCounters() {
    nestedSums = JsonObject::New();
}

void PlayStatsTracker::AddToSpareCounter(std::string_view name, int32_t amount) {
    const int32_t value = spareCounters->Get(name)->get_AsInt();
    spareCounters->Set(name, JsonText::New(engine::NumberText::Format(value + amount)));
}

int32_t PlayStatsTracker::GetSpareCounter(std::string_view name) {
    // Has no null test, unlike GetCounter, which is how an absent name gains its 0 entry.
    return spareCounters->Get(name)->get_AsInt();
}

void PlayStatsTracker::RemoveSpareCounter(std::string_view name) {
    spareCounters->Remove(name);
}

}  // namespace game
