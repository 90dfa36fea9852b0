// PlayerSlotManager: the five player slots; here, the slots and their assignment, the nested input block
// and the per-tick input step.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/object/MonoBehaviour.h"
#include "game/input/PlayerSlot.h"

namespace game {

/// A component of the game scene; `Instance` is set when it wakes, which also loads the input bindings
/// (`GameInput::Init`) before any player polls.
class PlayerSlotManager : public engine::MonoBehaviour {
    ENGINE_TYPE(PlayerSlotManager, engine::MonoBehaviour, "Input.PlayerSlotManager")

public:
    static engine::Ref<PlayerSlotManager> Instance;
    static constexpr int32_t SlotCount = 5;

    /// Player numbers 0-4, made when the manager wakes.
    std::array<PlayerSlot, SlotCount> slots;

    void Awake() override;

    /// The slot of player `index`; null outside 0 .. `SlotCount` - 1.
    PlayerSlot* GetSlot(int32_t index);
    /// Whether player `index`'s slot holds a device.
    bool IsSlotAssigned(int32_t index) const;

    /// Applies the inputs queued for `tick`; nothing unless the game root's world is ready. Called by the
    /// main clock every tick.
    void ApplyQueuedInputs(int32_t tick);
    /// Adds (true) or removes (false) one input block; never below 0. Nothing unless the game root's world
    /// is ready, nothing during an online session.
    void SetInputBlocked(bool block);
    /// Every slot's roster reset to its default character, then given `characterName` ("" for none).
    void SetAllRosters(std::string_view characterName);
    /// Nothing outside 0 .. `SlotCount` - 1; else that slot's roster reset (`keepEmpty`: without the
    /// default character), then given `characterName`.
    void SetRoster(int32_t index, std::string_view characterName, bool keepEmpty);
    /// Every roster stores the values of its character in play (before a level change).
    void StoreAllRosterStats();
    /// Every roster's values refilled from its prefabs (`healthOnly`: the energy stays).
    void ResetAllRosterStats(bool healthOnly);
    /// Every slot free again.
    void ReleaseAllDevices();
    /// Drops every input block.
    void ClearInputBlocks() { inputBlock = 0; }
    /// True while an input block is held.
    bool HasActiveCount() const noexcept { return inputBlock > 0; }
    /// The nesting count of input blocks.
    int32_t get_InputBlock() const noexcept { return inputBlock; }

private:
    int32_t inputBlock = 0;
};

}  // namespace game
