// SharedNames: the texts the code shares with content (tags, layers, messages, animator names,
// middleware paths, scene names), in one table the content checker resolves against the shipped content.
#pragma once

#include <span>
#include <string_view>

#include "engine/object/FieldInfo.h"

namespace game {

/// One shared text: what it names (a field role's kind), whether the ground and solid probes cast
/// against it (layers only: trigger colliders stay off those), the constant's name in code and its text.
struct SharedName {
    engine::FieldRole kind = engine::FieldRole::None;
    bool probed = false;
    std::string_view code;
    std::string_view text;
};

/// Constants used by code and content alike live here or are listed here.
class SharedNames {
public:
    /// The tags that classify units, stages and the objects previews and mirrors make.
    static constexpr const char* kPlayerTag = "Player";
    static constexpr const char* kAllyTag = "Ally";
    static constexpr const char* kEnemyTag = "Enemy";
    static constexpr const char* kStageTag = "Stage";
    static constexpr const char* kDespawnTag = "Despawn";
    static constexpr const char* kPreviewTag = "Preview";
    static constexpr const char* kMirrorTag = "Mirror";
    /// The solid layers ground and wall probes cast against beside the ground layer.
    static constexpr const char* kWallLayer = "Wall";
    static constexpr const char* kPlayerWallLayer = "PlayerWall";
    static constexpr const char* kEnemyWallLayer = "EnemyWall";
    /// One text for three things: the hit-reaction trigger of a light hit, the hurtbox layer while no
    /// animation state pushed one, and the event a unit's behaviours get when it is hurt.
    static constexpr const char* kHurtName = "Hit";
    /// The message a unit's hit reaction sends it when it is hurt.
    static constexpr const char* kHurtMessage = "OnHurt";

    /// Every shared text, in this order: the constants above and those kept beside their users.
    static std::span<const SharedName> GetAll();
};

}  // namespace game
