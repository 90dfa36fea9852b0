// ActionTable: the settings of a step-script behaviour: its script and named entries it can wait on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object/GameObject.h"
#include "game/characters/ai/StepSettings.h"

namespace game {

/// A named condition with a step script and a time.
struct ActionTableEntry {
    static constexpr const char* kRecordName = "ActionTableEntry";

    std::string name;
    engine::Ref<BehaviourCondition> condition;
    /// A step script.
    std::string text;
    float seconds = 10.0f;

    static void Reflect(engine::Reflector<ActionTableEntry>& v) {
        v.field("name", &ActionTableEntry::name)
            .field("condition", &ActionTableEntry::condition)
            .field("text", &ActionTableEntry::text)
            .field("seconds", &ActionTableEntry::seconds);
    }
};

/// Lookups take the first entry whose name equals the given one (ordinal).
struct ActionTable : StepSettings {
    static constexpr const char* kRecordName = "ActionTable";

    /// Comma-separated steps.
    std::string steps;
    std::vector<ActionTableEntry> entries;

    static void Reflect(engine::Reflector<ActionTable>& v) {
        ReflectFields(v);
        ReflectStepFields(v);
        v.field("steps", &ActionTable::steps).field("entries", &ActionTable::entries);
    }

    /// The entry's condition checked for (owner, target); false without such an entry. An entry without
    /// a condition raises `NullReferenceError` naming it.
    bool TryInvoke(std::string_view entryName, const engine::Ref<engine::GameObject>& owner,
                   const engine::Ref<engine::GameObject>& target) const;
    /// The entry's text; "" without such an entry.
    std::string GetText(std::string_view entryName) const;
    /// The entry's seconds; 0 without such an entry.
    float GetSeconds(std::string_view entryName) const;
};

}  // namespace game
