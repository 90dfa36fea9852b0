// The table of texts shared with content.
#include "game/core/SharedNames.h"

#include <array>

#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"

namespace game {

// Builds the shared-text table on the first call and hands out a view of it. Each row pairs a
// constant's name in code with its text, so renaming a constant means changing its quoted name
// too. The table is static, so the span stays valid after the call returns.
std::span<const SharedName> SharedNames::GetAll() {
    using engine::FieldRole;
    // The size must follow the rows: a fifteenth row does not compile under 14, while a removed
    // one leaves a default row of kind None.
    static const std::array<SharedName, 14> names{{
        {FieldRole::Tag, false, "SharedNames::kPlayerTag", kPlayerTag},
        {FieldRole::Tag, false, "SharedNames::kAllyTag", kAllyTag},
        {FieldRole::Tag, false, "SharedNames::kEnemyTag", kEnemyTag},
        {FieldRole::Tag, false, "SharedNames::kStageTag", kStageTag},
        {FieldRole::Tag, false, "SharedNames::kDespawnTag", kDespawnTag},
        {FieldRole::Tag, false, "SharedNames::kPreviewTag", kPreviewTag},
        {FieldRole::Tag, false, "SharedNames::kMirrorTag", kMirrorTag},
        {FieldRole::Layer, true, "CommonUtils::kGroundLayerName", CommonUtils::kGroundLayerName},
        {FieldRole::Layer, true, "SharedNames::kWallLayer", kWallLayer},
        {FieldRole::Layer, true, "SharedNames::kPlayerWallLayer", kPlayerWallLayer},
        {FieldRole::Layer, true, "SharedNames::kEnemyWallLayer", kEnemyWallLayer},
        {FieldRole::Layer, false, "SharedNames::kHurtName", kHurtName},
        {FieldRole::Message, false, "SharedNames::kHurtMessage", kHurtMessage},
        {FieldRole::Layer, false, "Character::kEntranceLayerName", Character::kEntranceLayerName},
    }};
    return names;
}

}  // namespace game
