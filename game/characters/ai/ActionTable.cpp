// The named entries of a step-script behaviour's settings.
#include "game/characters/ai/ActionTable.h"

#include "engine/base/Exception.h"
#include "game/core/CommonUtils.h"

namespace game {

// Answers questions about a step-script behaviour's named entries: whether an entry's condition
// holds, its script text and its time. Each query looks the name up again in the entries list and
// changes nothing, so calls may come in any order.
bool ActionTable::TryInvoke(std::string_view entryName, const engine::Ref<engine::GameObject>& owner,
                            const engine::Ref<engine::GameObject>& target) const {
    const ActionTableEntry* entry = CommonUtils::FindByNameInList(entries, entryName);
    if (entry == nullptr) {
        return false;
    }
    if (!entry->condition) {
        throw engine::NullReferenceError("ActionTable::TryInvoke: entry '" + entry->name +
                                         "' has no condition");
    }
    return entry->condition->Check(owner, target);
}

std::string ActionTable::GetText(std::string_view entryName) const {
    const ActionTableEntry* entry = CommonUtils::FindByNameInList(entries, entryName);
    return entry != nullptr ? entry->text : std::string();
}

float ActionTable::GetSeconds(std::string_view entryName) const {
    const ActionTableEntry* entry = CommonUtils::FindByNameInList(entries, entryName);
    // A missing entry gives 0, not the 10 seconds a default-constructed entry holds, so callers
    // can't tell it from an entry set to 0.
    return entry != nullptr ? entry->seconds : 0.0f;
}

}  // namespace game
